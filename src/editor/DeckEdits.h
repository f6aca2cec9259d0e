#pragma once

#include <optional>

#include "model/DeckTemplate.h"
#include "model/ProfileDocument.h"

namespace kova::DeckEdits {

// The document with an empty deck "新しいデッキ" (one page "ページ 1", symbol
// "square.grid.3x3") appended and made the active deck.
ProfileDocument withEmptyDeck(const ProfileDocument& document);

// The document with a deck made from `deckTemplate` appended and made the active deck. The
// template's first application launcher is also placed at the end of the home deck's first
// page (the first deck with the symbol "house" or named "ホーム", else the first deck), unless
// the home deck already launches that application anywhere or has no page.
ProfileDocument withTemplateDeck(const ProfileDocument& document, const DeckTemplate& deckTemplate);

// The document without the deck at `index`; nothing when `index` is out of range or it is the
// only deck. The active index stays unless it is no longer a position, then becomes 0; it is
// not shifted when an earlier deck goes.
std::optional<ProfileDocument> withoutDeck(const ProfileDocument& document, int index);

}  // namespace kova::DeckEdits
