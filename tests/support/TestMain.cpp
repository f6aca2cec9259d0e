// Every test program runs inside a QCoreApplication, so tests can use sockets, timers and
// the event loop the way the companion does.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
