#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include <QString>

#include "DeckButton.h"
#include "EnumCases.h"
#include "HubActionType.h"

namespace kova {

// Where a button's action is carried out.
enum class ActionSide { desktop, phone };

// One of the button's parameter fields.
using ButtonParameter = std::optional<QString> DeckButton::*;

// What an action type needs and where it runs.
struct HubActionTraits {
    HubActionType type;
    ActionSide side = ActionSide::desktop;
    // The field the action needs, present and not empty; none for a type that needs none.
    ButtonParameter parameter = nullptr;
    // A part the phone draws (the clocks, the date): it needs no label and does nothing.
    bool displayOnly = false;
    // Place in the editor's list of types, 1 first; 0 when the editor does not offer it.
    int editorPlace = 0;
    // Place of `parameter` among the fields the event log names an action by, 1 first; 0 when
    // it is not one of them. The log names the first of those fields a button has, whatever
    // its type.
    int logPlace = 0;
};

// One row per action type, in declaration order.
inline constexpr auto hubActionTraits = [] {
    using T = HubActionType;
    using enum ActionSide;
    return std::to_array<HubActionTraits>({
        {.type = T::launchApp, .parameter = &DeckButton::bundleId, .editorPlace = 2, .logPlace = 1},
        {.type = T::keystroke, .parameter = &DeckButton::keys, .editorPlace = 1, .logPlace = 2},
        {.type = T::runShortcut,
         .parameter = &DeckButton::shortcutName,
         .editorPlace = 5,
         .logPlace = 4},
        {.type = T::runScript, .parameter = &DeckButton::scriptPath, .editorPlace = 3},
        {.type = T::typeText, .editorPlace = 4},  // the text comes with the phone's message
        {.type = T::openURL, .parameter = &DeckButton::url, .editorPlace = 6, .logPlace = 3},
        {.type = T::openMobileApp,
         .side = phone,
         .parameter = &DeckButton::scheme,
         .editorPlace = 7},
        {.type = T::runIOSShortcut,
         .side = phone,
         .parameter = &DeckButton::shortcutName,
         .editorPlace = 8},
        {.type = T::clockDigital, .side = phone, .displayOnly = true},
        {.type = T::clockAnalog, .side = phone, .displayOnly = true},
        {.type = T::dateToday, .side = phone, .displayOnly = true},
        {.type = T::clockPanel, .side = phone, .displayOnly = true},
    });
}();

namespace detail {

// How many rows have a place of this kind.
constexpr std::size_t placedRows(int HubActionTraits::*place) {
    std::size_t count = 0;
    for (const HubActionTraits& row : hubActionTraits) {
        count += row.*place > 0 ? 1 : 0;
    }
    return count;
}

// The places of this kind are 1, 2, … without a gap or a place taken twice.
constexpr bool placesAreOneToCount(int HubActionTraits::*place) {
    const std::size_t count = placedRows(place);
    for (std::size_t wanted = 1; wanted <= count; ++wanted) {
        std::size_t holders = 0;
        for (const HubActionTraits& row : hubActionTraits) {
            holders += row.*place == static_cast<int>(wanted) ? 1 : 0;
        }
        if (holders != 1) {
            return false;
        }
    }
    return true;
}

// A display part has nothing to carry out or edit; a logged field is a field.
constexpr bool rowsAreConsistent() {
    for (const HubActionTraits& row : hubActionTraits) {
        const bool inertDisplayPart =
            row.side == ActionSide::phone && row.parameter == nullptr && row.editorPlace == 0;
        if ((row.displayOnly && !inertDisplayPart) || (row.logPlace > 0 && !row.parameter) ||
            row.editorPlace < 0 || row.logPlace < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

static_assert(coversEnumerationInOrder(hubActionTraits, &HubActionTraits::type),
              "hubActionTraits needs one row per action type, in declaration order");
static_assert(detail::placesAreOneToCount(&HubActionTraits::editorPlace));
static_assert(detail::placesAreOneToCount(&HubActionTraits::logPlace));
static_assert(detail::rowsAreConsistent());

constexpr const HubActionTraits& traitsOf(HubActionType type) {
    return hubActionTraits[static_cast<std::size_t>(type)];
}

constexpr bool runsOnDesktop(HubActionType type) {
    return traitsOf(type).side == ActionSide::desktop;
}

// The clock and date parts that the phone draws itself and configures on its side.
constexpr bool isDisplayType(HubActionType type) {
    return traitsOf(type).displayOnly;
}

constexpr ButtonParameter parameterOf(HubActionType type) {
    return traitsOf(type).parameter;
}

// The types a button can be given in the editor, in the order it lists them.
constexpr auto offeredActionTypes() {
    std::array<HubActionType, detail::placedRows(&HubActionTraits::editorPlace)> types{};
    for (const HubActionTraits& row : hubActionTraits) {
        if (row.editorPlace > 0) {
            types[static_cast<std::size_t>(row.editorPlace - 1)] = row.type;
        }
    }
    return types;
}

// The fields the event log names an action by, in the order they are looked at.
constexpr auto logTargetFields() {
    std::array<ButtonParameter, detail::placedRows(&HubActionTraits::logPlace)> fields{};
    for (const HubActionTraits& row : hubActionTraits) {
        if (row.logPlace > 0) {
            fields[static_cast<std::size_t>(row.logPlace - 1)] = row.parameter;
        }
    }
    return fields;
}

// What the event log says a button acted on: the first of logTargetFields() the button has
// (empty text included), or "-" when it has none of them.
QString logTarget(const DeckButton& button);

}  // namespace kova
