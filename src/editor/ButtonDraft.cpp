#include "editor/ButtonDraft.h"

#include <algorithm>
#include <array>

#include <QFileInfo>

#include "model/SpaceTrimming.h"

namespace kova {

namespace {

using namespace Qt::StringLiterals;

const QString defaultSymbol = u"square.grid.3x3"_s;

// Each parameter field of a button and the sheet's text for it; a `trimmed` text counts and is
// kept without the spaces around it (the script path).
struct DraftField {
    ButtonParameter onButton;
    QString ButtonDraft::*inDraft;
    bool trimmed = false;
};

constexpr auto draftFields = std::to_array<DraftField>({
    {&DeckButton::bundleId, &ButtonDraft::bundleId},
    {&DeckButton::keys, &ButtonDraft::keys},
    {&DeckButton::shortcutName, &ButtonDraft::shortcutName},
    {&DeckButton::url, &ButtonDraft::url},
    {&DeckButton::scheme, &ButtonDraft::scheme},
    {&DeckButton::scriptPath, &ButtonDraft::scriptPath, true},
});

constexpr bool everyParameterHasADraftField() {
    return std::all_of(hubActionTraits.begin(), hubActionTraits.end(), [](const auto& row) {
        return row.parameter == nullptr ||
               std::any_of(draftFields.begin(), draftFields.end(), [&](const DraftField& field) {
                   return field.onButton == row.parameter;
               });
    });
}
static_assert(everyParameterHasADraftField(), "a type's parameter has no field in the sheet");

QString textOf(const ButtonDraft& draft, const DraftField& field) {
    const QString& text = draft.*field.inDraft;
    return field.trimmed ? trimmedSpaces(text) : text;
}

// The name without its last extension; a leading dot (".profile") starts no extension.
QString nameWithoutExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace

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
    for (const DraftField& field : draftFields) {
        draft.*field.inDraft = (button.*field.onButton).value_or(QString());
    }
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
    const ButtonParameter needed = parameterOf(type);
    return std::none_of(draftFields.begin(), draftFields.end(), [&](const DraftField& field) {
        return field.onButton == needed && textOf(*this, field).isEmpty();
    });
}

std::optional<QString> ButtonDraft::scheduleString() const {
    if (type != HubActionType::runScript || !schedule.enabled) {
        return std::nullopt;
    }
    return schedule.rule().stringValue();
}

DeckButton ButtonDraft::appliedTo(DeckButton button) const {
    button.type = type;
    button.label = trimmedSpaces(label);
    button.symbol = trimmedSpaces(symbol).isEmpty() ? defaultSymbol : symbol;
    for (const DraftField& field : draftFields) {
        // Present only for the type the parameter belongs to.
        button.*field.onButton = field.onButton == parameterOf(type)
                                     ? std::optional(textOf(*this, field))
                                     : std::nullopt;
    }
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
