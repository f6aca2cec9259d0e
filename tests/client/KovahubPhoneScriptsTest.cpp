// kovahub-phone run, schedule, unschedule and watch against the scripted server.
#include <csignal>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "PairedTool.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

constexpr int exitOk = 0;
constexpr int exitTimedOut = 7;
constexpr int exitRefused = 8;
constexpr int exitActionFailed = 9;

const QString scriptPath = QStringLiteral("/home/aya/bin/backup.sh");

QJsonObject jsonObjectOf(const PhoneRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

struct RunCase {
    const char* name;
    PhoneTestServer::CannedScriptResult result;
    const char* text;  // what `run` prints
    int exitCode;
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class KovahubPhoneRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(KovahubPhoneRun, PrintsTheMessageThenTheOutputAndExitsByOk) {
    const RunCase& c = GetParam();
    PairedTool tool;
    tool.server.setScriptResult(c.result);
    const PhoneRun text = tool.run({QStringLiteral("run"), scriptPath});
    EXPECT_EQ(text.exitCode, c.exitCode) << text.err.toStdString();
    EXPECT_EQ(text.out, QString::fromUtf8(c.text));
    EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();

    const PhoneRun json = tool.run({QStringLiteral("--json"), QStringLiteral("run"), scriptPath});
    EXPECT_EQ(json.exitCode, c.exitCode) << json.err.toStdString();
    QJsonObject expected{
        {QStringLiteral("ok"), c.result.ok},
        {QStringLiteral("message"), QStringLiteral("backup.sh: ") + c.result.message},
        {QStringLiteral("duration"), c.result.duration},
        {QStringLiteral("output"), c.result.output}};
    if (c.result.exitCode) {
        expected.insert(QStringLiteral("exitCode"), *c.result.exitCode);
    }
    EXPECT_EQ(jsonObjectOf(json), expected) << json.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KovahubPhoneRun,
    ::testing::Values(RunCase{"succeeded",
                              {true, QStringLiteral("完了（0.1 秒）"), 0, 0.125,
                               QStringLiteral("hello\nworld")},
                              "backup.sh: 完了（0.1 秒）\nhello\nworld\n",
                              exitOk},
                      RunCase{"failed",
                              {false, QStringLiteral("失敗（exit 2）: bad input"), 2, 0.25,
                               QStringLiteral("bad input")},
                              "backup.sh: 失敗（exit 2）: bad input\nbad input\n",
                              exitActionFailed},
                      RunCase{"notStarted",
                              {false, QStringLiteral("スクリプトが見つかりません（backup.sh）"),
                               std::nullopt, 0.0, QString()},
                              "backup.sh: スクリプトが見つかりません（backup.sh）\n",
                              exitActionFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KovahubPhoneScripts, RunSendsARunScriptButtonWithThePathAsGiven) {
    PairedTool tool;
    const PhoneRun labelled =
        tool.run({QStringLiteral("run"), QStringLiteral("bin/nightly.py"),
                  QStringLiteral("--label"), QStringLiteral("夜間バックアップ")});
    ASSERT_EQ(labelled.exitCode, exitOk) << labelled.err.toStdString();
    EXPECT_TRUE(labelled.out.startsWith(QStringLiteral("夜間バックアップ: 完了")))
        << labelled.out.toStdString();
    ASSERT_TRUE(tool.run({QStringLiteral("run"), scriptPath}).exitCode == exitOk);

    const QList<DeckButton>& buttons = tool.server.buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0].type, HubActionType::runScript);
    EXPECT_EQ(buttons[0].symbol, QStringLiteral("terminal"));
    EXPECT_EQ(buttons[0].scriptPath, QStringLiteral("bin/nightly.py"));
    EXPECT_EQ(buttons[0].schedule, std::nullopt);
    EXPECT_EQ(buttons[1].label, QStringLiteral("backup.sh"));
    EXPECT_NE(buttons[0].id, buttons[1].id) << "every run is a button of its own";
}

TEST(KovahubPhoneScripts, RunSkipsPushesAndResultsOfOtherButtons) {
    PairedTool tool;
    PhoneTestServer::CannedScriptResult result;
    result.othersFirst = true;
    tool.server.setScriptResult(result);
    const PhoneRun run = tool.run({QStringLiteral("run"), scriptPath});
    EXPECT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("backup.sh: 完了（0.1 秒）\n"));
}

TEST(KovahubPhoneScripts, RunWithoutAResultInTimeExitsWithSeven) {
    PairedTool tool;
    tool.server.ignore(HubMessageKind::execute);
    const PhoneRun run = tool.run(
        {QStringLiteral("--timeout"), QStringLiteral("0.5"), QStringLiteral("run"), scriptPath});
    EXPECT_EQ(run.exitCode, exitTimedOut);
    EXPECT_EQ(run.err, QStringLiteral("kovahub-phone: timed out: the script's result did not "
                                      "come within 0.5 s\n"));
}

// The id a user can compute: the version-5 UUID of the path text in the namespace in --help.
QUuid documentedIdOf(const QString& path) {
    return QUuid::createUuidV5(QUuid(QStringLiteral("8836B9A8-CA7D-4DCF-BB8D-2000D0ACE359")), path);
}

TEST(KovahubPhoneScripts, ScheduleAndUnscheduleNameTheScriptByAStableId) {
    PairedTool tool;
    tool.server.setScheduleReply(true,
                                 QStringLiteral("スケジュール登録: backup.sh (毎週月曜 9:00)"));
    const PhoneRun scheduled = tool.run({QStringLiteral("schedule"), scriptPath,
                                         QStringLiteral("--at"), QStringLiteral("weekly:2@09:00")});
    ASSERT_EQ(scheduled.exitCode, exitOk) << scheduled.err.toStdString();
    EXPECT_EQ(scheduled.out, QStringLiteral("スケジュール登録: backup.sh (毎週月曜 9:00)\n"));

    const PhoneRun json = tool.run(
        {QStringLiteral("--json"), QStringLiteral("schedule"), scriptPath, QStringLiteral("--at"),
         QStringLiteral("daily@07:30"), QStringLiteral("--label"), QStringLiteral("朝")});
    ASSERT_EQ(json.exitCode, exitOk) << json.err.toStdString();
    const QString id = documentedIdOf(scriptPath).toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(jsonObjectOf(json),
              (QJsonObject{{QStringLiteral("ok"), true},
                           {QStringLiteral("message"),
                            QStringLiteral("スケジュール登録: backup.sh (毎週月曜 9:00)")},
                           {QStringLiteral("id"), id}}));

    tool.server.setScheduleReply(true, std::nullopt);
    const PhoneRun cleared = tool.run({QStringLiteral("unschedule"), scriptPath});
    ASSERT_EQ(cleared.exitCode, exitOk) << cleared.err.toStdString();
    EXPECT_EQ(cleared.out, QStringLiteral("no schedule left for %1 (id %2)\n").arg(scriptPath, id));
    const QString chosen = QStringLiteral("0F8E2C64-3D7B-4A51-9C2E-7B1D5A3F6E90");
    ASSERT_EQ(
        tool.run({QStringLiteral("schedule"), QStringLiteral("other.sh"), QStringLiteral("--at"),
                  QStringLiteral("daily@07:30"), QStringLiteral("--id"), chosen.toLower()})
            .exitCode,
        exitOk);

    const QList<DeckButton>& buttons = tool.server.buttons();
    ASSERT_EQ(buttons.size(), 4);
    for (const DeckButton& button : buttons.mid(0, 3)) {
        EXPECT_EQ(button.id, documentedIdOf(scriptPath));
        EXPECT_EQ(button.type, HubActionType::runScript);
        EXPECT_EQ(button.scriptPath, scriptPath);
    }
    EXPECT_EQ(buttons[0].schedule, QStringLiteral("weekly:2@09:00"));
    EXPECT_EQ(buttons[0].label, QStringLiteral("backup.sh"));
    EXPECT_EQ(buttons[1].label, QStringLiteral("朝"));
    EXPECT_EQ(buttons[2].schedule, std::nullopt) << "no schedule clears it";
    EXPECT_EQ(buttons[3].id, QUuid(chosen));
}

TEST(KovahubPhoneScripts, RefusedScheduleGoesToStandardErrorWithItsText) {
    PairedTool tool;
    tool.server.setScheduleReply(false,
                                 QStringLiteral("スケジュールを登録できません（形式エラー）"));
    const PhoneRun run = tool.run({QStringLiteral("schedule"), scriptPath, QStringLiteral("--at"),
                                   QStringLiteral("daily@25:00")});
    EXPECT_EQ(run.exitCode, exitRefused);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("kovahub-phone: refused by the companion: "
                                      "スケジュールを登録できません（形式エラー）\n"));
}

QList<HubMessage> somePushes() {
    HubMessage front = HubMessage::make(HubMessageKind::frontApp);
    front.bundleId = QStringLiteral("org.gnome.Nautilus");
    HubMessage scheduled = HubMessage::make(HubMessageKind::scriptResult);
    scheduled.actionId = QStringLiteral("0F8E2C64-3D7B-4A51-9C2E-7B1D5A3F6E90");
    scheduled.ok = false;
    scheduled.message = QStringLiteral("⏰ 夜間: 失敗（exit 2）: bad input");
    scheduled.exitCode = 2;
    scheduled.duration = 0.5;
    scheduled.scriptOutput = QStringLiteral("working\nbad input");
    scheduled.scheduled = true;
    return {front, scheduled, HubMessage::make(HubMessageKind::requestSettings),
            HubMessage::updateAppearance({QStringLiteral("cream"), QStringLiteral("washi"),
                                          QStringLiteral("glass"), QStringLiteral("large"), true,
                                          false})};
}

// A watching phone, with the pushes of somePushes() shown.
struct Watcher {
    PairedTool tool;
    std::unique_ptr<PhoneProcess> phone;

    explicit Watcher(const QStringList& globalOptions = {}) {
        phone = std::make_unique<PhoneProcess>(
            tool.withEndpoint(globalOptions + QStringList{QStringLiteral("watch")}),
            tool.config.path());
        EXPECT_TRUE(waitUntil([this] { return tool.server.authorizedPhones() == 1; }, 10s));
        for (const HubMessage& push : somePushes()) {
            tool.server.push(push);
        }
    }
};

TEST(KovahubPhoneWatch, PrintsEveryPushUntilTheCompanionCloses) {
    Watcher watcher;
    ASSERT_TRUE(watcher.phone->waitForOutput(QStringLiteral("updateAppearance")));
    watcher.tool.server.closePhone();
    const PhoneRun run = watcher.phone->finish();
    EXPECT_EQ(run.exitCode, exitRefused);
    EXPECT_EQ(run.out, QStringLiteral("frontApp org.gnome.Nautilus\n"
                                      "scriptResult ⏰ 夜間: 失敗（exit 2）: bad input [exit 2]\n"
                                      "    working\n"
                                      "    bad input\n"
                                      "requestSettings\n"
                                      "updateAppearance theme cream, wallpaper washi, surface "
                                      "glass, size large, labels on, keep awake off\n"));
    EXPECT_EQ(run.err, QStringLiteral("kovahub-phone: the companion closed the connection\n"));
    EXPECT_EQ(watcher.tool.server.received().last(), HubMessageKind::auth) << "it answers nothing";
}

TEST(KovahubPhoneWatch, JsonPrintsEachMessagesOwnJsonOnALine) {
    Watcher watcher({QStringLiteral("--json")});
    ASSERT_TRUE(watcher.phone->waitForOutput(QStringLiteral("updateAppearance")));
    watcher.tool.server.closePhone();
    const PhoneRun run = watcher.phone->finish();
    QString expected;
    for (const HubMessage& push : somePushes()) {
        expected += QString::fromUtf8(push.toJsonText()) + u'\n';
    }
    EXPECT_EQ(run.out, expected);
}

class KovahubPhoneWatchInterrupted : public ::testing::TestWithParam<int> {};

TEST_P(KovahubPhoneWatchInterrupted, ClosesAndExitsWithZero) {
    Watcher watcher;
    ASSERT_TRUE(watcher.phone->waitForOutput(QStringLiteral("updateAppearance")));
    ::kill(static_cast<pid_t>(watcher.phone->processId()), GetParam());
    const PhoneRun run = watcher.phone->finish();
    EXPECT_EQ(run.exitCode, exitOk) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(waitUntil([&] { return watcher.tool.server.authorizedPhones() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Signals, KovahubPhoneWatchInterrupted, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
}  // namespace kova
