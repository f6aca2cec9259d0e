// Test programs that draw (icons, pictures) run inside a QGuiApplication on the offscreen
// platform, which needs no display. Compiled into such a program, this main is found before
// the support library's, so that one is never linked in.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
