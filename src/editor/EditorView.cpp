#include "editor/EditorView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>

#include "editor/AppearanceEditorPane.h"
#include "editor/ButtonEditorSheet.h"
#include "editor/DeckEdits.h"
#include "editor/EditorNotice.h"
#include "editor/EditorSidebar.h"
#include "editor/ProfileEditorPane.h"
#include "hub/DeckSync.h"
#include "model/Json.h"
#include "model/UserText.h"
#include "style/KOVARule.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

constexpr auto exportFileName = "KOVA.HUB-profiles.json";

QString jsonFilter() {
    return QStringLiteral("JSON (*.json)");
}

QString chooseExportLocation(QWidget* parent) {
    return QFileDialog::getSaveFileName(
        parent, userText("プロファイル一式を人間にも AI にも読める JSON として書き出します"),
        QDir::home().filePath(QString::fromLatin1(exportFileName)), jsonFilter());
}

QString chooseImportLocation(QWidget* parent) {
    return QFileDialog::getOpenFileName(
        parent,
        userText("プロファイル一式の JSON を読み込みます (現在のデッキ構成をすべて置き換えます)"),
        QDir::homePath(), jsonFilter());
}

}  // namespace

EditorView::EditorView(DeckSync& deckSync, QWidget* parent)
    : QWidget(parent),
      exportLocation(chooseExportLocation),
      importLocation(chooseImportLocation),
      m_deckSync(deckSync) {
    setObjectName(QStringLiteral("editorView"));
    KOVATheme::useBackground(this, KOVAColour::bg);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_states = new QStackedWidget(this);
    m_notice = new EditorNotice(deckSync, m_states);
    m_states->addWidget(m_notice);
    m_editor = buildEditor();
    m_states->addWidget(m_editor);
    layout->addWidget(m_states);

    m_exportAction = new QAction(userText("書き出す…"), this);
    m_exportAction->setObjectName(QStringLiteral("export"));
    m_exportAction->setToolTip(userText("プロファイル一式を JSON に書き出す"));
    connect(m_exportAction, &QAction::triggered, this, [this] {
        if (const auto document = shownDocument()) {
            exportDocument(*document);
        }
    });
    m_importAction = new QAction(userText("読み込む…"), this);
    m_importAction->setObjectName(QStringLiteral("import"));
    m_importAction->setToolTip(userText("JSON からプロファイル一式を読み込む (全置き換え)"));
    connect(m_importAction, &QAction::triggered, this, &EditorView::importDocument);

    connect(&deckSync, &DeckSync::latestProfileDocChanged, this, &EditorView::redraw);
    connect(&deckSync, &DeckSync::hasAuthorizedClientChanged, this, &EditorView::followConnection);
    redraw();
}

EditorView::~EditorView() = default;

ButtonEditorSheet* EditorView::buttonSheet() const {
    return m_sheet.data();
}

QWidget* EditorView::buildEditor() {
    auto* editor = new QWidget(m_states);
    auto* columns = new QHBoxLayout(editor);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    m_sidebar = new EditorSidebar(editor);
    m_sidebar->resize(EditorSidebar::idealWidth, m_sidebar->height());
    m_sidebar->setMaximumWidth(EditorSidebar::idealWidth);
    connect(m_sidebar, &EditorSidebar::selectionChanged, this, &EditorView::select);
    connect(m_sidebar, &EditorSidebar::emptyDeckRequested, this, &EditorView::addEmptyDeck);
    connect(m_sidebar, &EditorSidebar::templateDeckRequested, this, &EditorView::addTemplateDeck);
    columns->addWidget(m_sidebar);
    columns->addWidget(new KOVARule(KOVAColour::border, QSize(1, 1), editor));

    m_detail = new QStackedWidget(editor);
    m_placeholder = new QLabel(userText("プロファイルを選択してください"), m_detail);
    m_placeholder->setObjectName(QStringLiteral("placeholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    KOVATheme::useTextColour(m_placeholder, KOVAColour::text3);
    m_profilePane = new ProfileEditorPane(
        m_deckSync,
        [this](int page, const std::optional<DeckButton>& button) { editButton(page, button); },
        [this] { confirmDeleteProfile(); }, m_detail);
    m_appearancePane = new AppearanceEditorPane(m_deckSync, m_detail);
    m_detail->addWidget(m_placeholder);
    m_detail->addWidget(m_profilePane);
    m_detail->addWidget(m_appearancePane);
    columns->addWidget(m_detail, 1);
    return editor;
}

std::optional<ProfileDocument> EditorView::shownDocument() const {
    if (!m_deckSync.hasAuthorizedClient()) {
        return std::nullopt;  // a document received earlier stays hidden, and comes back
    }
    return m_deckSync.latestProfileDoc();
}

// A phone that connects while the editor is open has not been asked for its settings yet;
// one that leaves takes its decks off the screen, while the panes keep what they hold.
void EditorView::followConnection() {
    if (m_deckSync.hasAuthorizedClient()) {
        m_deckSync.requestSettings();
    }
    redraw();
}

void EditorView::redraw() {
    const std::optional<ProfileDocument> document = shownDocument();
    m_exportAction->setEnabled(document.has_value());
    m_importAction->setEnabled(document.has_value());
    if (!document) {
        m_states->setCurrentWidget(m_notice);
        Q_EMIT titleChanged(QString());
        return;
    }
    m_states->setCurrentWidget(m_editor);
    m_sidebar->show(*document, m_selection);
    showDetail(*document);
}

void EditorView::showDetail(const ProfileDocument& document) {
    if (m_selection && m_selection->kind == EditorSelection::Kind::appearance) {
        m_detail->setCurrentWidget(m_appearancePane);
        Q_EMIT titleChanged(userText("外観"));
    } else if (m_selection && m_selection->index >= 0 &&
               m_selection->index < document.profiles.size()) {
        m_profilePane->showProfile(document, m_selection->index);
        m_detail->setCurrentWidget(m_profilePane);
        Q_EMIT titleChanged(document.profiles.at(m_selection->index).name);
    } else {
        m_detail->setCurrentWidget(m_placeholder);
        Q_EMIT titleChanged(QString());
    }
}

void EditorView::select(const std::optional<EditorSelection>& selection) {
    m_selection = selection;
    redraw();
}

void EditorView::addEmptyDeck() {
    if (const auto document = shownDocument()) {
        const ProfileDocument changed = DeckEdits::withEmptyDeck(*document);
        m_deckSync.pushProfiles(changed);
        select(EditorSelection::profile(int(changed.profiles.size() - 1)));
    }
}

void EditorView::addTemplateDeck(const DeckTemplate& deckTemplate) {
    if (const auto document = shownDocument()) {
        const ProfileDocument changed = DeckEdits::withTemplateDeck(*document, deckTemplate);
        m_deckSync.pushProfiles(changed);
        select(EditorSelection::profile(int(changed.profiles.size() - 1)));
    }
}

void EditorView::confirmDeleteProfile() {
    if (m_deleteDialog) {
        m_deleteDialog->raise();
        return;
    }
    auto* dialog =
        new QMessageBox(QMessageBox::Warning, userText("このプロファイルを削除しますか?"),
                        userText("このプロファイルを削除しますか?"), QMessageBox::NoButton, this);
    dialog->setObjectName(QStringLiteral("deleteProfileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = dialog->addButton(userText("削除"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton* cancel = dialog->addButton(userText("キャンセル"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    dialog->setDefaultButton(cancel);
    connect(remove, &QPushButton::clicked, this, &EditorView::deleteSelectedProfile);
    m_deleteDialog = dialog;
    dialog->open();
}

void EditorView::deleteSelectedProfile() {
    const auto document = shownDocument();
    if (!document || !m_selection || m_selection->kind != EditorSelection::Kind::profile) {
        return;
    }
    if (const auto changed = DeckEdits::withoutDeck(*document, m_selection->index)) {
        m_deckSync.pushProfiles(*changed);
        select(EditorSelection::profile(0));
    }
}

void EditorView::editButton(int pageIndex, const std::optional<DeckButton>& button) {
    if (!m_selection || m_selection->kind != EditorSelection::Kind::profile) {
        return;
    }
    const ButtonEditContext context{m_selection->index, pageIndex, button};
    if (m_sheet) {
        if (m_sheet->context().id() == context.id()) {
            m_sheet->raise();
            return;
        }
        m_sheet->close();  // another identity replaces the sheet
    }
    auto* sheet = new ButtonEditorSheet(m_deckSync, context, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

void EditorView::exportDocument(const ProfileDocument& document) {
    const QString location = exportLocation(this);
    if (location.isEmpty()) {
        return;
    }
    // The file is replaced whole or not at all; a failure is dropped without a message.
    QSaveFile file(location);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(document.toExportText());
        file.commit();
    }
}

void EditorView::importDocument() {
    const QString location = importLocation(this);
    if (location.isEmpty()) {
        return;
    }
    QFile file(location);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    ProfileDocument document;
    try {
        document = ProfileDocument::fromJsonText(file.readAll());
    } catch (const JsonError&) {
        return;  // unreadable or invalid: the configuration stays as it is
    }
    if (document.profiles.isEmpty()) {
        return;
    }
    m_deckSync.pushProfiles(document);
    select(EditorSelection::profile(0));
}

}  // namespace kova
