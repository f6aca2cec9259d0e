#pragma once

#include <QMainWindow>

namespace kova {

class DeckSync;
class EditorView;

// The editor window, "KOVA.HUB を編集", 780 × 520 at first and never below 700 × 460, with the
// deck editor as its content and the export and import buttons in its toolbar. It asks the
// phones for their settings once each time it opens (it is deleted when closed). Its title
// follows the selected deck or pane.
class EditorWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr QSize defaultSize{780, 520};
    static constexpr QSize minimumContentSize{700, 460};

    explicit EditorWindow(DeckSync& deckSync, QWidget* parent = nullptr);

    EditorView* view() const { return m_view; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    DeckSync& m_deckSync;
    EditorView* m_view = nullptr;
    bool m_askedForSettings = false;
};

}  // namespace kova
