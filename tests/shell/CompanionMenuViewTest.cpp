// The panel over a real listener on loopback, with real phone connections, drawn by real Qt
// widgets on the offscreen platform and clicked as a user clicks.
#include <tuple>
#include <vector>

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>

#include "actions/ActionExecutor.h"
#include "app/CompanionMenuView.h"
#include "app/StatusDot.h"
#include "model/ControlCharacters.h"
#include "shell/ListenerParts.h"
#include "shell/PanelFixture.h"
#include "style/AppearanceScope.h"
#include "style/KOVASwitch.h"
#include "support/PhonePairing.h"

namespace kova {
namespace {

QString japanese(const char* text) {
    return QString::fromUtf8(text);
}

TEST(CompanionMenuViewCode, SixDigitsAreShownInTwoGroupsOfThree) {
    const std::pair<const char*, const char*> cases[] = {
        {"042017", "042 017"}, {"000123", "000 123"},  {"123456", "123 456"},
        {"12345", "12345"},    {"1234567", "1234567"}, {"", ""},
    };
    for (const auto& [code, shown] : cases) {
        EXPECT_EQ(CompanionMenuView::formattedCode(QLatin1String(code)), QLatin1String(shown))
            << code;
    }
}

using CompanionMenuViewTest = PanelFixture;

TEST_F(CompanionMenuViewTest, IsThreeHundredWideOnTheBackgroundColour) {
    CompanionMenuView& view = showPanel();
    EXPECT_EQ(view.width(), CompanionMenuView::panelWidth);
    EXPECT_EQ(view.palette().color(QPalette::Window), KOVATheme::bg());
    EXPECT_TRUE(view.autoFillBackground());
    EXPECT_EQ(child<QWidget>("wordmark")->accessibleName(), QStringLiteral("KOVA.HUB"));
    EXPECT_EQ(child<QLabel>("companion")->text(), QStringLiteral("Companion"));
}

TEST_F(CompanionMenuViewTest, ShowsTheCurrentCodeSelectableInLargeEqualDigits) {
    showPanel();
    auto* code = child<QLabel>("pairingCode");
    EXPECT_EQ(code->text(), CompanionMenuView::formattedCode(listener->pairingCode()));
    EXPECT_TRUE(code->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(code->font().pixelSize(), 32);
    EXPECT_EQ(code->font().weight(), QFont::Medium);
    EXPECT_EQ(code->font().letterSpacing(), 4.0);
    EXPECT_EQ(code->palette().color(QPalette::WindowText), KOVATheme::text());
}

TEST_F(CompanionMenuViewTest, RegenerateGivesANewSixDigitCodeEveryTime) {
    showPanel();
    auto* regenerate = child<QAbstractButton>("regenerateCode");
    EXPECT_EQ(regenerate->size(), QSize(28, 28));
    EXPECT_EQ(regenerate->toolTip(), japanese("コードを再生成"));
    const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    QString previous = listener->pairingCode();
    for (int round = 0; round < 5; ++round) {
        click("regenerateCode");
        const QString code = listener->pairingCode();
        EXPECT_TRUE(sixDigits.match(code).hasMatch()) << code.toStdString();
        EXPECT_NE(code, previous);
        EXPECT_EQ(child<QLabel>("pairingCode")->text(), CompanionMenuView::formattedCode(code));
        previous = code;
    }
}

TEST_F(CompanionMenuViewTest, WithoutPhonesBothStatusRowsSayNone) {
    showPanel();
    EXPECT_EQ(child<StatusRow>("connectedRow")->label(), japanese("接続中の iPhone"));
    EXPECT_EQ(child<StatusRow>("pairedRow")->label(), japanese("ペアリング済み"));
    EXPECT_EQ(rowValue("connectedRow"), japanese("なし"));
    EXPECT_EQ(rowValue("pairedRow"), japanese("なし"));
}

TEST_F(CompanionMenuViewTest, CountsPairedPhonesAndListsConnectedOnesByName) {
    showPanel();
    // Paired in this order; the connected ones are listed in code-point order.
    for (const char* name : {"B", "A", "C"}) {
        PhoneConnection& phone = connectPhone();
        pair(phone, QStringLiteral("id-") + QLatin1String(name), QLatin1String(name));
    }
    ASSERT_TRUE(waitUntil([&] { return listener->connectedDeviceNames().size() == 3; }));
    EXPECT_EQ(rowValue("pairedRow"), japanese("3 台"));
    EXPECT_EQ(rowValue("connectedRow"), japanese("A、B、C"));

    phones.back()->close();  // "C" leaves
    ASSERT_TRUE(waitUntil([&] { return listener->connectedDeviceNames().size() == 2; }));
    EXPECT_EQ(rowValue("connectedRow"), japanese("A、B"));
    EXPECT_EQ(rowValue("pairedRow"), japanese("3 台"));
}

TEST_F(CompanionMenuViewTest, DotIsAccentAndSaysListeningInBothAppearances) {
    showPanel();
    auto* dot = child<StatusDot>("statusDot");
    for (const auto& [window, appearance] :
         {std::pair{AppearanceScope::dark(), KOVATheme::Appearance::dark},
          std::pair{AppearanceScope::light(), KOVATheme::Appearance::light}}) {
        const AppearanceScope scope(window);
        EXPECT_EQ(dot->colour(), KOVATheme::colour(KOVAColour::accent, appearance));
        EXPECT_EQ(dot->accessibleName(), japanese("待受中"));
        EXPECT_EQ(dot->size(), QSize(8, 8));
    }
}

TEST_F(CompanionMenuViewTest, WithoutTrustOffersTheSettingsButtonWhichChecksAgain) {
    trust.trusted = false;
    showPanel();  // showing the panel reads the trust
    EXPECT_FALSE(listener->accessibilityTrusted());
    EXPECT_FALSE(child<QWidget>("accessibilityGranted")->isVisible());
    auto* openSettings = child<QAbstractButton>("openAccessibilitySettings");
    EXPECT_TRUE(openSettings->isVisible());
    EXPECT_EQ(openSettings->text(), japanese("もう一度確かめる"));
    // The row and its note say what the keyboard buttons answer: what is missing here.
    EXPECT_EQ(openSettings->toolTip(), ActionExecutor::keyboardAccessMissingText());
    EXPECT_EQ(child<QLabel>("accessibilityNote")->text(),
              ActionExecutor::keyboardAccessMissingText());

    trust.trusted = true;  // say an X display with XTEST came up
    click("openAccessibilitySettings");
    EXPECT_EQ(trust.prompts, 1);
    EXPECT_TRUE(listener->accessibilityTrusted());
    EXPECT_TRUE(child<QLabel>("accessibilityGranted")->isVisible());
    EXPECT_EQ(child<QLabel>("accessibilityGranted")->text(), japanese("許可済み"));
    EXPECT_FALSE(openSettings->isVisible());
    EXPECT_TRUE(child<QLabel>("accessibilityNote")->text().contains(QStringLiteral("Wayland")));
}

// Where the desktop portal asks the user, the row says where the answer stands and offers to
// ask again after a no.
TEST_F(CompanionMenuViewTest, ThePortalsAnswerIsShownAndARefusalCanBeAskedAgain) {
    const std::vector<std::tuple<PortalConsent::State, bool, const char*>> states{
        {PortalConsent::State::notAsked, true, "まだ許可されていません"},
        {PortalConsent::State::allowed, true, "この実行中は許可済み"},
        {PortalConsent::State::refused, false, "拒否されました"},
    };
    for (const auto& [state, trusted, text] : states) {
        trust.consent = state;
        trust.trusted = trusted;
        showPanel();  // a fresh panel reads the trust as it shows
        EXPECT_EQ(child<QLabel>("accessibilityGranted")->text(), japanese(text));
        EXPECT_TRUE(child<QLabel>("accessibilityGranted")->isVisible());
        EXPECT_EQ(child<QWidget>("openAccessibilitySettings")->isVisible(), !trusted) << text;
    }
    auto* askAgain = child<QAbstractButton>("openAccessibilitySettings");
    EXPECT_EQ(askAgain->text(), japanese("もう一度たずねる"));
    EXPECT_EQ(child<QLabel>("accessibilityNote")->text(),
              ActionExecutor::keyboardAccessRefusedText());
    trust.trusted = true;  // what asking again does to the portal's trust
    click("openAccessibilitySettings");
    EXPECT_EQ(trust.prompts, 1);
    EXPECT_FALSE(askAgain->isVisible());
}

TEST_F(CompanionMenuViewTest, ShowingThePanelReadsTheTrustAgain) {
    showPanel();
    EXPECT_TRUE(listener->accessibilityTrusted());
    panel->hide();
    trust.trusted = false;
    panel->show();
    EXPECT_FALSE(listener->accessibilityTrusted());
    EXPECT_TRUE(child<QWidget>("openAccessibilitySettings")->isVisible());
}

// A listener that cannot listen (its port is taken) shows the dot muted, "停止中".
TEST(CompanionMenuViewStopped, DotIsMutedAndSaysStoppedInBothAppearances) {
    ListenerParts parts;
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost));
    HubServices services = parts.services();
    services.port = occupant.serverPort();
    HubListener listener(services);
    listener.init();
    ASSERT_FALSE(listener.isRunning());
    AutostartEntry autostart(parts.home.filePath(QStringLiteral("autostart")),
                             QStringLiteral("kovahub-companion"));
    CompanionMenuView view(listener, &parts.trust, autostart);
    auto* dot = view.findChild<StatusDot*>(QStringLiteral("statusDot"));
    ASSERT_NE(dot, nullptr);
    for (const auto& [window, appearance] :
         {std::pair{AppearanceScope::dark(), KOVATheme::Appearance::dark},
          std::pair{AppearanceScope::light(), KOVATheme::Appearance::light}}) {
        const AppearanceScope scope(window);
        EXPECT_EQ(dot->colour(), KOVATheme::colour(KOVAColour::text3, appearance));
        EXPECT_EQ(dot->accessibleName(), japanese("停止中"));
    }
}

class ForgetDialogTest : public PanelFixture {
  protected:
    // Two paired phones, both connected; then "ペアリングをすべて解除".
    QMessageBox* pairTwoAndAskToForget() {
        showPanel();
        pair(connectPhone(), QStringLiteral("id-a"), QStringLiteral("A"));
        pair(connectPhone(), QStringLiteral("id-b"), QStringLiteral("B"));
        EXPECT_TRUE(waitUntil([&] { return listener->connectedDeviceNames().size() == 2; }));
        click("forgetAll");
        auto* dialog = panel->findChild<QMessageBox*>(QStringLiteral("forgetDialog"));
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->text(), japanese("すべてのペアリングを解除しますか？"));
        }
        return dialog;
    }

    static QAbstractButton* button(QMessageBox* dialog, const char* text) {
        for (QAbstractButton* candidate : dialog->buttons()) {
            if (candidate->text() == QString::fromUtf8(text)) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    static void choose(QMessageBox* dialog, const char* text) {
        if (QAbstractButton* target = button(dialog, text)) {
            QTest::mouseClick(target, Qt::LeftButton);
        }
    }
};

TEST_F(ForgetDialogTest, CancelKeepsEveryPairingAndConnection) {
    QMessageBox* dialog = pairTwoAndAskToForget();
    ASSERT_NE(dialog, nullptr);
    choose(dialog, "キャンセル");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(listener->pairedDeviceNames().size(), 2);
    EXPECT_EQ(rowValue("pairedRow"), japanese("2 台"));
    EXPECT_FALSE(phones[0]->waitForClosed(200ms));
    EXPECT_EQ(rowValue("connectedRow"), japanese("A、B"));
}

TEST_F(ForgetDialogTest, ForgetDropsEveryPairingAndEveryConnectedPhone) {
    QMessageBox* dialog = pairTwoAndAskToForget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->buttonRole(button(dialog, "解除")), QMessageBox::DestructiveRole);
    EXPECT_EQ(dialog->buttonRole(button(dialog, "キャンセル")), QMessageBox::RejectRole);
    choose(dialog, "解除");
    EXPECT_FALSE(dialog->isVisible());
    for (auto& phone : phones) {
        EXPECT_TRUE(phone->waitForClosed(5s));
    }
    EXPECT_TRUE(waitUntil([&] { return listener->connectedDeviceNames().isEmpty(); }));
    EXPECT_EQ(rowValue("pairedRow"), japanese("なし"));
    EXPECT_EQ(rowValue("connectedRow"), japanese("なし"));
}

// The old tokens would still be in the store: the panel must not say "なし" as if the phones
// were gone. It says why, under the paired count, until a forget succeeds.
TEST_F(ForgetDialogTest, AForgetTheTokenStoreRefusesSaysWhyUnderThePairedCount) {
    QMessageBox* dialog = pairTwoAndAskToForget();
    ASSERT_NE(dialog, nullptr);
    auto* problem = child<QLabel>("forgetProblem");
    EXPECT_FALSE(problem->isVisible());
    const int heightBefore = panel->height();
    tokens.failWrites = true;
    choose(dialog, "解除");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().startsWith(japanese("ペアリング情報を消去できませんでした")))
        << problem->text().toStdString();
    EXPECT_TRUE(problem->text().contains(QStringLiteral("the memory store refused the write")));
    EXPECT_EQ(problem->font().pixelSize(), 11);
    EXPECT_EQ(problem->palette().color(QPalette::WindowText), KOVATheme::text2());
    EXPECT_TRUE(problem->wordWrap());
    EXPECT_GT(panel->height(), heightBefore);
    EXPECT_EQ(rowValue("pairedRow"), japanese("2 台"));
    EXPECT_EQ(panel->findChild<QMessageBox*>(), dialog);  // no second dialog: the panel says it

    tokens.failWrites = false;
    click("forgetAll");
    choose(dialog, "解除");
    EXPECT_FALSE(problem->isVisible());
    EXPECT_EQ(panel->height(), heightBefore);
    EXPECT_EQ(rowValue("pairedRow"), japanese("なし"));
}

class PendingPairingTest : public PanelFixture, public ::testing::WithParamInterface<bool> {};

// The user answers a waiting phone from the panel: "許可" pairs it, "拒否" refuses it.
TEST_P(PendingPairingTest, ThePhoneWaitsAtTheTopOfThePanelForTheAnswer) {
    const bool allow = GetParam();
    user = User::away;
    showPanel();
    auto* request = child<QWidget>("pairingRequest");
    EXPECT_FALSE(request->isVisible());
    const int heightBefore = panel->height();

    PhoneConnection& phone = connectPhone();
    helloAndSubmitCode(phone, listener->pairingCode(), QStringLiteral("id-aya"),
                       japanese("Aya の iPhone"));
    ASSERT_TRUE(waitUntil([&] { return listener->hasPendingPairing(); }));
    EXPECT_TRUE(request->isVisible());
    EXPECT_GT(panel->height(), heightBefore);
    EXPECT_EQ(child<QLabel>("pairingRequestName")->text(), japanese("Aya の iPhone"));
    EXPECT_EQ(child<QLabel>("pairingRequestQuestion")->text(),
              japanese("ペアリングを求めています。許可しますか？"));

    click(allow ? "allowPairing" : "refusePairing");
    const HubMessage answer =
        expectMessage(phone, allow ? HubMessageKind::paired : HubMessageKind::error);
    EXPECT_EQ(answer.token.has_value(), allow);
    EXPECT_FALSE(request->isVisible());
    EXPECT_EQ(panel->height(), heightBefore);
    EXPECT_EQ(rowValue("pairedRow"), allow ? japanese("1 台") : japanese("なし"));
}

// A name with an escape sequence, a line break and a C1 control shows on one line, in the
// request banner and then in the connected list.
TEST_F(CompanionMenuViewTest, APhonesNameShowsWithItsControlCharactersReplaced) {
    user = User::away;
    showPanel();
    const QString name = QString::fromUtf8(
        "Aya\x1b]0;owned\x07\nMallory\xc2\x9b"
        "2J");
    const QString shown = withControlCharactersReplaced(name);
    ASSERT_EQ(shown.count(QChar(0xfffd)), 4);
    PhoneConnection& phone = connectPhone();
    helloAndSubmitCode(phone, listener->pairingCode(), QStringLiteral("id-m"), name);
    ASSERT_TRUE(waitUntil([&] { return listener->hasPendingPairing(); }));
    auto* banner = child<QLabel>("pairingRequestName");
    EXPECT_EQ(banner->text(), shown);
    EXPECT_EQ(banner->toolTip(), shown);
    click("allowPairing");
    expectMessage(phone, HubMessageKind::paired);
    ASSERT_TRUE(waitUntil([&] { return listener->connectedDeviceNames().size() == 1; }));
    EXPECT_EQ(listener->connectedDeviceNames(), QStringList{name});
    EXPECT_EQ(rowValue("connectedRow"), shown);
}

INSTANTIATE_TEST_SUITE_P(Answers, PendingPairingTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "allow" : "refuse"; });

TEST_F(CompanionMenuViewTest, LoginSwitchWritesAndRemovesTheAutostartEntry) {
    showPanel();
    auto* login = child<KOVASwitch>("launchAtLogin");
    EXPECT_FALSE(login->isChecked());
    EXPECT_EQ(login->accessibleName(), japanese("ログイン時に起動"));

    click("launchAtLogin");
    EXPECT_TRUE(login->isChecked());
    QFile entry(autostart->filePath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=/usr/bin/kovahub-companion\n"));
    entry.close();
    EXPECT_TRUE(autostart->isEnabled());

    click("launchAtLogin");
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(QFile::exists(autostart->filePath()));
}

// A folder that cannot be written (here a file stands where it should be) keeps the switch off.
TEST_F(CompanionMenuViewTest, LoginSwitchFallsBackWhenTheEntryCannotBeWritten) {
    QFile blocker(autostartDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    showPanel();
    click("launchAtLogin");
    EXPECT_FALSE(child<KOVASwitch>("launchAtLogin")->isChecked());
    EXPECT_FALSE(autostart->isEnabled());
}

TEST_F(CompanionMenuViewTest, LoginSwitchStartsFromTheEntryAsItIsWhenThePanelIsMade) {
    ASSERT_TRUE(autostart->setEnabled(true));
    showPanel();
    EXPECT_TRUE(child<KOVASwitch>("launchAtLogin")->isChecked());
}

TEST_F(CompanionMenuViewTest, EditAndQuitAskTheApplication) {
    showPanel();
    QSignalSpy editor(panel.get(), &CompanionMenuView::editorRequested);
    QSignalSpy quit(panel.get(), &CompanionMenuView::quitRequested);
    auto* edit = child<QAbstractButton>("editDecks");
    EXPECT_EQ(edit->text(), japanese("KOVA.HUB を編集…"));
    EXPECT_EQ(edit->toolTip(), japanese("接続中の iPhone のデッキと外観を編集"));
    click("editDecks");
    EXPECT_EQ(editor.count(), 1);
    EXPECT_EQ(quit.count(), 0);
    click("quit");
    EXPECT_EQ(quit.count(), 1);
}

}  // namespace
}  // namespace kova
