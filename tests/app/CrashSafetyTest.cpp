// The stored schedules survive a kill -9 of the companion in the middle of a burst of
// "setSchedule" requests: after each kill the settings file reads, and its list of scheduled
// scripts is whole (some prefix of the burst), never unreadable.
#include <random>

#include <QSettings>
#include <QUuid>
#include <gtest/gtest.h>

#include "CompanionProcess.h"
#include "client/PhoneClient.h"
#include "client/PhoneConnection.h"
#include "client/PhoneIdentityStore.h"
#include "model/Json.h"
#include "scripts/ScheduledScript.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

constexpr int burstSize = 120;
constexpr int kills = 10;

QStringList at(quint16 port, QStringList command) {
    return QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--port"), QString::number(port)} +
           command;
}

HubMessage schedule(int index, const QString& home) {
    DeckButton button;
    button.id = QUuid::createUuid();
    button.type = HubActionType::runScript;
    button.label = QStringLiteral("Script %1").arg(index, 3, 10, QLatin1Char('0'));
    button.symbol = QStringLiteral("terminal");
    button.scriptPath = home + QStringLiteral("/backup.sh");
    button.schedule = QStringLiteral("daily@07:30");
    HubMessage message = HubMessage::make(HubMessageKind::setSchedule);
    message.action = button;
    return message;
}

class ScheduleCrash : public ::testing::Test {
  protected:
    QTemporaryDir home;

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = scratchEnvironment(home);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
        return environment;
    }

    QString settingsPath() const {
        return home.filePath(QStringLiteral(".config/KOVAHubCompanion/KOVAHubCompanion.conf"));
    }

    // The scheduled scripts as stored; fails the test when the file or the list is unreadable.
    QList<ScheduledScript> storedSchedules() const {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        EXPECT_EQ(settings.status(), QSettings::NoError);
        const QByteArray stored =
            settings.value(QStringLiteral("hub.scheduledScripts")).toByteArray();
        if (stored.isEmpty()) {
            return {};
        }
        try {
            return ScheduledScript::decodeList(stored);
        } catch (const JsonError& error) {
            ADD_FAILURE() << "unreadable list: " << error.what();
            return {};
        }
    }

    // Sends the whole burst at once, then kills the companion after `replies` answers.
    void burstAndKill(CompanionProcess& companion, quint16 port, int replies) {
        PhoneConnection connection;
        ASSERT_TRUE(connection.connectTo(QStringLiteral("127.0.0.1"), port, 5s));
        PhoneClient client(connection);
        const auto loaded =
            PhoneIdentityStore(home.filePath(QStringLiteral(".config/kovahub-phone/identity.json")))
                .load();
        ASSERT_EQ(loaded.status, PhoneIdentityStore::Loaded::Status::found);
        ASSERT_TRUE(client.authenticate(loaded.identity, 5s).ok());
        for (int i = 0; i < burstSize; ++i) {
            connection.send(schedule(i, home.path()));
        }
        for (int i = 0; i < replies; ++i) {
            const auto received = connection.receive(5s);
            ASSERT_TRUE(received.message) << "reply " << i;
            ASSERT_EQ(received.message->ok, true);
        }
        ASSERT_TRUE(companion.kill());
    }
};

TEST_F(ScheduleCrash, StoredSchedulesStayReadableAcrossKills) {
    std::mt19937 random(20261218);
    qsizetype previous = 0;
    for (int round = 0; round < kills; ++round) {
        CompanionProcess companion(environment());
        ASSERT_TRUE(companion.start({QStringLiteral("--pairing-window"), QStringLiteral("600")}));
        const auto status = companion.waitForStatus(
            [](const auto& s) { return s.port != 0 && s.code.size() == 6; });
        ASSERT_TRUE(status) << companion.output().toStdString();
        if (round == 0) {
            const auto paired = companion.runPhone(
                at(status->port, {QStringLiteral("pair"), QStringLiteral("--code"), status->code}));
            ASSERT_EQ(paired.exitCode, 0) << paired.err.toStdString();
        }
        const int replies = std::uniform_int_distribution<int>(1, burstSize)(random);
        burstAndKill(companion, status->port, replies);

        // Every answered request was stored before its reply; what follows it may be lost.
        const QList<ScheduledScript> stored = storedSchedules();
        EXPECT_GE(stored.size(), previous + replies) << "round " << round;
        EXPECT_LE(stored.size(), previous + burstSize) << "round " << round;
        previous = stored.size();
    }
}

}  // namespace
}  // namespace kova
