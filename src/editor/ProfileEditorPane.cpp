#include "editor/ProfileEditorPane.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "editor/ButtonSummary.h"
#include "editor/ProfilePageSection.h"
#include "hub/DeckSync.h"
#include "model/SpaceTrimming.h"
#include "model/UserText.h"
#include "style/KOVASymbols.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

constexpr int nameFieldMaxWidth = 240;
constexpr int deleteSymbolSize = 12;

}  // namespace

ProfileEditorPane::ProfileEditorPane(DeckSync& deckSync, EditButton onEditButton,
                                     std::function<void()> onDeleteProfile, QWidget* parent)
    : QWidget(parent),
      m_deckSync(deckSync),
      m_onEditButton(std::move(onEditButton)),
      m_onDeleteProfile(std::move(onDeleteProfile)) {
    KOVATheme::useBackground(this, KOVAColour::bg);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not a stop of its own: it scrolls to whichever control inside takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    KOVATheme::useBackground(scroll->viewport(), KOVAColour::bg);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    KOVATheme::useBackground(content, KOVAColour::bg);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);
    column->addWidget(header());
    m_pages = new QVBoxLayout;
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setSpacing(18);
    column->addLayout(m_pages);
    column->addStretch();
    scroll->setWidget(content);
}

QWidget* ProfileEditorPane::header() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    m_name = new QLineEdit(header);
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setPlaceholderText(userText("プロファイル名"));
    m_name->setMaximumWidth(nameFieldMaxWidth);
    connect(m_name, &QLineEdit::returnPressed, this, &ProfileEditorPane::commitName);
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    row->addStretch();

    m_deleteProfile = new QPushButton(userText("プロファイルを削除"), header);
    m_deleteProfile->setObjectName(QStringLiteral("deleteProfile"));
    m_deleteProfile->setFont(KOVATheme::font(12));
    m_deleteProfile->setIconSize(QSize(deleteSymbolSize, deleteSymbolSize));
    paintDeleteSymbol();
    connect(&KOVATheme::notifier(), &KOVATheme::Notifier::changed, this,
            &ProfileEditorPane::paintDeleteSymbol);
    m_deleteProfile->hide();
    connect(m_deleteProfile, &QAbstractButton::clicked, this, [this] { m_onDeleteProfile(); });
    row->addWidget(m_deleteProfile, 0, Qt::AlignVCenter);
    return header;
}

// The theme's icon has the colours of one appearance; the symbol drawn in the button's text
// colour stands out in both.
void ProfileEditorPane::paintDeleteSymbol() {
    m_deleteProfile->setIcon(
        QIcon(KOVASymbols::pixmap(QStringLiteral("trash"), deleteSymbolSize, KOVATheme::text2(),
                                  m_deleteProfile->devicePixelRatioF())));
}

void ProfileEditorPane::showProfile(const ProfileDocument& doc, int profileIndex) {
    m_doc = doc;
    m_profileIndex = profileIndex;
    const DeckProfile& profile = doc.profiles.at(profileIndex);
    takeName(profile, profileIndex);
    m_deleteProfile->setVisible(doc.profiles.size() >= 2);
    rebuildPages(profile);
}

// Typed text survives a redraw for anything but a new deck or a new name of this one.
void ProfileEditorPane::takeName(const DeckProfile& profile, int profileIndex) {
    if (m_namedIndex == profileIndex && m_namedText == profile.name) {
        return;
    }
    m_namedIndex = profileIndex;
    m_namedText = profile.name;
    m_name->setText(profile.name);
}

void ProfileEditorPane::rebuildPages(const DeckProfile& profile) {
    // A redraw may come from inside a click on one of the old rows, which must outlive the
    // click: the old sections leave the pane now and are deleted later.
    for (ProfilePageSection* section : std::as_const(m_sections)) {
        m_pages->removeWidget(section);
        section->setParent(nullptr);
        section->deleteLater();
    }
    m_sections.clear();

    const ProfileRowActions actions{
        [this](int pageIndex, const std::optional<DeckButton>& button) {
            m_onEditButton(pageIndex, button);
        },
        [this](int pageIndex, int from, int offset) { move(pageIndex, from, offset); },
        [this](int pageIndex, int buttonIndex) { remove(pageIndex, buttonIndex); }};
    QWidget* content = m_pages->parentWidget();
    for (int index = 0; index < profile.pages.size(); ++index) {
        auto* section = new ProfilePageSection(index, profile.pages.at(index), actions, content);
        m_pages->addWidget(section);
        m_sections.append(section);
    }
}

void ProfileEditorPane::commitName() {
    if (!m_doc) {
        return;
    }
    const QString name = trimmedSpaces(m_name->text());
    if (name.isEmpty() || name == m_doc->profiles.at(m_profileIndex).name) {
        return;
    }
    ProfileDocument changed = *m_doc;
    profileOf(changed).name = name;
    m_deckSync.pushProfiles(changed);
}

void ProfileEditorPane::move(int pageIndex, int from, int offset) {
    if (!holdsPage(pageIndex)) {
        return;
    }
    ProfileDocument changed = *m_doc;
    QList<DeckButton>& buttons = profileOf(changed).pages[pageIndex].buttons;
    const int to = from + offset;
    if (from < 0 || from >= buttons.size() || to < 0 || to >= buttons.size()) {
        return;
    }
    buttons.swapItemsAt(from, to);
    m_deckSync.pushProfiles(changed);
}

void ProfileEditorPane::remove(int pageIndex, int buttonIndex) {
    if (!holdsPage(pageIndex)) {
        return;
    }
    ProfileDocument changed = *m_doc;
    QList<DeckButton>& buttons = profileOf(changed).pages[pageIndex].buttons;
    if (buttonIndex < 0 || buttonIndex >= buttons.size()) {
        return;
    }
    buttons.removeAt(buttonIndex);
    m_deckSync.pushProfiles(changed);
}

QString ProfileEditorPane::summary(const DeckButton& button) {
    return buttonSummary(button);
}

bool ProfileEditorPane::holdsPage(int pageIndex) const {
    return m_doc && pageIndex >= 0 && pageIndex < m_doc->profiles.at(m_profileIndex).pages.size();
}

DeckProfile& ProfileEditorPane::profileOf(ProfileDocument& doc) const {
    return doc.profiles[m_profileIndex];
}

}  // namespace kova
