#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "model/DeckButton.h"

class QLabel;

namespace kova {

// What the rows and sections of the profile pane ask the pane to do.
struct ProfileRowActions {
    // Opens the button sheet: for `button`, or for a new button on the page when none.
    std::function<void(int pageIndex, const std::optional<DeckButton>& button)> edit;
    // Swaps the button at `from` with its neighbour `offset` (-1 or +1) places away.
    std::function<void(int pageIndex, int from, int offset)> move;
    std::function<void(int pageIndex, int buttonIndex)> remove;
};

// One button of a page: its symbol (14 px, accent, in a 26 px slot), its label over its
// summary — a click there edits the button — and the icon buttons "chevron.up", "chevron.down"
// (each disabled where the button cannot move), "pencil" ("編集") and "trash" ("削除", no
// confirmation).
class ProfileButtonRow : public QWidget {
    Q_OBJECT

  public:
    struct Place {
        int pageIndex = 0;
        int buttonIndex = 0;
        int buttonCount = 1;  // on the page
    };

    ProfileButtonRow(Place place, const DeckButton& button, ProfileRowActions actions,
                     QWidget* parent = nullptr);

  private:
    QWidget* textBlock(const DeckButton& button);
    QWidget* controls();
    void showSymbol();

    Place m_place;
    DeckButton m_button;
    ProfileRowActions m_actions;
    QLabel* m_symbol = nullptr;
};

}  // namespace kova
