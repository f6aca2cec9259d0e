#pragma once

#include <QWidget>

class QLabel;

namespace kova {

class DeckSync;

// What the editor window shows while no phone's decks are there: a column centred in the
// window on `bg`: the symbol "iphone.gen3.slash", "iPhone が接続されていません", an explanation
// at most 320 px wide, and "再確認", which asks the phones for their settings again.
class EditorNotice : public QWidget {
    Q_OBJECT

  public:
    explicit EditorNotice(DeckSync& deckSync, QWidget* parent = nullptr);

  private:
    void showSymbol();

    QLabel* m_symbol = nullptr;
};

}  // namespace kova
