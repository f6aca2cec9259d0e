#pragma once

#include <QWidget>

#include "editor/ProfileButtonRow.h"
#include "model/DeckPage.h"

class QPushButton;

namespace kova {

// One page of the profile pane: the page's name (13 px, medium, text2) with "ボタンを追加"
// (filled in accent) at the right, 8 px above a rounded box (bgSub, 1 px border, radius 8)
// holding the page's rows 1 px apart, or "ボタンがありません" when it has none.
class ProfilePageSection : public QWidget {
    Q_OBJECT

  public:
    ProfilePageSection(int pageIndex, const DeckPage& page, const ProfileRowActions& actions,
                       QWidget* parent = nullptr);

  private:
    QWidget* header(const QString& name);
    QWidget* box(const DeckPage& page);
    void paintAddButton();

    int m_pageIndex;
    ProfileRowActions m_actions;
    QPushButton* m_add = nullptr;
};

}  // namespace kova
