#include <chrono>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "platform/linux/ProcessShortcutRunner.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

// Long enough never to run out on a loaded machine; the wait ends when the run does.
constexpr auto patience = 30s;

// The runner on a thread of a pool, as the companion calls it: never on the main thread.
ShortcutRunner::Run runOnPoolThread(ShortcutRunner& runner, const QString& name) {
    std::promise<ShortcutRunner::Run> promise;
    auto future = promise.get_future();
    QThreadPool pool;
    pool.start([&] { promise.set_value(runner.run(name)); });
    if (future.wait_for(patience) != std::future_status::ready) {
        ADD_FAILURE() << "the run did not end";
    }
    return future.get();
}

// PATH for one test: first a folder with the fake shortcuts program (or an empty one).
class ProcessShortcutRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_savedPath = qgetenv("PATH");
        qputenv("KOVA_FAKE_SHORTCUTS_RECORD", QFile::encodeName(recordPath()));
    }

    void TearDown() override {
        qputenv("PATH", m_savedPath);
        qunsetenv("KOVA_FAKE_SHORTCUTS_RECORD");
    }

    void putFakeFirstOnPath() {
        const QString bin = m_folder.filePath(QStringLiteral("bin"));
        const QString program = bin + QStringLiteral("/shortcuts");
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KOVA_WORKSPACE_FIXTURES "/shortcuts"), program));
        ASSERT_TRUE(QFile::setPermissions(
            program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup));
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_savedPath);
    }

    void putOnlyEmptyFolderOnPath() {
        const QString empty = m_folder.filePath(QStringLiteral("empty"));
        ASSERT_TRUE(QDir().mkpath(empty));
        qputenv("PATH", QFile::encodeName(empty));
    }

    QString recordPath() const { return m_folder.filePath(QStringLiteral("arguments")); }

    // The arguments the fake program was given, in order.
    QList<QByteArray> recordedArguments() const {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QList<QByteArray> arguments = file.readAll().split('\0');
        arguments.removeLast();  // after the last terminator
        return arguments;
    }

    ProcessShortcutRunner runner;

  private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
};

struct Case {
    const char* label;  // the test's name
    const char* name;
    int exitStatus;
    QByteArray errorOutput;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

class ShortcutOutcome : public ProcessShortcutRunnerTest,
                        public ::testing::WithParamInterface<Case> {};

// The exit status and standard error come back as they are (trimming is the caller's task);
// the name reaches the program as one argument, unchanged, so no shell ever saw it.
TEST_P(ShortcutOutcome, ReportsStatusAndErrorOutputOfTheProgram) {
    putFakeFirstOnPath();
    const QString name = QString::fromUtf8(GetParam().name);
    const auto run = runOnPoolThread(runner, name);
    ASSERT_TRUE(run.started) << run.startError.toStdString();
    EXPECT_EQ(run.exitStatus, GetParam().exitStatus);
    EXPECT_EQ(run.errorOutput, GetParam().errorOutput);
    EXPECT_EQ(recordedArguments(), (QList<QByteArray>{"run", name.toUtf8()}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutOutcome,
    ::testing::Values(
        Case{"succeeds", "Morning routine", 0, {}},
        Case{"failsWithMessage", "fail-with-message", 3, "  boom \n"},
        Case{"failsQuietly", "fail-quietly", 3, {}},
        Case{"isKilled", "die", 128 + 15, {}},  // SIGTERM
        Case{"nameWithShellSyntax", "it's \"quoted\" $(touch pwned) `id`; exit 7 | cat", 0, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

TEST_F(ProcessShortcutRunnerTest, WithoutTheProgramOnPathNothingStarts) {
    putOnlyEmptyFolderOnPath();
    const auto run = runOnPoolThread(runner, QStringLiteral("Morning routine"));
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.startError, QStringLiteral("shortcuts: program not found on PATH"));
    EXPECT_FALSE(QFile::exists(recordPath()));
}

// A thread Qt did not start has no event dispatcher; the blocking calls must serve all the same.
TEST_F(ProcessShortcutRunnerTest, RunsOnAThreadQtDidNotStart) {
    putFakeFirstOnPath();
    ShortcutRunner::Run run;
    std::thread thread([&] { run = runner.run(QStringLiteral("fail-with-message")); });
    thread.join();
    ASSERT_TRUE(run.started) << run.startError.toStdString();
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.errorOutput, QByteArray("  boom \n"));
}

// Ends within the test's patience, on a loaded machine too: nothing of the fake is running then.
bool processIsGone(const QByteArray& pid) {
    for (int tries = 0; tries < 300; ++tries) {
        if (!QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid))) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// At the time limit the shortcut and what it started get SIGTERM; a shortcut that ignores it
// gets SIGKILL after the grace period.
TEST_F(ProcessShortcutRunnerTest, ShortcutThatOutlivesItsLimitIsStopped) {
    putFakeFirstOnPath();
    ProcessShortcutRunner limited({300ms, 10s});
    const auto run = runOnPoolThread(limited, QStringLiteral("take-time"));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.stoppedAt, std::optional(300ms));
    EXPECT_EQ(run.exitStatus, 128 + 15);
    QFile child(recordPath() + QStringLiteral(".child"));
    ASSERT_TRUE(child.open(QIODevice::ReadOnly));
    EXPECT_TRUE(processIsGone(child.readAll().trimmed()));

    ProcessShortcutRunner impatient({200ms, 300ms});
    const auto stubborn = runOnPoolThread(impatient, QStringLiteral("ignore-term"));
    EXPECT_EQ(stubborn.stoppedAt, std::optional(200ms));
    EXPECT_EQ(stubborn.exitStatus, 128 + 9);
}

TEST_F(ProcessShortcutRunnerTest, ShortcutWithinItsLimitIsNotStoppedAndReadsNoInput) {
    putFakeFirstOnPath();
    ProcessShortcutRunner limited({10s, 1s});
    const auto run = runOnPoolThread(limited, QStringLiteral("read-input"));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(run.stoppedAt);
}

}  // namespace
}  // namespace kova
