#include "app/EditorWindow.h"

#include "editor/EditorNotice.h"
#include "hub/HubListener.h"

namespace kova {

EditorWindow::EditorWindow(HubListener& listener, QWidget* parent)
    : QMainWindow(parent), m_listener(listener) {
    setObjectName(QStringLiteral("editor"));
    setWindowTitle(QString::fromUtf8("KOVA.HUB を編集"));
    auto* content = new EditorNotice(listener, this);
    content->setMinimumSize(minimumContentSize);
    setCentralWidget(content);
    resize(defaultSize);
}

void EditorWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_askedForSettings) {
        m_askedForSettings = true;
        m_listener.requestSettings();
    }
}

}  // namespace kova
