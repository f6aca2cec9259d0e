#pragma once

#include <optional>

#include <QString>

#include "model/DeckButton.h"

namespace kova {

// What the button sheet edits: a page of a deck, and the button on it, or none for a new one.
struct ButtonEditContext {
    int profileIndex = 0;
    int pageIndex = 0;
    std::optional<DeckButton> button;

    // "<profile>-<page>-<button id in upper case>", or "-new" at the end for a new button:
    // the sheet is shown for one identity.
    QString id() const;
};

}  // namespace kova
