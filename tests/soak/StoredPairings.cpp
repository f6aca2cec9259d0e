#include "StoredPairings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace kova {

namespace {

// credentials.json holds {"item": "Base64 of the value"}; the token table is a JSON object.
int countTokens(const QByteArray& file) {
    const QJsonObject items = QJsonDocument::fromJson(file).object();
    const QByteArray table = QByteArray::fromBase64(
        items.value(QStringLiteral("hub.pairedTokens")).toString().toLatin1());
    return static_cast<int>(QJsonDocument::fromJson(table).object().size());
}

}  // namespace

QString StoredPairings::tokenFilePath(const QString& home) {
    return home + QStringLiteral("/.local/share/KOVAHubCompanion/credentials.json");
}

StoredPairings StoredPairings::read(const QString& home) {
    StoredPairings stored;
    const QSettings settings(
        home + QStringLiteral("/.config/KOVAHubCompanion/KOVAHubCompanion.conf"),
        QSettings::IniFormat);
    stored.names = settings.value(QStringLiteral("hub.pairedNames")).toMap();
    QFile file(tokenFilePath(home));
    if (file.open(QIODevice::ReadOnly)) {
        stored.tokenFile = file.readAll();
    }
    stored.tokens = countTokens(stored.tokenFile);
    return stored;
}

}  // namespace kova
