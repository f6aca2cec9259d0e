#include "WatchLines.h"

namespace kova::WatchLines {

namespace {

const QString indent = QStringLiteral("    ");

QString onOff(bool value) {
    return value ? QStringLiteral("on") : QStringLiteral("off");
}

QStringList scriptResultLines(const HubMessage& message) {
    QString first = QStringLiteral("scriptResult ") + message.message.value_or(QString());
    if (message.exitCode) {
        first += QStringLiteral(" [exit %1]").arg(*message.exitCode);
    }
    QStringList lines{first};
    const QString output = message.scriptOutput.value_or(QString());
    if (!output.isEmpty()) {
        for (const QString& line : output.split(u'\n')) {
            lines.append(indent + line);
        }
    }
    return lines;
}

QString profilesLine(const HubMessage& message) {
    if (!message.profileDoc) {
        return QStringLiteral("updateProfiles");
    }
    QStringList names;
    for (const DeckProfile& profile : message.profileDoc->profiles) {
        names.append(profile.name);
    }
    return QStringLiteral("updateProfiles %1 profile(s): %2")
        .arg(names.size())
        .arg(names.join(QStringLiteral(", ")));
}

QString appearanceLine(const HubMessage& message) {
    if (!message.appearance) {
        return QStringLiteral("updateAppearance");
    }
    const AppearanceSettings& a = *message.appearance;
    return QStringLiteral(
               "updateAppearance theme %1, wallpaper %2, surface %3, size %4, "
               "labels %5, keep awake %6")
        .arg(a.themeRaw, a.wallpaperRaw, a.surfaceRaw, a.buttonSizeRaw, onOff(a.showLabels),
             onOff(a.keepAwake));
}

}  // namespace

QStringList of(const HubMessage& message) {
    const QString kind = rawValue(message.kind);
    switch (message.kind) {
        case HubMessageKind::scriptResult:
            return scriptResultLines(message);
        case HubMessageKind::updateProfiles:
            return {profilesLine(message)};
        case HubMessageKind::updateAppearance:
            return {appearanceLine(message)};
        case HubMessageKind::frontApp:
            return {kind + u' ' + message.bundleId.value_or(QString())};
        case HubMessageKind::result:
            return {
                kind +
                (message.ok.value_or(false) ? QStringLiteral(" ok") : QStringLiteral(" failed")) +
                (message.message ? QStringLiteral(": ") + *message.message : QString())};
        default:
            return {message.message ? kind + u' ' + *message.message : kind};
    }
}

}  // namespace kova::WatchLines
