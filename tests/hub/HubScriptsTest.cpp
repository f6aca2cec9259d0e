// Script buttons through the real listener: run at once, scheduled, and the scheduler's
// results pushed to every authorized phone. Real scripts under a scratch home folder.
#include <QDir>
#include <QTimeZone>

#include "HubHomeFixture.h"
#include "scripts/ScriptLauncher.h"
#include "scripts/ScriptScheduler.h"

namespace kova {
namespace {

using Status = PhoneConnection::Received::Status;

class HubScripts : public HubHomeFixture {
  protected:
    void SetUp() override {
        HubHomeFixture::SetUp();
        writeHomeFile(QStringLiteral("hello.sh"), "echo hello\n");
    }

    PhoneConnection& authorizedPhone(const QString& deviceID) {
        PhoneConnection& phone = connectPhone();
        pair(phone, deviceID, QStringLiteral("phone ") + deviceID);
        return phone;
    }

    DeckButton scriptButton(const std::optional<QString>& script,
                            const std::optional<QString>& schedule = std::nullopt) const {
        DeckButton button;
        button.id = QUuid(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
        button.type = HubActionType::runScript;
        button.label = QStringLiteral("Backup");
        button.symbol = QStringLiteral("terminal");
        button.scriptPath = script ? std::optional(home + u'/' + *script) : std::nullopt;
        button.schedule = schedule;
        return button;
    }

    static HubMessage withAction(HubMessageKind kind, const std::optional<DeckButton>& button) {
        HubMessage message = HubMessage::make(kind);
        message.action = button;
        return message;
    }

    static constexpr auto upperCaseId = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
};

// Starts nothing: remembers what it was asked, and answers each run as it is told.
class ScriptedLauncher final : public ScriptLauncher {
  public:
    void run(const std::optional<QString>& scriptPath, ScriptRunner::Completion completion,
             const ScriptRunner::Limits& limits) override {
        paths.append(scriptPath.value_or(QStringLiteral("(none)")));
        timeLimits.append(limits.timeLimit);
        completion(answer);
    }
    QStringList paths;
    QList<std::chrono::milliseconds> timeLimits;
    ScriptResult answer;
};

// The listener with a launcher of the test's own in place of the script processes.
class HubScriptsLaunchedByHand : public HubScripts {
  protected:
    void configure(HubServices& services) override {
        services.scriptLauncher = &launcher;
        services.scriptLimits.timeLimit = 7s;
    }
    ScriptedLauncher launcher;
};

TEST_F(HubScriptsLaunchedByHand, TheLauncherRunsTheButtonsScriptAndItsResultIsTheAnswer) {
    launcher.answer.ok = false;
    launcher.answer.message = QStringLiteral("終了コード 3");
    launcher.answer.exitCode = 3;
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    phone.send(withAction(HubMessageKind::execute, scriptButton(QStringLiteral("hello.sh"))));
    const HubMessage reply = expectMessage(phone, HubMessageKind::scriptResult);
    EXPECT_EQ(launcher.paths, QStringList{home + QStringLiteral("/hello.sh")});
    EXPECT_EQ(launcher.timeLimits, QList<std::chrono::milliseconds>{7s});
    EXPECT_EQ(reply.ok, false);
    EXPECT_EQ(reply.message, QStringLiteral("Backup: 終了コード 3"));
    EXPECT_EQ(reply.exitCode, 3);
    EXPECT_EQ(logLines(),
              QStringList{QStringLiteral("execute runScript hello.sh → NG: 終了コード 3")});
}

TEST_F(HubScripts, RunningAScriptRepliesWithItsResultUnderTheButtonsId) {
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    for (int run = 0; run < 2; ++run) {
        phone.send(withAction(HubMessageKind::execute, scriptButton(QStringLiteral("hello.sh"))));
        const HubMessage reply = expectMessage(phone, HubMessageKind::scriptResult);
        EXPECT_EQ(reply.actionId, QString::fromLatin1(upperCaseId));
        EXPECT_EQ(reply.ok, true);
        EXPECT_TRUE(reply.message->startsWith(QStringLiteral("Backup: 完了（")))
            << reply.message->toStdString();
        EXPECT_EQ(reply.exitCode, 0);
        EXPECT_EQ(reply.scriptOutput, QStringLiteral("hello"));
        EXPECT_EQ(reply.scheduled, false);
        EXPECT_TRUE(reply.duration);
    }
    EXPECT_EQ(logLines().size(), 2);
    EXPECT_TRUE(logLines().value(0).endsWith(QStringLiteral("execute runScript hello.sh → ok")))
        << logLines().value(0).toStdString();
}

TEST_F(HubScripts, ButtonWithoutScriptFailsWithTheLabelInFrontAndADashInTheLog) {
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    phone.send(withAction(HubMessageKind::execute, scriptButton(std::nullopt)));
    const HubMessage reply = expectMessage(phone, HubMessageKind::scriptResult);
    EXPECT_EQ(reply.ok, false);
    EXPECT_EQ(reply.message, QStringLiteral("Backup: スクリプトが設定されていません"));
    EXPECT_FALSE(reply.exitCode);
    EXPECT_TRUE(logLines().value(0).endsWith(
        QStringLiteral("execute runScript - → NG: スクリプトが設定されていません")))
        << logLines().value(0).toStdString();
}

TEST_F(HubScripts, SetScheduleRegistersReplacesAndClears) {
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    phone.send(withAction(HubMessageKind::setSchedule,
                          scriptButton(QStringLiteral("hello.sh"), QStringLiteral("daily@07:30"))));
    HubMessage reply = expectMessage(phone, HubMessageKind::result);
    EXPECT_EQ(reply.ok, true);
    EXPECT_EQ(reply.message, QStringLiteral("スケジュール登録: Backup (毎日 7:30)"));
    phone.send(
        withAction(HubMessageKind::setSchedule,
                   scriptButton(QStringLiteral("hello.sh"), QStringLiteral("weekly:2@09:00"))));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::result).message,
              QStringLiteral("スケジュール登録: Backup (毎週月曜 9:00)"));
    ASSERT_EQ(listener->scheduler()->entries().size(), 1);
    EXPECT_EQ(listener->scheduler()->entries()[0].id, QString::fromLatin1(upperCaseId));
    EXPECT_EQ(listener->scheduler()->entries()[0].schedule, QStringLiteral("weekly:2@09:00"));

    phone.send(withAction(HubMessageKind::setSchedule, scriptButton(QStringLiteral("hello.sh"))));
    reply = expectMessage(phone, HubMessageKind::result);
    EXPECT_EQ(reply.ok, true);
    EXPECT_FALSE(reply.message);
    EXPECT_TRUE(listener->scheduler()->entries().isEmpty());
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("setSchedule Backup → daily@07:30")));
    EXPECT_TRUE(log[2].endsWith(QStringLiteral("setSchedule Backup → 解除")));
}

TEST_F(HubScripts, SetScheduleRefusesOtherButtonsAndMalformedSchedules) {
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    DeckButton launcher = scriptButton(QStringLiteral("hello.sh"), QStringLiteral("daily@07:30"));
    launcher.type = HubActionType::launchApp;
    struct Case {
        std::optional<DeckButton> button;
        const char* message;
    };
    for (const Case& c : {
             Case{launcher, "スケジュールできるのはスクリプトのみです"},
             Case{std::nullopt, "スケジュールできるのはスクリプトのみです"},
             Case{scriptButton(QStringLiteral("hello.sh"), QStringLiteral("daily@25:00")),
                  "スケジュールを登録できません（形式エラー）"},
             Case{scriptButton(std::nullopt, QStringLiteral("daily@07:30")),
                  "スケジュールを登録できません（形式エラー）"},
         }) {
        phone.send(withAction(HubMessageKind::setSchedule, c.button));
        const HubMessage reply = expectMessage(phone, HubMessageKind::result);
        EXPECT_EQ(reply.ok, false);
        EXPECT_EQ(reply.message, QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(listener->scheduler()->entries().isEmpty());
}

TEST_F(HubScripts, ScheduledRunReachesEveryAuthorizedPhone) {
    PhoneConnection& first = authorizedPhone(QStringLiteral("A"));
    PhoneConnection& second = authorizedPhone(QStringLiteral("B"));
    PhoneConnection& stranger = connectPhone();
    const QDateTime now = QDateTime::currentDateTime();
    const QString schedule = QStringLiteral("daily@") + now.toString(QStringLiteral("HH:mm"));
    first.send(withAction(HubMessageKind::setSchedule,
                          scriptButton(QStringLiteral("hello.sh"), schedule)));
    expectMessage(first, HubMessageKind::result);

    listener->scheduler()->tick(now);
    for (PhoneConnection* phone : {&first, &second}) {
        const HubMessage pushed = expectMessage(*phone, HubMessageKind::scriptResult);
        EXPECT_EQ(pushed.scheduled, true);
        EXPECT_EQ(pushed.actionId, QString::fromLatin1(upperCaseId));
        EXPECT_TRUE(pushed.message->startsWith(QStringLiteral("⏰ Backup: 完了（")))
            << pushed.message->toStdString();
        EXPECT_EQ(pushed.scriptOutput, QStringLiteral("hello"));
    }
    EXPECT_EQ(stranger.receive(200ms).status, Status::timedOut);
}

TEST_F(HubScriptsLaunchedByHand, AScheduledRunGoesThroughTheLauncherToo) {
    launcher.answer.ok = true;
    launcher.answer.message = QStringLiteral("完了（0.0 秒）");
    PhoneConnection& phone = authorizedPhone(QStringLiteral("A"));
    const QDateTime now = QDateTime::currentDateTime();
    phone.send(
        withAction(HubMessageKind::setSchedule,
                   scriptButton(QStringLiteral("hello.sh"),
                                QStringLiteral("daily@") + now.toString(QStringLiteral("HH:mm")))));
    expectMessage(phone, HubMessageKind::result);
    listener->scheduler()->tick(now);
    const HubMessage pushed = expectMessage(phone, HubMessageKind::scriptResult);
    EXPECT_EQ(launcher.paths, QStringList{home + QStringLiteral("/hello.sh")});
    EXPECT_EQ(pushed.scheduled, true);
    EXPECT_EQ(pushed.message, QStringLiteral("⏰ Backup: 完了（0.0 秒）"));
}

}  // namespace
}  // namespace kova
