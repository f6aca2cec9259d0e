#pragma once

#include <memory>

#include <QMainWindow>

class QSettings;

namespace kova {

class DeckSync;
class EditorView;

// The editor window, "KOVA.HUB を編集", 780 × 520 at first and never below 700 × 460, with the
// deck editor as its content and the export and import buttons in its toolbar. It asks the
// phones for their settings once each time it opens (it is deleted when closed). Its title
// follows the selected deck or pane. Its size and place are kept in the settings when it
// closes and taken again when it opens on a screen that is still there. The desktop's close
// keys (Ctrl+W) close it; its quit keys (Ctrl+Q) ask for the companion to end.
class EditorWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr QSize defaultSize{780, 520};
    static constexpr QSize minimumContentSize{700, 460};
    static inline const QString geometryKey = QStringLiteral("editor.geometry");
    static inline const QString screenKey = QStringLiteral("editor.screen");

    // `settings` keeps the window's geometry; the application's own settings when none.
    explicit EditorWindow(DeckSync& deckSync, QSettings* settings = nullptr,
                          QWidget* parent = nullptr);
    ~EditorWindow() override;

    EditorView* view() const { return m_view; }

  Q_SIGNALS:
    // The user asked to quit the companion.
    void quitRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void addWindowKeys();
    void restoreSavedGeometry();
    void saveGeometryToSettings();

    DeckSync& m_deckSync;
    QSettings* m_settings = nullptr;
    std::unique_ptr<QSettings> m_ownSettings;
    EditorView* m_view = nullptr;
    bool m_askedForSettings = false;
};

}  // namespace kova
