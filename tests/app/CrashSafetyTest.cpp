// What the companion stores survives a kill -9 at any moment: in the middle of a burst of
// "setSchedule" requests, of pairings, of forgetting every pairing, and of scheduled-run
// history writes. After each kill the settings file and the token file read, and each table is
// whole: the one before the interrupted change or the one after, never unreadable or empty by
// accident.
#include <random>

#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include "PairedCompanion.h"
#include "client/PhoneClient.h"
#include "client/PhoneConnection.h"
#include "client/PhoneIdentityStore.h"
#include "hub/PairedDevices.h"
#include "model/Json.h"
#include "platform/linux/FileCredentialStore.h"
#include "scripts/HistoryEntry.h"
#include "scripts/ScheduledScript.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

constexpr int scheduleBurst = 120;

bool ready(const CompanionProcess::Status& status) {
    return status.port != 0 && status.code.size() == 6;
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

class CrashSafety : public ::testing::Test {
  protected:
    QTemporaryDir home;
    std::mt19937 random{20261218};

    // No Secret Service: the tokens go to the 0600 file, which this test reads.
    QProcessEnvironment environment() const { return withoutSecretService(home); }

    QString settingsPath() const {
        return home.filePath(QStringLiteral(".config/KOVAHubCompanion/KOVAHubCompanion.conf"));
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::unique_ptr<CompanionProcess> startCompanion() {
        auto companion = std::make_unique<CompanionProcess>(environment());
        EXPECT_TRUE(companion->start({QStringLiteral("--pairing-window"), QStringLiteral("600")}));
        return companion;
    }

    // The paired phones as stored: the token table must read, and every name belongs to a
    // phone with a token.
    qsizetype storedPairings() const {
        FileCredentialStore tokens(home.filePath(QStringLiteral(".local/share/KOVAHubCompanion")));
        QSettings settings(settingsPath(), QSettings::IniFormat);
        EXPECT_EQ(settings.status(), QSettings::NoError);
        const PairedDevices paired(tokens, settings);
        const auto table = paired.readTokens();
        EXPECT_TRUE(table) << "unreadable token table";
        for (const QString& deviceID : paired.readNames().keys()) {
            EXPECT_TRUE(table && table->contains(deviceID)) << deviceID.toStdString();
        }
        return table ? table->size() : -1;
    }

    // Pairs a phone of its own (its identity in its own folder) with the code shown now.
    QProcess* startPairing(const CompanionProcess& companion,
                           const CompanionProcess::Status& status, int phone) {
        auto* process = new QProcess;
        QProcessEnvironment phoneEnvironment = companion.environment();
        phoneEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                                home.filePath(QStringLiteral("phone-%1").arg(phone)));
        process->setProcessEnvironment(phoneEnvironment);
        process->start(QStringLiteral(KOVA_PHONE_PATH),
                       addressed(status.port, {QStringLiteral("pair"), QStringLiteral("--code"),
                                               status.code, QStringLiteral("--name"),
                                               QStringLiteral("phone %1").arg(phone)}));
        return process;
    }

    // Pairs `count` phones one after the other, each with the code shown after the previous one.
    void pairPhones(CompanionProcess& companion, int count, int& nextPhone) {
        for (int i = 0; i < count; ++i) {
            const auto status = companion.waitForStatus(ready);
            ASSERT_TRUE(status);
            std::unique_ptr<QProcess> pairing(startPairing(companion, *status, nextPhone++));
            ASSERT_TRUE(pairing->waitForFinished(10000));
            ASSERT_EQ(pairing->exitCode(), 0) << pairing->readAllStandardError().toStdString();
            ASSERT_TRUE(companion.waitForStatus(
                [&](const auto& s) { return ready(s) && s.code != status->code; }));
        }
    }
};

TEST_F(CrashSafety, SchedulesStayReadableWhenKilledInABurstOfRequests) {
    qsizetype previous = 0;
    for (int round = 0; round < 20; ++round) {
        auto companion = startCompanion();
        const auto status = companion->waitForStatus(ready);
        ASSERT_TRUE(status) << companion->output().toStdString();
        if (round == 0) {
            const auto paired = companion->runPhone(addressed(
                status->port, {QStringLiteral("pair"), QStringLiteral("--code"), status->code}));
            ASSERT_EQ(paired.exitCode, 0) << paired.err.toStdString();
        }
        PhoneConnection connection;
        ASSERT_TRUE(connection.connectTo(QStringLiteral("127.0.0.1"), status->port, 5s));
        const auto identity =
            PhoneIdentityStore(home.filePath(QStringLiteral(".config/kovahub-phone/identity.json")))
                .load();
        ASSERT_TRUE(PhoneClient(connection).authenticate(identity.identity, 5s).ok());
        for (int i = 0; i < scheduleBurst; ++i) {
            connection.send(schedule(i, home.path()));
        }
        const int replies = between(1, scheduleBurst);
        for (int i = 0; i < replies; ++i) {
            const auto received = connection.receive(5s);
            ASSERT_TRUE(received.message) << "reply " << i;
            ASSERT_EQ(received.message->ok, true);
        }
        ASSERT_TRUE(companion->kill());

        // Every answered request was stored before its reply; what follows it may be lost.
        const qsizetype stored = storedSchedules(home).size();
        EXPECT_GE(stored, previous + replies) << "round " << round;
        EXPECT_LE(stored, previous + scheduleBurst) << "round " << round;
        previous = stored;
    }
}

TEST_F(CrashSafety, PairingsStayReadableWhenKilledWhilePhonesPairOrAreForgotten) {
    int nextPhone = 0;
    qsizetype previous = 0;
    for (int round = 0; round < 20; ++round) {
        auto companion = startCompanion();
        ASSERT_TRUE(companion->waitForStatus(ready)) << companion->output().toStdString();
        const int confirmed = between(0, 2);
        pairPhones(*companion, confirmed, nextPhone);
        const bool forgetting = round % 3 == 2;
        std::unique_ptr<QProcess> pairing;
        if (forgetting) {
            companion->write("forget\ny\n");
        } else {
            pairing.reset(startPairing(*companion, *companion->waitForStatus(ready), nextPhone++));
        }
        QThread::msleep(static_cast<unsigned long>(between(0, 60)));
        ASSERT_TRUE(companion->kill());
        if (pairing) {
            pairing->waitForFinished(10000);
        }

        const qsizetype stored = storedPairings();
        if (forgetting) {
            EXPECT_TRUE(stored == 0 || stored == previous + confirmed) << "round " << round;
        } else {
            EXPECT_GE(stored, previous + confirmed) << "round " << round;
            EXPECT_LE(stored, previous + confirmed + 1) << "round " << round;
        }
        previous = stored;
    }
}

TEST_F(CrashSafety, HistoryStaysReadableWhenKilledWhileRunsAreRecorded) {
    const QString settingsFile = home.filePath(QStringLiteral("writer.conf"));
    for (int round = 0; round < 50; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(KOVA_HISTORY_WRITER_PATH), {settingsFile});
        if (!writer.waitForReadyRead(10000)) {
            QFile lock(settingsFile + QStringLiteral(".lock"));
            lock.open(QIODevice::ReadOnly);
            FAIL() << "round " << round << ": " << writer.readAllStandardError().toStdString()
                   << " lock: " << lock.readAll().toHex().toStdString() << " age "
                   << QFileInfo(lock).lastModified().msecsTo(QDateTime::currentDateTime());
        }
        QThread::msleep(static_cast<unsigned long>(between(0, 40)));
        writer.kill();
        writer.waitForFinished();

        QSettings settings(settingsFile, QSettings::IniFormat);
        ASSERT_EQ(settings.status(), QSettings::NoError) << "round " << round;
        try {
            const auto history = HistoryEntry::decodeList(
                settings.value(QStringLiteral("hub.scriptHistory")).toByteArray());
            EXPECT_GE(history.size(), 1) << "round " << round;
            EXPECT_LE(history.size(), 20) << "round " << round;
            EXPECT_FALSE(ScheduledScript::decodeList(
                             settings.value(QStringLiteral("hub.scheduledScripts")).toByteArray())
                             .isEmpty());
        } catch (const JsonError& error) {
            ADD_FAILURE() << "round " << round << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace kova
