#include "app/EditorWindow.h"

#include <QToolBar>

#include "editor/EditorView.h"
#include "hub/DeckSync.h"
#include "model/UserText.h"

namespace kova {

namespace {

QString editorTitle() {
    return userText("KOVA.HUB を編集");
}

}  // namespace

EditorWindow::EditorWindow(DeckSync& deckSync, QWidget* parent)
    : QMainWindow(parent), m_deckSync(deckSync) {
    setObjectName(QStringLiteral("editor"));
    setWindowTitle(editorTitle());
    m_view = new EditorView(deckSync, this);
    m_view->setMinimumSize(minimumContentSize);
    setCentralWidget(m_view);

    auto* toolbar = addToolBar(userText("書き出しと読み込み"));
    toolbar->setObjectName(QStringLiteral("editorToolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addAction(m_view->exportAction());
    toolbar->addAction(m_view->importAction());
    // The toolbar belongs to the editor; with the notice it would only offer disabled buttons.
    const auto showToolbar = [this, toolbar] {
        toolbar->setVisible(m_view->exportAction()->isEnabled());
    };
    connect(m_view->exportAction(), &QAction::changed, this, showToolbar);
    showToolbar();

    connect(m_view, &EditorView::titleChanged, this, [this](const QString& title) {
        setWindowTitle(title.isEmpty() ? editorTitle() : title);
    });
    resize(defaultSize);
}

void EditorWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_askedForSettings) {
        m_askedForSettings = true;
        m_deckSync.requestSettings();
    }
}

}  // namespace kova
