// The editor's view against the real listener, with a real phone on a loopback connection: an
// edit in the deck pane, a pick in the appearance pane, a saved button sheet and "再確認" each
// reach the phone as the message it gets, and the view follows the phone leaving and coming
// back. Everything else about these widgets is checked
// against the phones in memory (EditorFixture).
#include <memory>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "EditorPhoneFixture.h"
#include "editor/ButtonEditorSheet.h"
#include "editor/EditorNotice.h"
#include "editor/EditorView.h"
#include "editor/ProfileButtonRow.h"

namespace kova {
namespace {

class EditorPhoneEndToEnd : public EditorPhoneFixture {
  protected:
    EditorView& view() {
        if (!m_view) {
            m_view = std::make_unique<EditorView>(*listener);
            m_view->resize(780, 520);
            m_view->show();
        }
        return *m_view;
    }

    template <typename Widget>
    Widget* child(QObject* parent, const char* name) {
        auto* found = parent->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The phone's settings: a deck with buttons A, B and C on one page, and an appearance.
    void phoneSendsItsSettings() {
        phoneSends(ProfileDocument{7,
                                   {deck(QStringLiteral("Work"),
                                         {button(HubActionType::keystroke, QStringLiteral("A")),
                                          button(HubActionType::keystroke, QStringLiteral("B")),
                                          button(HubActionType::keystroke, QStringLiteral("C"))})},
                                   0},
                   creamAppearance());
    }

    bool showsNotice() {
        return view().findChild<QStackedWidget*>()->currentWidget() ==
               view().findChild<EditorNotice*>();
    }

    // The phone closes its connection; returns once the listener has seen it go.
    void phoneLeaves() {
        phone->close();
        EXPECT_TRUE(waitUntil([this] { return !listener->hasAuthorizedClient(); }));
    }

    static QStringList labels(const HubMessage& message) {
        const QList<DeckButton> buttons =
            message.profileDoc.value_or(ProfileDocument{}).profiles.value(0).pages.value(0).buttons;
        QStringList result;
        for (const DeckButton& each : buttons) {
            result << each.label;
        }
        return result;
    }

    void TearDown() override {
        m_view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditorPhoneFixture::TearDown();
    }

    std::unique_ptr<EditorView> m_view;
};

TEST_F(EditorPhoneEndToEnd, AMoveInTheDeckPaneReachesThePhoneAsItsNewDocument) {
    phoneSendsItsSettings();
    const QList<ProfileButtonRow*> rows = view().findChildren<ProfileButtonRow*>();
    ASSERT_EQ(rows.size(), 3);
    child<QAbstractButton>(rows.at(1), "moveUp")->click();

    const HubMessage update = phoneReceives(HubMessageKind::updateProfiles);
    ASSERT_TRUE(update.profileDoc.has_value());
    EXPECT_EQ(labels(update),
              (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(update.profileDoc->version, 7);
    EXPECT_EQ(update.profileDoc->activeProfileIndex, 0);
    // The listener took the edit, and the view drew it.
    EXPECT_EQ(listener->latestProfileDoc()->profiles.at(0).pages.at(0).buttons.at(0).label,
              QStringLiteral("B"));
    EXPECT_EQ(view()
                  .findChildren<ProfileButtonRow*>()
                  .at(0)
                  ->findChild<QLabel*>(QStringLiteral("buttonLabel"))
                  ->text(),
              QStringLiteral("B"));
}

TEST_F(EditorPhoneEndToEnd, APickInTheAppearancePaneReachesThePhoneAsTheWholeRecord) {
    phoneSendsItsSettings();
    view().select(EditorSelection::appearance());
    auto* theme = child<QComboBox>(&view(), "theme");
    ASSERT_NE(theme, nullptr);
    theme->setCurrentIndex(theme->findData(QStringLiteral("darkTile")));

    const HubMessage update = phoneReceives(HubMessageKind::updateAppearance);
    AppearanceSettings expected = creamAppearance();
    expected.themeRaw = QStringLiteral("darkTile");
    EXPECT_EQ(update.appearance, expected);
    EXPECT_EQ(listener->latestAppearance(), expected);
}

TEST_F(EditorPhoneEndToEnd, ASavedButtonSheetReachesThePhoneWithTheButtonAtThePagesEnd) {
    phoneSendsItsSettings();
    child<QAbstractButton>(&view(), "addButton")->click();
    ButtonEditorSheet* sheet = view().buttonSheet();
    ASSERT_NE(sheet, nullptr);
    child<QLineEdit>(sheet, "label")->setText(QString::fromUtf8("コピー"));
    child<QLineEdit>(sheet, "keys")->setText(QStringLiteral("cmd+c"));
    child<QPushButton>(sheet, "save")->click();

    const HubMessage update = phoneReceives(HubMessageKind::updateProfiles);
    ASSERT_EQ(labels(update), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                           QStringLiteral("C"), QString::fromUtf8("コピー")}));
    const DeckButton saved = update.profileDoc->profiles.at(0).pages.at(0).buttons.at(3);
    EXPECT_EQ(saved.type, HubActionType::keystroke);
    EXPECT_EQ(saved.keys, QStringLiteral("cmd+c"));
    EXPECT_FALSE(saved.id.isNull());
}

TEST_F(EditorPhoneEndToEnd, RetryOnTheNoticeReachesThePhoneAsASettingsRequest) {
    child<QPushButton>(&view(), "retry")->click();
    phoneReceives(HubMessageKind::requestSettings);
}

TEST_F(EditorPhoneEndToEnd, OpenBeforeThePhoneConnectsItAsksItAndFollowsItComingAndGoing) {
    phoneLeaves();
    EXPECT_TRUE(showsNotice());

    phone = &connectKnownPhone(phoneID, token);
    phoneReceives(HubMessageKind::requestSettings);  // asked as it connected
    phoneSendsItsSettings();
    EXPECT_FALSE(showsNotice());
    EXPECT_EQ(view().findChildren<ProfileButtonRow*>().size(), 3);

    phoneLeaves();
    EXPECT_TRUE(showsNotice());
}

}  // namespace
}  // namespace kova
