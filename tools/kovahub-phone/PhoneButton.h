#pragma once

#include <optional>

#include "PhoneCommandLine.h"
#include "model/DeckButton.h"

namespace kova::PhoneButton {

// The button that `press` sends: the JSON given (id, label and symbol filled in when left out),
// or one made of --keys, --app, --url, --shortcut and --type. Nothing, with `problem` set,
// when it does not form a button.
std::optional<DeckButton> fromCommandLine(const PhoneCommandLine& line, QString& problem);

// The runScript button of run, schedule and unschedule, with `id`: labelled --label or the
// script's file name, symbol "terminal", the path as given; no schedule.
DeckButton forScript(const PhoneCommandLine& line, const QUuid& id);

// The id of schedule and unschedule: --id, else the version-5 UUID of the path text in
// `scriptNamespace`, so the same path always names the same schedule.
QUuid scheduleIdOf(const PhoneCommandLine& line);
inline const QUuid scriptNamespace{QStringLiteral("8836b9a8-ca7d-4dcf-bb8d-2000d0ace359")};

}  // namespace kova::PhoneButton
