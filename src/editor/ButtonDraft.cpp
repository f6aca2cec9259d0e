#include "editor/ButtonDraft.h"

#include <QFileInfo>

#include "model/SpaceTrimming.h"

namespace kova {

namespace {

using namespace Qt::StringLiterals;

const QString defaultSymbol = u"square.grid.3x3"_s;

// Present only while `type` is one of the types the parameter belongs to.
std::optional<QString> only(bool belongs, const QString& text) {
    return belongs ? std::optional(text) : std::nullopt;
}

// The name without its last extension; a leading dot (".profile") starts no extension.
QString nameWithoutExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace

bool isDisplayType(HubActionType type) {
    switch (type) {
        case HubActionType::clockDigital:
        case HubActionType::clockAnalog:
        case HubActionType::dateToday:
        case HubActionType::clockPanel:
            return true;
        default:
            return false;
    }
}

ScheduleRule ScheduleDraft::rule() const {
    if (frequency == u"weekdays"_s) {
        return ScheduleRule::weekdays(hour, minute);
    }
    if (frequency == u"weekly"_s) {
        return ScheduleRule::weekly(weekday, hour, minute);
    }
    return ScheduleRule::daily(hour, minute);
}

ScheduleDraft ScheduleDraft::of(const std::optional<QString>& schedule) {
    ScheduleDraft draft;
    const std::optional<ScheduleRule> rule =
        schedule ? ScheduleRule::parse(*schedule) : std::nullopt;
    if (!rule) {
        return draft;
    }
    draft.enabled = true;
    switch (rule->kind) {
        case ScheduleRule::Kind::daily:
            draft.frequency = u"daily"_s;
            break;
        case ScheduleRule::Kind::weekdays:
            draft.frequency = u"weekdays"_s;
            break;
        case ScheduleRule::Kind::weekly:
            draft.frequency = u"weekly"_s;
            draft.weekday = rule->weekday;
            break;
    }
    draft.hour = rule->hour;
    draft.minute = rule->minute;
    return draft;
}

ButtonDraft ButtonDraft::of(const DeckButton& button) {
    ButtonDraft draft;
    draft.type = button.type;
    draft.label = button.label;
    draft.symbol = button.symbol;
    draft.bundleId = button.bundleId.value_or(QString());
    draft.keys = button.keys.value_or(QString());
    draft.shortcutName = button.shortcutName.value_or(QString());
    draft.url = button.url.value_or(QString());
    draft.scheme = button.scheme.value_or(QString());
    draft.scriptPath = button.scriptPath.value_or(QString());
    draft.schedule = ScheduleDraft::of(button.schedule);
    return draft;
}

bool ButtonDraft::isValid() const {
    if (isDisplayType(type)) {
        return true;
    }
    if (trimmedSpaces(label).isEmpty()) {
        return false;
    }
    switch (type) {
        case HubActionType::launchApp:
            return !bundleId.isEmpty();
        case HubActionType::keystroke:
            return !keys.isEmpty();
        case HubActionType::runShortcut:
        case HubActionType::runIOSShortcut:
            return !shortcutName.isEmpty();
        case HubActionType::runScript:
            return !trimmedSpaces(scriptPath).isEmpty();
        case HubActionType::openURL:
            return !url.isEmpty();
        case HubActionType::openMobileApp:
            return !scheme.isEmpty();
        default:
            return true;
    }
}

std::optional<QString> ButtonDraft::scheduleString() const {
    if (type != HubActionType::runScript || !schedule.enabled) {
        return std::nullopt;
    }
    return schedule.rule().stringValue();
}

DeckButton ButtonDraft::appliedTo(DeckButton button) const {
    using T = HubActionType;
    button.type = type;
    button.label = trimmedSpaces(label);
    button.symbol = trimmedSpaces(symbol).isEmpty() ? defaultSymbol : symbol;
    button.bundleId = only(type == T::launchApp, bundleId);
    button.keys = only(type == T::keystroke, keys);
    button.shortcutName = only(type == T::runShortcut || type == T::runIOSShortcut, shortcutName);
    button.url = only(type == T::openURL, url);
    button.scheme = only(type == T::openMobileApp, scheme);
    button.scriptPath = only(type == T::runScript, trimmedSpaces(scriptPath));
    button.schedule = scheduleString();
    return button;
}

void ButtonDraft::takeScript(const QString& path) {
    scriptPath = path;
    if (trimmedSpaces(label).isEmpty()) {
        label = nameWithoutExtension(path);
        symbol = u"terminal"_s;
    }
}

}  // namespace kova
