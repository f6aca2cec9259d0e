#include "editor/EditorSidebar.h"

#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/DeckTemplates.h"
#include "model/UserText.h"
#include "style/KOVARule.h"
#include "style/KOVASymbols.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

constexpr int symbolRole = Qt::UserRole;
constexpr int indexRole = Qt::UserRole + 1;
constexpr int rowIconSize = 16;

// A section heading inside a menu, which Qt has no item for.
void addMenuSection(QMenu* menu, const QString& title) {
    QAction* heading = menu->addSection(title);
    heading->setEnabled(false);
}

}  // namespace

EditorSidebar::EditorSidebar(QWidget* parent) : QWidget(parent) {
    setMinimumWidth(minimumWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(8);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(rowIconSize, rowIconSize));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_decks = section(userText("デッキ"));
    QTreeWidgetItem* phone = section(userText("iPhone"));
    m_appearance = new QTreeWidgetItem(phone, {userText("外観")});
    m_appearance->setData(0, symbolRole, QStringLiteral("paintpalette"));
    m_list->expandAll();
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &EditorSidebar::reportSelection);
    column->addWidget(m_list, 1);

    column->addWidget(KOVARule::divider(this));
    buildAddMenu();
    column->addWidget(m_addButton);

    showSymbols();
    connect(&KOVATheme::notifier(), &KOVATheme::Notifier::changed, this,
            &EditorSidebar::showSymbols);
}

QTreeWidgetItem* EditorSidebar::section(const QString& title) {
    auto* item = new QTreeWidgetItem(m_list, {title});
    item->setFlags(Qt::ItemIsEnabled);  // a heading, never selected
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    return item;
}

void EditorSidebar::buildAddMenu() {
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("addProfile"));
    m_addButton->setText(userText("プロファイルを追加"));
    m_addButton->setToolTip(userText("空のデッキ、またはテンプレートから追加"));
    m_addButton->setFont(KOVATheme::font(12, QFont::Medium));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addButton->setAutoRaise(true);
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_addButton->setStyleSheet(
        QStringLiteral("QToolButton { text-align: left; padding: 10px 14px; }"
                       "QToolButton::menu-indicator { image: none; }"));

    auto* menu = new QMenu(m_addButton);
    menu->setObjectName(QStringLiteral("addProfileMenu"));
    QAction* empty = menu->addAction(userText("空のデッキ"));
    empty->setObjectName(QStringLiteral("addEmptyDeck"));
    connect(empty, &QAction::triggered, this, &EditorSidebar::emptyDeckRequested);
    menu->addSeparator();
    QMenu* templates = menu->addMenu(userText("テンプレートから"));
    templates->setObjectName(QStringLiteral("addFromTemplate"));
    for (const DeckTemplateCategory& category : DeckTemplates::categories()) {
        addMenuSection(templates, category.name);
        for (const DeckTemplate& deckTemplate : category.templates) {
            QAction* item = templates->addAction(deckTemplate.name);
            // The library's templates live for the whole program.
            connect(item, &QAction::triggered, this,
                    [this, &deckTemplate] { Q_EMIT templateDeckRequested(deckTemplate); });
        }
    }
    m_addButton->setMenu(menu);
}

void EditorSidebar::show(const ProfileDocument& document,
                         const std::optional<EditorSelection>& selection) {
    m_showing = true;
    const QSignalBlocker quiet(m_list);
    // Rows stand for positions; the document decides how many there are.
    while (m_decks->childCount() > document.profiles.size()) {
        delete m_decks->takeChild(m_decks->childCount() - 1);
    }
    for (qsizetype index = 0; index < document.profiles.size(); ++index) {
        const DeckProfile& profile = document.profiles.at(index);
        QTreeWidgetItem* row = index < m_decks->childCount() ? m_decks->child(int(index))
                                                             : new QTreeWidgetItem(m_decks);
        row->setText(0, profile.name);
        row->setData(0, symbolRole, profile.symbol.value_or(QStringLiteral("square.grid.3x3")));
        row->setData(0, indexRole, int(index));
    }
    showSymbols();
    select(selection);
    m_showing = false;
}

void EditorSidebar::select(const std::optional<EditorSelection>& selection) {
    m_list->clearSelection();
    if (!selection) {
        return;
    }
    QTreeWidgetItem* row = nullptr;
    if (selection->kind == EditorSelection::Kind::appearance) {
        row = m_appearance;
    } else if (selection->index >= 0 && selection->index < m_decks->childCount()) {
        row = m_decks->child(selection->index);
    }
    if (row != nullptr) {
        row->setSelected(true);
        m_list->setCurrentItem(row);
    }
}

void EditorSidebar::reportSelection() {
    if (m_showing) {
        return;
    }
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    if (rows.isEmpty()) {
        Q_EMIT selectionChanged(std::nullopt);
    } else if (rows.first() == m_appearance) {
        Q_EMIT selectionChanged(EditorSelection::appearance());
    } else {
        Q_EMIT selectionChanged(EditorSelection::profile(rows.first()->data(0, indexRole).toInt()));
    }
}

void EditorSidebar::showSymbols() {
    const qreal ratio = devicePixelRatioF();
    const auto paint = [&](QTreeWidgetItem* row) {
        row->setIcon(0, QIcon(KOVASymbols::pixmap(row->data(0, symbolRole).toString(), rowIconSize,
                                                  KOVATheme::accent(), ratio)));
    };
    for (int index = 0; index < m_decks->childCount(); ++index) {
        paint(m_decks->child(index));
    }
    paint(m_appearance);
    m_addButton->setIcon(QIcon(KOVASymbols::pixmap(QStringLiteral("plus.circle.fill"), rowIconSize,
                                                   KOVATheme::accent(), ratio)));
}

}  // namespace kova
