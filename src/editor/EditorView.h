#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "editor/ButtonEditContext.h"
#include "editor/EditorSelection.h"
#include "model/DeckTemplate.h"
#include "model/ProfileDocument.h"

class QAction;
class QLabel;
class QMessageBox;
class QStackedWidget;

namespace kova {

class AppearanceEditorPane;
class ButtonEditorSheet;
class DeckSync;
class EditorNotice;
class EditorSidebar;
class ProfileEditorPane;

// The editor window's content. While a phone is authorized and its decks are there, the
// sidebar and the pane of what it selects; otherwise the notice that no phone is connected.
// It follows the connection as it changes: a phone that becomes authorized is asked for its
// settings, and the decks replace the notice when they arrive.
// It keeps no document of its own: every change is made on a copy of the latest document
// and pushed at once, and the view redraws from what the push publishes.
class EditorView : public QWidget {
    Q_OBJECT

  public:
    using LocationChooser = std::function<QString(QWidget* parent)>;

    explicit EditorView(DeckSync& deckSync, QWidget* parent = nullptr);
    ~EditorView() override;

    // The window's toolbar: "書き出す…" and "読み込む…", enabled only with the editor shown.
    QAction* exportAction() const { return m_exportAction; }
    QAction* importAction() const { return m_importAction; }

    // Where export writes and import reads; QFileDialogs limited to JSON unless replaced (by
    // tests). An empty text means the user cancelled.
    LocationChooser exportLocation;
    LocationChooser importLocation;

    const std::optional<EditorSelection>& selection() const { return m_selection; }
    void select(const std::optional<EditorSelection>& selection);
    // The open button sheet, if any.
    ButtonEditorSheet* buttonSheet() const;

    void addEmptyDeck();
    void addTemplateDeck(const DeckTemplate& deckTemplate);
    // Asks "このプロファイルを削除しますか?"; "削除" deletes the selected deck.
    void confirmDeleteProfile();
    void deleteSelectedProfile();
    void exportDocument(const ProfileDocument& document);
    void importDocument();

  Q_SIGNALS:
    // The window's title: the selected deck's name, "外観", or empty for the window's own.
    void titleChanged(const QString& title);

  private:
    std::optional<ProfileDocument> shownDocument() const;
    void followConnection();
    void redraw();
    void showDetail(const ProfileDocument& document);
    void editButton(int pageIndex, const std::optional<DeckButton>& button);
    QWidget* buildEditor();

    DeckSync& m_deckSync;
    std::optional<EditorSelection> m_selection = EditorSelection::profile(0);
    QStackedWidget* m_states = nullptr;
    EditorNotice* m_notice = nullptr;
    QWidget* m_editor = nullptr;
    EditorSidebar* m_sidebar = nullptr;
    QStackedWidget* m_detail = nullptr;
    QLabel* m_placeholder = nullptr;
    ProfileEditorPane* m_profilePane = nullptr;
    AppearanceEditorPane* m_appearancePane = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_importAction = nullptr;
    QPointer<ButtonEditorSheet> m_sheet;
    QPointer<QMessageBox> m_deleteDialog;
};

}  // namespace kova
