#include <chrono>
#include <memory>
#include <optional>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "scripts/ScriptRunner.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

bool runsUnderCi() {
    return qEnvironmentVariable("CI") == u"true"_s;
}

bool hasProgram(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A missing interpreter skips the test locally and fails it under CI=true.
#define REQUIRE_PROGRAM(program)                                            \
    do {                                                                    \
        if (!hasProgram(program)) {                                         \
            if (runsUnderCi()) {                                            \
                FAIL() << (program).toStdString() << " is not installed";   \
            }                                                               \
            GTEST_SKIP() << (program).toStdString() << " is not installed"; \
        }                                                                   \
    } while (false)

struct Outcome {
    ScriptResult result;
    bool synchronous = false;   // the completion ran before run() returned
    bool onMainThread = false;  // the completion ran on the application's thread
};

class ScriptRunnerTest : public ::testing::Test {
  protected:
    QString script(const QString& name, const QByteArray& content, bool executable = false) {
        const QString path = scratch.inHome(name);
        ScratchHome::writeFile(path, content, executable);
        return path;
    }

    // Runs and waits for the one completion; nothing when none came in time.
    static std::optional<Outcome> runAndWait(const std::optional<QString>& path,
                                             const ScriptRunner::Limits& limits = {}) {
        struct State {
            std::optional<Outcome> outcome;
            int calls = 0;
            bool returned = false;
        };
        const auto state = std::make_shared<State>();
        ScriptRunner::run(
            path,
            [state](const ScriptResult& result) {
                ++state->calls;
                state->outcome =
                    Outcome{result, !state->returned, QThread::currentThread() == qApp->thread()};
            },
            limits);
        state->returned = true;
        if (!waitUntil([&state] { return state->outcome.has_value(); }, 60s)) {
            return std::nullopt;
        }
        runEventLoopFor(20ms);  // a second call would show up here
        EXPECT_EQ(state->calls, 1);
        return state->outcome;
    }

    ScratchHome scratch;
};

QString finishedMessage(double duration) {
    return QString::asprintf("完了（%.1f 秒）", duration);
}

// ---------------------------------------------------------------- refusals

TEST_F(ScriptRunnerTest, RefusesAtOnceWhatItCannotRun) {
    ScratchHome::writeFile(scratch.outside(u"elsewhere/tool.sh"_s), "echo outside\n", true);
    ASSERT_TRUE(QFile::link(scratch.outside(u"elsewhere/tool.sh"_s), scratch.inHome(u"link.sh"_s)));
    script(u"notes.txt"_s, "hello\n");
    script(u"Notes.TXT"_s, "hello\n");
    script(u"noextension"_s, "echo hi\n");
    const QString howToRun =
        u"）。実行権限を付けるか、対応拡張子（py/sh/js/rb など）にしてください"_s;
    const struct {
        std::optional<QString> path;
        QString message;
    } cases[] = {
        {std::nullopt, u"スクリプトが設定されていません"_s},
        {u""_s, u"スクリプトが設定されていません"_s},
        {scratch.outside(u"elsewhere/tool.sh"_s), u"スクリプトが見つかりません（tool.sh）"_s},
        {scratch.inHome(u"../elsewhere/tool.sh"_s), u"スクリプトが見つかりません（tool.sh）"_s},
        {scratch.inHome(u"link.sh"_s), u"スクリプトが見つかりません（link.sh）"_s},
        {scratch.inHome(u"missing.py"_s), u"スクリプトが見つかりません（missing.py）"_s},
        {u"/etc/hostname"_s, u"スクリプトが見つかりません（hostname）"_s},
        {scratch.inHome(u"notes.txt"_s), u"実行方法がわかりません（.txt"_s + howToRun},
        {scratch.inHome(u"Notes.TXT"_s), u"実行方法がわかりません（.TXT"_s + howToRun},
        {scratch.inHome(u"noextension"_s), u"実行方法がわかりません（."_s + howToRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.value_or(u"(none)"_s).toStdString());
        const auto outcome = runAndWait(c.path);
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->synchronous);
        EXPECT_FALSE(outcome->result.ok);
        EXPECT_EQ(outcome->result.exitCode, std::nullopt);
        EXPECT_EQ(outcome->result.output, QString());
        EXPECT_EQ(outcome->result.message, c.message);
        EXPECT_GE(outcome->result.duration, 0.0);
    }
}

// ---------------------------------------------------------------- choosing how to run

TEST(ScriptRunnerCommand, ChoosesTheInterpreterByExtension) {
    const QStringList env{u"/usr/bin/env"_s};
    const struct {
        QString extension;
        std::optional<QStringList> command;
    } cases[] = {
        {u"py"_s, env + QStringList{u"python3"_s}},
        {u"PY"_s, env + QStringList{u"python3"_s}},
        {u"sh"_s, QStringList{u"/bin/sh"_s}},
        {u"command"_s, QStringList{u"/bin/sh"_s}},
        {u"zsh"_s, env + QStringList{u"zsh"_s}},
        {u"bash"_s, QStringList{u"/bin/bash"_s}},
        {u"js"_s, env + QStringList{u"node"_s}},
        {u"mjs"_s, env + QStringList{u"node"_s}},
        {u"rb"_s, env + QStringList{u"ruby"_s}},
        {u"pl"_s, env + QStringList{u"perl"_s}},
        {u"swift"_s, env + QStringList{u"swift"_s}},
        {u"txt"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"py "_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension.toStdString());
        EXPECT_EQ(ScriptRunner::interpreter(c.extension), c.command);
    }
}

TEST(ScriptRunnerCommand, NamesPathsLikeTheMessagesDo) {
    const struct {
        QString path, lastComponent, extension;
    } cases[] = {
        {u"/home/u/run.py"_s, u"run.py"_s, u"py"_s},
        {u"/home/u/archive.tar.gz"_s, u"archive.tar.gz"_s, u"gz"_s},
        {u"/home/u/tools/"_s, u"tools"_s, u""_s},
        {u"/home/u.d/noext"_s, u"noext"_s, u""_s},
        {u"/home/u/trailing."_s, u"trailing."_s, u""_s},
        {u"/home/u/.profile"_s, u".profile"_s, u"profile"_s},
        {u"name.sh"_s, u"name.sh"_s, u"sh"_s},
        {u"/"_s, u"/"_s, u""_s},
        {u""_s, u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ScriptRunner::lastPathComponent(c.path), c.lastComponent);
        EXPECT_EQ(ScriptRunner::extension(c.path), c.extension);
    }
}

TEST_F(ScriptRunnerTest, RunsAnExecutableFileDirectlyWhateverItsExtension) {
    const QString plain = script(u"plain.py"_s, "print('hi')\n");
    const QString executable = script(u"direct.py"_s, "#!/bin/sh\necho direct $#\n", true);
    EXPECT_EQ(ScriptRunner::resolveCommand(plain),
              (QStringList{u"/usr/bin/env"_s, u"python3"_s, plain}));
    EXPECT_EQ(ScriptRunner::resolveCommand(executable), QStringList{executable});
    EXPECT_EQ(ScriptRunner::resolveCommand(scratch.home()), std::nullopt);  // a folder

    const auto outcome = runAndWait(executable);  // as Python it would be a syntax error
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->result.ok) << outcome->result.output.toStdString();
    EXPECT_EQ(outcome->result.output, u"direct 0"_s);
}

TEST_F(ScriptRunnerTest, RunsAPythonFileWithoutExecBitInItsOwnFolder) {
    REQUIRE_PROGRAM(u"python3"_s);
    const QString path = script(u"tools/where.py"_s, "import os\nprint(os.getcwd())\n");
    const auto outcome = runAndWait(path);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->synchronous);
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_TRUE(outcome->result.ok) << outcome->result.output.toStdString();
    EXPECT_EQ(outcome->result.exitCode, 0);
    EXPECT_EQ(outcome->result.output, QDir(scratch.inHome(u"tools"_s)).canonicalPath());
}

TEST_F(ScriptRunnerTest, RunsEachInterpreterByExtension) {
    const struct {
        QString name;
        QByteArray content;
        QString output;
        QString program;  // must be installed
    } cases[] = {
        {u"a.py"_s, "import sys\nprint('python', sys.version_info[0])\n", u"python 3"_s,
         u"python3"_s},
        {u"B.PY"_s, "print('upper')\n", u"upper"_s, u"python3"_s},
        {u"a.bash"_s, "a=(x y)\necho bash ${a[1]}\n", u"bash y"_s, u"bash"_s},
        {u"a.sh"_s, "echo sh $(basename \"$0\")\n", u"sh a.sh"_s, u"sh"_s},
        {u"a.command"_s, "echo command\n", u"command"_s, u"sh"_s},
        {u"a.pl"_s, "print \"perl\\n\";\n", u"perl"_s, u"perl"_s},
        {u"a.js"_s, "console.log('node ' + typeof process.version)\n", u"node string"_s, u"node"_s},
        {u"a.mjs"_s, "console.log('module ' + import.meta.url.startsWith('file:'))\n",
         u"module true"_s, u"node"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        REQUIRE_PROGRAM(c.program);
        const auto outcome = runAndWait(script(c.name, c.content));
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->result.ok);
        EXPECT_EQ(outcome->result.exitCode, 0);
        EXPECT_EQ(outcome->result.output, c.output);
        EXPECT_EQ(outcome->result.message, finishedMessage(outcome->result.duration));
        EXPECT_TRUE(QRegularExpression(u"^完了（\\d+\\.\\d 秒）$"_s)
                        .match(outcome->result.message)
                        .hasMatch())
            << outcome->result.message.toStdString();
    }
}

TEST_F(ScriptRunnerTest, ReportsALaunchFailureLater) {
    const QString path = script(u"broken"_s, "#!/nonexistent/interpreter\n", true);
    const auto outcome = runAndWait(path);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->synchronous);
    EXPECT_FALSE(outcome->result.ok);
    EXPECT_EQ(outcome->result.exitCode, std::nullopt);
    EXPECT_EQ(outcome->result.output, QString());
    EXPECT_TRUE(outcome->result.message.startsWith(u"起動できませんでした: "_s))
        << outcome->result.message.toStdString();
}

TEST_F(ScriptRunnerTest, CompletesOnTheMainThreadWhenCalledFromAnother) {
    const QString path = script(u"hello.sh"_s, "echo hello\n");
    std::optional<Outcome> outcome;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ScriptRunner::run(path, [&outcome](const ScriptResult& result) {
            outcome = Outcome{result, false, QThread::currentThread() == qApp->thread()};
        });
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(QDeadlineTimer(10s)));
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 30s));
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_EQ(outcome->result.output, u"hello"_s);
}

// ---------------------------------------------------------------- environment

TEST_F(ScriptRunnerTest, GivesTheScriptEndOfFileOnStandardInput) {
    const auto outcome = runAndWait(script(u"stdin.sh"_s,
                                           "if read -r line; then echo \"got $line\"; else "
                                           "echo eof; fi\n"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result.output, u"eof"_s);
}

TEST_F(ScriptRunnerTest, PutsTheUsersToolsFirstOnThePath) {
    ScratchHome::writeFile(scratch.inHome(u".local/bin/kova-probe"_s), "#!/bin/sh\necho found\n",
                           true);
    const auto outcome = runAndWait(script(u"path.sh"_s, "echo \"$PATH\"\nkova-probe\n"));
    ASSERT_TRUE(outcome);
    const QString inherited = qEnvironmentVariable("PATH");
    EXPECT_EQ(outcome->result.output,
              scratch.home() + u"/.local/bin:/usr/local/bin:"_s + inherited + u"\nfound"_s);
}

TEST_F(ScriptRunnerTest, UsesAFixedPathWhenTheCompanionHasNone) {
    const QByteArray saved = qgetenv("PATH");
    qunsetenv("PATH");
    const auto outcome = runAndWait(script(u"path.sh"_s, "echo \"$PATH\"\n"));
    qputenv("PATH", saved);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result.output, u"/usr/bin:/bin:/usr/sbin:/sbin"_s);
}

// ---------------------------------------------------------------- output and status

TEST_F(ScriptRunnerTest, CombinesStandardOutputAndError) {
    const struct {
        QByteArray content;
        QString output;
        bool ok;
    } cases[] = {
        {"printf a; printf b >&2\n", u"a\n--- stderr ---\nb"_s, true},
        {"printf b >&2\n", u"--- stderr ---\nb"_s, true},
        {"printf '\\n  a  \\n\\n'\n", u"a"_s, true},
        {"printf '\\377\\376'; printf ok >&2\n", u"--- stderr ---\nok"_s, true},
        {"printf '\\343\\201'\n", u""_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const auto outcome = runAndWait(script(u"streams.sh"_s, c.content));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result.ok, c.ok);
        EXPECT_EQ(outcome->result.output, c.output);
    }
}

TEST_F(ScriptRunnerTest, KeepsTheLastCharactersOfALongOutput) {
    REQUIRE_PROGRAM(u"python3"_s);
    // 10,000 characters; the family emoji (five code points) is the first one kept.
    const auto outcome = runAndWait(
        script(u"long.py"_s,
               "import sys\n"
               "sys.stdout.write('a' * 6000 + '\\U0001F468\\u200D\\U0001F469\\u200D\\U0001F467' + "
               "'b' * 3999)\n"));
    ASSERT_TRUE(outcome);
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    EXPECT_EQ(outcome->result.output, u"…"_s + family + QString(3999, u'b'));
}

TEST_F(ScriptRunnerTest, KeepsOnlyTheLastBytesOfEachStream) {
    REQUIRE_PROGRAM(u"python3"_s);
    ScriptRunner::Limits limits;
    limits.streamLimit = 1000;
    const auto outcome = runAndWait(
        script(u"flood.py"_s, "import sys\nsys.stdout.write('\\u3042' * 50000)\n"), limits);
    ASSERT_TRUE(outcome);
    // The last 1000 bytes, cut on a character boundary: 333 three-byte characters.
    EXPECT_EQ(outcome->result.output, QString(333, QChar(0x3042)));
}

TEST_F(ScriptRunnerTest, SummarisesAFailureWithTheLastOutputLine) {
    const struct {
        QByteArray content;
        qint64 status;
        QString message;
    } cases[] = {
        {"echo first\necho 'bad input'\nexit 2\n", 2, u"失敗（exit 2）: bad input"_s},
        {"exit 3\n", 3, u"失敗（exit 3）"_s},
        {"echo oops >&2\nexit 1\n", 1, u"失敗（exit 1）: oops"_s},
        {"kill -USR1 $$\n", SIGUSR1, QString::asprintf("失敗（exit %d）", SIGUSR1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const auto outcome = runAndWait(script(u"fails.sh"_s, c.content));
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->result.ok);
        EXPECT_EQ(outcome->result.exitCode, c.status);
        EXPECT_EQ(outcome->result.message, c.message);
    }
}

// ---------------------------------------------------------------- time limit

ScriptRunner::Limits shortLimits() {
    ScriptRunner::Limits limits;
    limits.timeLimit = 1s;
    limits.gracePeriod = 1s;
    return limits;
}

TEST_F(ScriptRunnerTest, StopsAScriptAtTheTimeLimit) {
    const struct {
        QByteArray content;
        qint64 status;  // the signal that ended it
    } cases[] = {
        {"echo started\nsleep 30\n", SIGTERM},
        {"trap '' TERM\necho started\nsleep 30\n", SIGKILL},  // ignores the polite stop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const auto outcome = runAndWait(script(u"slow.sh"_s, c.content), shortLimits());
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->result.ok);
        EXPECT_EQ(outcome->result.exitCode, c.status);
        EXPECT_EQ(outcome->result.output, u"started"_s);
        EXPECT_EQ(outcome->result.message, u"タイムアウト（1 秒）で停止しました"_s);
    }
}

// Gone or a zombie nobody has reaped yet: either way it no longer runs.
bool processRuns(qint64 pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) != "Z";
}

qint64 readPid(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

TEST_F(ScriptRunnerTest, StopsTheBackgroundChildrenOfATimedOutScript) {
    const QString path = script(u"spawns.sh"_s,
                                "sh -c 'trap \"\" TERM; echo $$ > child.pid; exec sleep 30' &\n"
                                "echo started\nwait\n");
    const auto outcome = runAndWait(path, shortLimits());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result.message, u"タイムアウト（1 秒）で停止しました"_s);
    const qint64 child = readPid(scratch.inHome(u"child.pid"_s));
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitUntil([child] { return !processRuns(child); }, 20s));
}

TEST_F(ScriptRunnerTest, DoesNotWaitForAFinishedScriptsBackgroundChild) {
    // The child keeps the output pipes open for 30 seconds; the result comes at the exit.
    const QString path = script(u"leaves.sh"_s, "sleep 30 &\necho $! > child.pid\necho done\n");
    ScriptRunner::Limits limits;
    limits.timeLimit = 20s;
    const auto outcome = runAndWait(path, limits);
    const qint64 child = readPid(scratch.inHome(u"child.pid"_s));
    if (child > 0) {
        ::kill(static_cast<pid_t>(child), SIGKILL);
    }
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->result.ok);
    EXPECT_EQ(outcome->result.output, u"done"_s);
}

// ---------------------------------------------------------------- combinedTail

TEST(ScriptRunnerTail, CombinesTrimsAndCutsAtCharacters) {
    const QString accent = u"e\u0301"_s;  // one character, two code points
    const struct {
        QByteArray standardOutput, standardError;
        QString output;
    } cases[] = {
        {"a", "b", u"a\n--- stderr ---\nb"_s},
        {"", "b", u"--- stderr ---\nb"_s},
        {"a\n", "", u"a"_s},
        {" \t\n", "\n\n", u"--- stderr ---"_s},
        {"", "", u""_s},
        {"\xff", "b", u"--- stderr ---\nb"_s},
        {"a", "\xc3", u"a"_s},
        {"\xe3\x81\x82", "", u"あ"_s},
        {QByteArray(4000, 'x'), "", QString(4000, u'x')},
        {QByteArray(4001, 'x'), "", u"…"_s + QString(4000, u'x')},
        {QByteArray(3999, 'x') + accent.toUtf8(), "", QString(3999, u'x') + accent},
        {"y" + QByteArray(3999, 'x') + accent.toUtf8(), "", u"…"_s + QString(3999, u'x') + accent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standardOutput.left(20).toStdString());
        EXPECT_EQ(ScriptRunner::combinedTail(c.standardOutput, c.standardError), c.output);
    }
}

}  // namespace
}  // namespace kova
