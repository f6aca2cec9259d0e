#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QWidget>

#include "model/DeckButton.h"
#include "model/ProfileDocument.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kova {

class DeckSync;
class ProfilePageSection;

// The editor's pane for one deck, scrolling on `bg`: the deck's name field and, with two or
// more decks, "プロファイルを削除", then one section per page with its buttons. Renaming,
// reordering and deleting buttons push a copy of the document as drawn (version and active
// deck unchanged) at once; adding and editing buttons, and deleting the deck, are the window's
// to do through the callbacks.
class ProfileEditorPane : public QWidget {
    Q_OBJECT

  public:
    using EditButton = std::function<void(int pageIndex, const std::optional<DeckButton>& button)>;

    ProfileEditorPane(DeckSync& deckSync, EditButton onEditButton,
                      std::function<void()> onDeleteProfile, QWidget* parent = nullptr);

    // Draws the profile at `profileIndex` of `doc` (always a position inside doc.profiles).
    // The name field takes the profile's name the first time, for another index, and when
    // the name in the document changed; otherwise what is typed there stays.
    void showProfile(const ProfileDocument& doc, int profileIndex);

    // Renames the deck to the field's text without the spaces around it; a blank text or the
    // current name sends nothing.
    void commitName();
    // Swaps the button at `from` of the page with the one `offset` places away; nothing when
    // either lies outside the page.
    void move(int pageIndex, int from, int offset);
    void remove(int pageIndex, int buttonIndex);

    // The second line of a button's row.
    static QString summary(const DeckButton& button);

  private:
    QWidget* header();
    void paintDeleteSymbol();
    void takeName(const DeckProfile& profile, int profileIndex);
    void rebuildPages(const DeckProfile& profile);
    bool holdsPage(int pageIndex) const;
    DeckProfile& profileOf(ProfileDocument& doc) const;

    DeckSync& m_deckSync;
    EditButton m_onEditButton;
    std::function<void()> m_onDeleteProfile;
    std::optional<ProfileDocument> m_doc;  // as last drawn
    int m_profileIndex = 0;
    std::optional<int> m_namedIndex;  // whose name the field last took
    QString m_namedText;              // and that name
    QLineEdit* m_name = nullptr;
    QPushButton* m_deleteProfile = nullptr;
    QVBoxLayout* m_pages = nullptr;
    QList<ProfilePageSection*> m_sections;
};

}  // namespace kova
