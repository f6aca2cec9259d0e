#include <QProcess>
#include <gtest/gtest.h>

#include "platform/OpenFileLimit.h"

namespace kova {
namespace {

// The companion raises its own limit for the phones' connections; what it starts gets the
// limit it was started with.
TEST(OpenFileLimit, RaisedForTheCompanionAndPutBackForItsChildren) {
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max <= 1024) {
        GTEST_SKIP() << "the hard limit leaves nothing to raise";
    }
    rlimit desktop = original;
    desktop.rlim_cur = 1024;  // what desktops start programs with
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &desktop), 0);

    EXPECT_EQ(raiseOpenFileLimit(), original.rlim_max);
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, original.rlim_max);

    QProcess child;
    child.setChildProcessModifier([] { restoreOpenFileLimitInChild(); });
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -n")});
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.readAllStandardOutput().trimmed(), QByteArray("1024"));

    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
}

}  // namespace
}  // namespace kova
