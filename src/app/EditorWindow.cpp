#include "app/EditorWindow.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QToolBar>

#include "editor/EditorView.h"
#include "hub/DeckSync.h"
#include "model/UserText.h"

namespace kova {

namespace {

QString editorTitle() {
    return userText("KOVA.HUB を編集");
}

bool screenPresent(const QString& name) {
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->name() == name; });
}

}  // namespace

EditorWindow::EditorWindow(DeckSync& deckSync, QSettings* settings, QWidget* parent)
    : QMainWindow(parent), m_deckSync(deckSync), m_settings(settings) {
    if (m_settings == nullptr) {
        m_ownSettings = std::make_unique<QSettings>();
        m_settings = m_ownSettings.get();
    }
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
    addWindowKeys();
    resize(defaultSize);
    restoreSavedGeometry();
}

// Quitting deletes an open window without closing it.
EditorWindow::~EditorWindow() {
    if (isVisible()) {
        saveGeometryToSettings();
    }
}

void EditorWindow::addWindowKeys() {
    auto* close = new QAction(userText("閉じる"), this);
    close->setObjectName(QStringLiteral("closeEditor"));
    close->setShortcuts(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    auto* quit = new QAction(userText("終了"), this);
    quit->setObjectName(QStringLiteral("quitCompanion"));
    // Platforms without a desktop's key scheme (offscreen, Windows-like) bind no quit key.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty()) {
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    quit->setShortcuts(quitKeys);
    connect(quit, &QAction::triggered, this, &EditorWindow::quitRequested);
    addAction(quit);
}

// A place on a screen that has since gone (a monitor unplugged) would be moved to another by
// guesswork: then the window opens at its first size where the desktop puts it.
void EditorWindow::restoreSavedGeometry() {
    const QByteArray saved = m_settings->value(geometryKey).toByteArray();
    if (saved.isEmpty() || !screenPresent(m_settings->value(screenKey).toString())) {
        return;
    }
    const QRect before = geometry();
    if (!restoreGeometry(saved)) {
        setGeometry(before);
    }
}

void EditorWindow::saveGeometryToSettings() {
    m_settings->setValue(geometryKey, saveGeometry());
    m_settings->setValue(screenKey, screen() != nullptr ? screen()->name() : QString());
}

void EditorWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_askedForSettings) {
        m_askedForSettings = true;
        m_deckSync.requestSettings();
    }
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    saveGeometryToSettings();
    QMainWindow::closeEvent(event);
}

}  // namespace kova
