// kovahub-phone settings send against the built companion, headless in a scratch home: the
// schedules of the document's script buttons end up in the companion's stored list.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include "PairedCompanion.h"
#include "model/Json.h"
#include "model/ProfileDocument.h"
#include "protocol/AppearanceSettings.h"
#include "scripts/ScheduledScript.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

constexpr int exitOk = 0;

const QString scheduledId = QStringLiteral("5A3F6E90-0F8E-4C64-9D7B-2C4A51E7B1D3");

// One deck: a scheduled script button, an unscheduled one and a keystroke.
ProfileDocument deckWithScripts(const QString& scriptPath) {
    DeckButton scheduled;
    scheduled.id = QUuid(scheduledId);
    scheduled.type = HubActionType::runScript;
    scheduled.label = QStringLiteral("夜間バックアップ");
    scheduled.symbol = QStringLiteral("terminal");
    scheduled.scriptPath = scriptPath;
    scheduled.schedule = QStringLiteral("weekdays@18:00");
    DeckButton unscheduled = scheduled;
    unscheduled.id = QUuid::createUuid();
    unscheduled.label = QStringLiteral("今すぐ");
    unscheduled.schedule = std::nullopt;
    DeckButton copy;
    copy.id = QUuid::createUuid();
    copy.type = HubActionType::keystroke;
    copy.label = QStringLiteral("コピー");
    copy.symbol = QStringLiteral("doc.on.doc");
    copy.keys = QStringLiteral("cmd+c");
    ProfileDocument document;
    document.version = 1;
    document.profiles.append(DeckProfile{
        QUuid::createUuid(),
        QStringLiteral("作業"),
        {DeckPage{QUuid::createUuid(), QStringLiteral("1"), {copy, scheduled, unscheduled}}},
        std::nullopt,
        std::nullopt});
    return document;
}

class PhoneSettingsEndToEnd : public ::testing::Test {
  protected:
    QTemporaryDir home;
    PairedCompanion companion;

    void SetUp() override {
        QProcessEnvironment environment = withoutSecretService(home);
        ASSERT_TRUE(companion.start(environment));
    }

    // The settings file that `settings send` reads.
    QString writeSettings(const QByteArray& text) const {
        const QString path = home.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(text) == text.size());
        return path;
    }
};

TEST_F(PhoneSettingsEndToEnd, SendMakesTheDocumentsScheduledScriptsTheCompanions) {
    const QString script = home.filePath(QStringLiteral("bin/backup.sh"));
    ProfileDocument document = deckWithScripts(script);
    const AppearanceSettings appearance{QStringLiteral("cream"),
                                        QStringLiteral("washi"),
                                        QStringLiteral("glass"),
                                        QStringLiteral("large"),
                                        true,
                                        false};
    Json both = Json::object();
    both["profileDoc"] = document.toJson();
    both["appearance"] = appearance.toJson();
    const auto sent = companion.phone(
        {QStringLiteral("settings"), QStringLiteral("send"), writeSettings(dumpJson(both))});
    ASSERT_EQ(sent.exitCode, exitOk) << sent.err.toStdString();
    EXPECT_EQ(sent.out,
              QStringLiteral("sent 1 profile(s) and the appearance to 127.0.0.1 port %1\n")
                  .arg(companion.port()));
    EXPECT_EQ(storedSchedules(home),
              (QList<ScheduledScript>{{scheduledId, QStringLiteral("夜間バックアップ"), script,
                                       QStringLiteral("weekdays@18:00")}}));

    // The editor's export form, with the schedule switched off: the list follows the document.
    document.profiles[0].pages[0].buttons[1].schedule = std::nullopt;
    const auto cleared = companion.phone({QStringLiteral("settings"), QStringLiteral("send"),
                                          writeSettings(document.toExportText())});
    ASSERT_EQ(cleared.exitCode, exitOk) << cleared.err.toStdString();
    EXPECT_EQ(storedSchedules(home), QList<ScheduledScript>());
}

}  // namespace
}  // namespace kova
