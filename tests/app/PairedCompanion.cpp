#include "PairedCompanion.h"

#include <QSettings>
#include <gtest/gtest.h>

#include "model/Json.h"

namespace kova {

bool PairedCompanion::start(const QProcessEnvironment& environment) {
    m_companion = std::make_unique<CompanionProcess>(environment);
    if (!m_companion->start({QStringLiteral("--pairing-window"), QStringLiteral("600")})) {
        ADD_FAILURE() << "the companion does not start";
        return false;
    }
    const auto status = m_companion->waitForStatus(
        [](const CompanionProcess::Status& s) { return s.port != 0 && s.code.size() == 6; });
    if (!status) {
        ADD_FAILURE() << m_companion->output().toStdString();
        return false;
    }
    m_port = status->port;
    const auto paired = phone({QStringLiteral("pair"), QStringLiteral("--code"), status->code});
    if (paired.exitCode != 0) {
        ADD_FAILURE() << "pairing failed: " << paired.err.toStdString();
        return false;
    }
    return true;
}

QProcessEnvironment withoutSecretService(const QTemporaryDir& home) {
    QProcessEnvironment environment = scratchEnvironment(home);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    return environment;
}

QList<ScheduledScript> storedSchedules(const QTemporaryDir& home) {
    QSettings settings(
        home.filePath(QStringLiteral(".config/KOVAHubCompanion/KOVAHubCompanion.conf")),
        QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    const QByteArray stored = settings.value(QStringLiteral("hub.scheduledScripts")).toByteArray();
    try {
        return stored.isEmpty() ? QList<ScheduledScript>{} : ScheduledScript::decodeList(stored);
    } catch (const JsonError& error) {
        ADD_FAILURE() << "unreadable schedules: " << error.what();
        return {};
    }
}

}  // namespace kova
