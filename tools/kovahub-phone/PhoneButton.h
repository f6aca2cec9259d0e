#pragma once

#include <optional>

#include "PhoneCommandLine.h"
#include "model/DeckButton.h"

namespace kova::PhoneButton {

// The button that `press` sends: the JSON given (id, label and symbol filled in when left out),
// or one made of --keys, --app, --url, --shortcut and --type. Nothing, with `problem` set,
// when it does not form a button.
std::optional<DeckButton> fromCommandLine(const PhoneCommandLine& line, QString& problem);

}  // namespace kova::PhoneButton
