// kovahub-phone run, schedule, unschedule and watch against the built companion, headless in
// a scratch home that holds the scripts. The companion runs with TZ=UTC, so the test knows
// which minute is the companion's local one.
#include <csignal>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include "PairedCompanion.h"
#include "model/Json.h"
#include "scripts/ScheduledScript.h"
#include "support/QtPrinters.h"

// The phone program run in the background, as the client tests run it.
#define KOVAHUB_PHONE_PATH KOVA_PHONE_PATH
#include "support/PhoneProgram.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

constexpr int exitOk = 0;
constexpr int exitRefused = 8;
constexpr int exitActionFailed = 9;

class PhoneScriptsEndToEnd : public ::testing::Test {
  protected:
    QTemporaryDir home;
    PairedCompanion companion;

    void SetUp() override {
        ASSERT_TRUE(
            writeScript(QStringLiteral("hello.sh"), "#!/bin/sh\necho 'hello from a script'\n"));
        ASSERT_TRUE(writeScript(QStringLiteral("fail.sh"),
                                "#!/bin/sh\necho working\necho 'bad input'\nexit 2\n"));
        QProcessEnvironment environment = withoutSecretService(home);
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        ASSERT_TRUE(companion.start(environment));
    }

    // Executable, so it runs through its own interpreter line.
    bool writeScript(const QString& name, const QByteArray& text) const {
        QFile file(home.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
               file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString script(const QString& name) const { return home.filePath(name); }
};

TEST_F(PhoneScriptsEndToEnd, RunPrintsTheResultThenTheOutputTail) {
    struct Case {
        const char* script;
        int exitCode;
        const char* output;  // a pattern for all of standard output
    };
    const Case cases[] = {
        {"hello.sh", exitOk, "^hello\\.sh: 完了（\\d+\\.\\d 秒）\nhello from a script\n$"},
        {"fail.sh", exitActionFailed,
         "^fail\\.sh: 失敗（exit 2）: bad input\nworking\nbad input\n$"},
        {"missing.sh", exitActionFailed,
         "^missing\\.sh: スクリプトが見つかりません（missing\\.sh）\n$"},
    };
    for (const Case& c : cases) {
        const auto run =
            companion.phone({QStringLiteral("run"), script(QString::fromUtf8(c.script))});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.script << ": " << run.err.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.output)).match(run.out).hasMatch())
            << run.out.toStdString();
    }

    const auto json = companion.phone(
        {QStringLiteral("--json"), QStringLiteral("run"), script(QStringLiteral("fail.sh"))});
    const QJsonObject result = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(result.value(u"ok"), false) << json.out.toStdString();
    EXPECT_EQ(result.value(u"exitCode").toInteger(), 2);
    EXPECT_EQ(result.value(u"output").toString(), QStringLiteral("working\nbad input"));
    EXPECT_GE(result.value(u"duration").toDouble(-1), 0.0);
}

TEST_F(PhoneScriptsEndToEnd, ScheduleRegistersRefusesABadRuleAndUnscheduleClears) {
    const QString path = script(QStringLiteral("hello.sh"));
    const auto scheduled =
        companion.phone({QStringLiteral("schedule"), path, QStringLiteral("--at"),
                         QStringLiteral("weekly:2@09:00")});
    ASSERT_EQ(scheduled.exitCode, exitOk) << scheduled.err.toStdString();
    EXPECT_EQ(scheduled.out, QStringLiteral("スケジュール登録: hello.sh (毎週月曜 9:00)\n"));
    const QString id =
        QUuid::createUuidV5(QUuid(QStringLiteral("8836b9a8-ca7d-4dcf-bb8d-2000d0ace359")), path)
            .toString(QUuid::WithoutBraces)
            .toUpper();
    const QList<ScheduledScript> registered{
        {id, QStringLiteral("hello.sh"), path, QStringLiteral("weekly:2@09:00")}};
    EXPECT_EQ(storedSchedules(home), registered);

    const auto refused = companion.phone(
        {QStringLiteral("schedule"), path, QStringLiteral("--at"), QStringLiteral("daily@25:00")});
    EXPECT_EQ(refused.exitCode, exitRefused);
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("スケジュールを登録できません（形式エラー）")))
        << refused.err.toStdString();
    EXPECT_EQ(storedSchedules(home), registered) << "a refused rule changes nothing";

    const auto cleared = companion.phone({QStringLiteral("unschedule"), path});
    ASSERT_EQ(cleared.exitCode, exitOk) << cleared.err.toStdString();
    EXPECT_TRUE(cleared.out.contains(id)) << cleared.out.toStdString();
    EXPECT_EQ(storedSchedules(home), QList<ScheduledScript>());
}

// SLOW, about 30 s: waits for the scheduler's first tick, 30 seconds after the companion
// started (at most about 60 s when the minute turns between the two registrations below).
// Scheduling the script for this minute and, under another id, for the next one makes the
// minute of that tick a due one, whichever it is, with no test-only option of the companion.
TEST_F(PhoneScriptsEndToEnd, WatchShowsAScheduledRunWithinTheNextTick) {
    PhoneProcess watch(companion.at({QStringLiteral("watch")}),
                       home.filePath(QStringLiteral(".config")));
    ASSERT_TRUE(companion.process().waitForStatus([](const CompanionProcess::Status& s) {
        return !s.connected.isEmpty() && s.connected != QStringLiteral("なし");
    })) << companion.process().output().toStdString();

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::pair<QString, QDateTime> minutes[] = {{QStringLiteral("この分"), now},
                                                     {QStringLiteral("次の分"), now.addSecs(60)}};
    for (const auto& [label, minute] : minutes) {
        const auto scheduled = companion.phone(
            {QStringLiteral("schedule"), script(QStringLiteral("hello.sh")), QStringLiteral("--at"),
             QStringLiteral("daily@") + minute.toString(u"HH:mm"), QStringLiteral("--label"), label,
             QStringLiteral("--id"), QUuid::createUuid().toString()});
        ASSERT_EQ(scheduled.exitCode, exitOk) << scheduled.err.toStdString();
    }

    ASSERT_TRUE(watch.waitForOutput(QStringLiteral("    hello from a script\n"), 75s))
        << companion.process().output().toStdString();
    ::kill(static_cast<pid_t>(watch.processId()), SIGTERM);
    const PhoneRun run = watch.finish();
    EXPECT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    const QRegularExpression shown(
        QStringLiteral("^scriptResult ⏰ (この分|次の分): 完了（\\d+\\.\\d 秒） \\[exit 0\\]\n"
                       "    hello from a script\n"),
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(shown.match(run.out).hasMatch()) << run.out.toStdString();
}

}  // namespace
}  // namespace kova
