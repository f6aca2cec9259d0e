#include "editor/ButtonSummary.h"

#include "model/HubActionTraits.h"
#include "model/UserText.h"
#include "scripts/ScheduleRule.h"

namespace kova {

namespace {

QString orEmpty(const std::optional<QString>& field) {
    return field.value_or(QString());
}

// The schedule's name follows the path in full-width parentheses when the schedule is a rule
// the scheduler accepts; a schedule it would ignore is not shown either.
QString withSchedule(const QString& path, const std::optional<QString>& schedule) {
    const std::optional<ScheduleRule> rule =
        schedule ? ScheduleRule::parse(*schedule) : std::nullopt;
    return rule ? userText("%1（%2）", path, rule->displayName()) : path;
}

}  // namespace

QString buttonSummary(const DeckButton& button) {
    if (isDisplayType(button.type)) {
        return displayName(button.type);
    }
    if (button.type == HubActionType::typeText) {
        return userText("テキスト送信");  // the text itself comes with each press
    }
    const ButtonParameter field = parameterOf(button.type);
    const QString parameter = field != nullptr ? orEmpty(button.*field) : QString();
    return button.type == HubActionType::runScript ? withSchedule(parameter, button.schedule)
                                                   : parameter;
}

}  // namespace kova
