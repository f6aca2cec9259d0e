#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "model/DeckButton.h"
#include "model/Json.h"
#include "model/ProfileDocument.h"
#include "protocol/AppInfo.h"
#include "protocol/AppearanceSettings.h"
#include "protocol/FileEntry.h"
#include "protocol/HubMessageKind.h"

namespace kova {

// The one message record on the wire, for every kind in both directions. A kind uses only
// its own fields; every other field is absent and is not written.
struct HubMessage {
    // Sent in every outgoing message; the value a phone sends is never checked.
    static constexpr qint64 protocolVersion = 2;

    HubMessageKind kind = HubMessageKind::ping;
    qint64 version = protocolVersion;
    std::optional<QString> deviceID;
    std::optional<QString> deviceName;
    std::optional<QByteArray> nonce;
    std::optional<QByteArray> hmac;
    std::optional<QString> code;
    std::optional<QByteArray> token;
    std::optional<DeckButton> action;
    std::optional<bool> ok;
    std::optional<QString> message;
    std::optional<QList<AppInfo>> apps;
    std::optional<QString> bundleId;
    std::optional<QByteArray> iconPNG;
    std::optional<QString> path;
    std::optional<QList<FileEntry>> entries;
    std::optional<QByteArray> fileData;
    std::optional<qint64> offset;
    std::optional<qint64> totalSize;
    std::optional<bool> isLast;
    std::optional<QString> actionId;
    std::optional<qint64> exitCode;
    std::optional<double> duration;
    std::optional<QString> scriptOutput;
    std::optional<bool> scheduled;
    std::optional<QString> text;
    std::optional<ProfileDocument> profileDoc;
    std::optional<AppearanceSettings> appearance;

    // A message of `kind` with the current version and no other field.
    static HubMessage make(HubMessageKind kind);

    static HubMessage challenge(const QByteArray& nonce);
    static HubMessage error(const QString& message);
    static HubMessage paired(const QByteArray& token);
    static HubMessage result(bool ok, const std::optional<QString>& message = std::nullopt);
    static HubMessage appList(const QList<AppInfo>& apps);
    static HubMessage icon(const QString& bundleId, const std::optional<QByteArray>& png);
    static HubMessage fileList(const QString& path, const QList<FileEntry>& entries);
    static HubMessage updateProfiles(const ProfileDocument& document);
    static HubMessage updateAppearance(const AppearanceSettings& appearance);

    Json toJson() const;
    // Strict: an unknown or wrongly cased kind, a missing or non-integer version, or any
    // field of the wrong type (Base64 included) throws JsonError.
    static HubMessage fromJson(const Json& value);

    // Compact JSON text; throws JsonError when a duration is not finite.
    QByteArray toJsonText() const;
    // The same text appended to `out`, with room for `reserveAfter` more bytes, so a frame
    // can be built in one buffer.
    void appendJsonText(QByteArray& out, qsizetype reserveAfter = 0) const;
    static HubMessage fromJsonText(QByteArrayView text);

  private:
    struct BytesField;
    std::array<BytesField, 5> bytesFields() const;
    Json jsonWithoutBytes() const;
};

}  // namespace kova
