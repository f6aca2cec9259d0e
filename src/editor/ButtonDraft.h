#pragma once

#include <optional>

#include <QString>

#include "model/DeckButton.h"
#include "model/HubActionTraits.h"
#include "scripts/ScheduleRule.h"

namespace kova {

// The schedule as the sheet edits it: a switch, a frequency ("daily", "weekdays" or "weekly"),
// a weekday for "weekly" (1 Sunday … 7 Saturday), an hour and a minute.
struct ScheduleDraft {
    bool enabled = false;
    QString frequency = QStringLiteral("daily");
    int weekday = 2;
    int hour = 9;
    int minute = 0;

    // The rule these fields describe; any frequency other than "weekdays" and "weekly" is daily.
    ScheduleRule rule() const;
    // The fields for a stored `schedule`; the initial ones (switch off) when it does not parse.
    static ScheduleDraft of(const std::optional<QString>& schedule);
};

// The working fields of the button sheet, one per control. Each parameter text is kept
// separately, so switching the type back and forth loses nothing.
struct ButtonDraft {
    HubActionType type = HubActionType::keystroke;
    QString label;
    QString symbol = QStringLiteral("square.grid.3x3");
    QString bundleId;
    QString keys;
    QString shortcutName;
    QString url;
    QString scheme;
    QString scriptPath;
    ScheduleDraft schedule;

    // The fields showing `button`; absent parameters become empty texts.
    static ButtonDraft of(const DeckButton& button);

    // Whether "保存" may be pressed: a label that is not blank (display types need none) and the
    // one parameter the type needs.
    bool isValid() const;
    // What goes into `schedule`: the rule's text for a script with the switch on, else nothing.
    std::optional<QString> scheduleString() const;
    // `button` with these fields written over it: each parameter only for its type, absent for
    // every other; the id and the phone's display options stay.
    DeckButton appliedTo(DeckButton button) const;
    // A chosen script file: its path, and, while the label is blank, a label and symbol made
    // from it.
    void takeScript(const QString& path);
};

}  // namespace kova
