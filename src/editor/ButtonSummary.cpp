#include "editor/ButtonSummary.h"

#include <QCoreApplication>

#include "scripts/ScheduleRule.h"

namespace kova {

namespace {

QString orEmpty(const std::optional<QString>& field) {
    return field.value_or(QString());
}

// The path, then the schedule's name in full-width parentheses when the schedule is a rule
// the scheduler accepts; a schedule it would ignore is not shown either.
QString scriptSummary(const DeckButton& button) {
    QString summary = orEmpty(button.scriptPath);
    if (button.schedule) {
        if (const std::optional<ScheduleRule> rule = ScheduleRule::parse(*button.schedule)) {
            summary += QString::fromUtf8("（") + rule->displayName() + QString::fromUtf8("）");
        }
    }
    return summary;
}

}  // namespace

QString buttonSummary(const DeckButton& button) {
    switch (button.type) {
        case HubActionType::launchApp:
            return orEmpty(button.bundleId);
        case HubActionType::keystroke:
            return orEmpty(button.keys);
        case HubActionType::runShortcut:
        case HubActionType::runIOSShortcut:
            return orEmpty(button.shortcutName);
        case HubActionType::runScript:
            return scriptSummary(button);
        case HubActionType::typeText:
            return QCoreApplication::translate("kova", "テキスト送信");
        case HubActionType::openURL:
            return orEmpty(button.url);
        case HubActionType::openMobileApp:
            return orEmpty(button.scheme);
        case HubActionType::clockDigital:
        case HubActionType::clockAnalog:
        case HubActionType::dateToday:
        case HubActionType::clockPanel:
            return displayName(button.type);
    }
    return {};
}

}  // namespace kova
