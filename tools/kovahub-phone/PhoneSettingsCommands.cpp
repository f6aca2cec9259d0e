// The settings commands of kovahub-phone: send the deck settings from a file, or serve them
// to the companion's editor and take its changes back.
#include <QJsonObject>

#include "PhoneCommands.h"
#include "PhoneSettingsFile.h"
#include "protocol/HubCodec.h"
#include "protocol/HubCrypto.h"

namespace kova {

namespace {

// The companion drops a connection whose frame announces more than its limit, so a larger
// document is refused here instead.
std::optional<QString> tooLarge(const HubMessage& message, const QString& path) {
    const qsizetype sealed =
        message.toJsonText().size() + HubCrypto::nonceSize + HubCrypto::tagSize;
    if (sealed <= HubCodec::maxPayloadLength) {
        return std::nullopt;
    }
    return QStringLiteral(
               "%1 is too large to send: %2 bytes as a message, the companion takes "
               "at most %3")
        .arg(path)
        .arg(sealed)
        .arg(HubCodec::maxPayloadLength);
}

QString sentText(const HubMessage& message) {
    const QString profiles =
        message.profileDoc
            ? QStringLiteral("%1 profile(s)").arg(message.profileDoc->profiles.size())
            : QString();
    if (!message.appearance) {
        return profiles;
    }
    return profiles.isEmpty() ? QStringLiteral("the appearance")
                              : profiles + QStringLiteral(" and the appearance");
}

}  // namespace

std::optional<HubMessage> PhoneCommands::settingsDocFromFile(QString& problem) const {
    const auto file = PhoneSettingsFile::read(m_line.settingsFile, problem);
    if (!file) {
        return std::nullopt;
    }
    HubMessage message = file->settingsDoc();
    if (const auto large = tooLarge(message, m_line.settingsFile)) {
        problem = *large;
        return std::nullopt;
    }
    return message;
}

ExitCode PhoneCommands::settings() {
    return m_line.settingsAction == u"send" ? sendSettings() : serveSettings();
}

ExitCode PhoneCommands::sendSettings() {
    QString problem;
    const auto message = settingsDocFromFile(problem);
    if (!message) {
        return m_output.fail(exitLocalFailure, problem);
    }
    return withSession([&](PhoneClient& client, const QString& host, quint16 port) {
        if (!client.connection().send(*message)) {
            return m_output.fail(exitLocalFailure, QStringLiteral("cannot encode the settings"));
        }
        // The companion answers nothing; handling one message after the other, it answers
        // the ping only once the settings arrived.
        if (const auto pong = client.ping(m_line.timeout); !pong.ok()) {
            return report(pong);
        }
        if (m_output.isJson()) {
            QJsonObject json{{QStringLiteral("host"), host},
                             {QStringLiteral("port"), port},
                             {QStringLiteral("profileDoc"), message->profileDoc.has_value()}};
            if (message->profileDoc) {
                json.insert(QStringLiteral("profiles"), message->profileDoc->profiles.size());
            }
            json.insert(QStringLiteral("appearance"), message->appearance.has_value());
            m_output.json(json);
        } else {
            m_output.text(
                QStringLiteral("sent %1 to %2 port %3").arg(sentText(*message), host).arg(port));
        }
        return exitOk;
    });
}

ExitCode PhoneCommands::serveSettings() {
    // A file that cannot be served is found before connecting; later edits are read as the
    // companion asks.
    if (QString problem; !settingsDocFromFile(problem)) {
        return m_output.fail(exitLocalFailure, problem);
    }
    return withSession([this](PhoneClient& client, const QString&, quint16) {
        return receiveUntilEnd(client, [this, &client](const HubMessage& message) {
            switch (message.kind) {
                case HubMessageKind::requestSettings:
                    return answerSettingsRequest(client.connection());
                case HubMessageKind::updateProfiles:
                case HubMessageKind::updateAppearance:
                    return takeSettingsUpdate(message);
                default:
                    return;
            }
        });
    });
}

void PhoneCommands::answerSettingsRequest(PhoneConnection& connection) {
    QString problem;
    const auto answer = settingsDocFromFile(problem);
    if (!answer) {
        // Serving goes on: the file may be half-way through an edit.
        m_output.fail(exitLocalFailure,
                      QStringLiteral("\"requestSettings\" not answered: ") + problem);
        return;
    }
    if (!connection.send(*answer)) {
        m_output.fail(exitLocalFailure,
                      QStringLiteral("\"requestSettings\" not answered: cannot encode the "
                                     "settings"));
    }
}

void PhoneCommands::takeSettingsUpdate(const HubMessage& update) {
    // Written before the line is printed, so whoever reads the line finds the file saved.
    if (m_line.writeSettings) {
        QString problem;
        auto file = PhoneSettingsFile::read(m_line.settingsFile, problem);
        if (file) {
            file->merge(update);
        }
        if (!file || !file->write(m_line.settingsFile, problem)) {
            m_output.fail(
                exitLocalFailure,
                QStringLiteral("\"%1\" not written: %2").arg(rawValue(update.kind), problem));
        }
    }
    printMessage(update);
}

}  // namespace kova
