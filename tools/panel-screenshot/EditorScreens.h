#pragma once

#include <QDir>
#include <QPalette>

namespace kova {

class DeckSync;
class PhoneConnection;

// The editor window with a two-deck document (the "Finder" and "VS Code" templates) that the
// authorized `phone` sends to the listener behind `deckSync`, the button sheet of a weekly script
// button, and the appearance pane, each in `light` and `dark`, into editor-*.png,
// button-sheet-*.png and appearance-*.png.
bool saveEditorScreens(DeckSync& deckSync, PhoneConnection& phone, const QDir& folder,
                       const QPalette& light, const QPalette& dark);

}  // namespace kova
