// The panel over a real listener on loopback, with real phone connections, drawn by real Qt
// widgets on the offscreen platform and clicked as a user clicks.
#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>

#include "actions/ActionExecutor.h"
#include "app/CompanionMenuView.h"
#include "app/ServiceStatusSection.h"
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
    advertiser.advertiseAs(QStringLiteral("Test Desk"));
    auto* dot = child<StatusDot>("statusDot");
    EXPECT_TRUE(dot->isFilled());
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
    auto* service = view.findChild<StatusRow*>(QStringLiteral("serviceRow"));
    auto* advertising = view.findChild<StatusRow*>(QStringLiteral("advertisingRow"));
    ASSERT_TRUE(service && advertising);
    EXPECT_EQ(service->value(), japanese("停止中"));
    EXPECT_EQ(service->toolTip(), listener.listenError());
    EXPECT_EQ(advertising->value(), japanese("公開していません"));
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

// The text of a note as a person reads it (the path in it may break after each "/").
QString readable(const QLabel* label) {
    return label->text().remove(QChar(0x200B));
}

// The dot's middle pixel as drawn: the colour of a filled dot, the background inside a ring.
QColor dotCentre(StatusDot* dot) {
    return QColor(dot->grab().toImage().pixel(dot->width() / 2, dot->height() / 2));
}

// Whether phones can find the companion, and why not, follows the advertiser as it moves.
TEST_F(CompanionMenuViewTest, TheServiceRowsFollowTheAdvertiserLive) {
    using State = ServiceAdvertiser::State;
    using Reason = ServiceAdvertiser::Reason;
    showPanel();
    EXPECT_EQ(advertiser.advertiseCalls, 1);
    EXPECT_EQ(advertiser.askedPort, listener->port());
    auto* service = child<StatusRow>("serviceRow");
    EXPECT_EQ(service->label(), japanese("サービス"));
    EXPECT_EQ(service->value(), japanese("待受中 · ポート %1").arg(listener->port()));
    EXPECT_EQ(child<StatusRow>("advertisingRow")->label(), japanese("公開"));

    struct Case {
        State state;
        Reason reason;
        const char* name;  // advertised under it
        const char* value;
        const char* note;  // none: no note
    };
    const Case cases[] = {
        {State::advertised, Reason::none, "Test Desk", "「Test Desk」として公開中", nullptr},
        {State::registering, Reason::daemonNotRunning, nullptr, "まだ公開されていません",
         "avahi-daemon が動いていません。動き出すと公開します。それまでは iPhone "
         "からこのコンピュータが見つかりません。"},
        {State::registering, Reason::noSystemBus, nullptr, "まだ公開されていません",
         "システムのメッセージバス（D-Bus）がないため、avahi-daemon に接続できません。iPhone "
         "からこのコンピュータが見つかりません。"},
        {State::registering, Reason::connecting, nullptr, "まだ公開されていません",
         "avahi-daemon に接続しています。"},
        {State::registering, Reason::registeringHostName, nullptr, "まだ公開されていません",
         "avahi-daemon がこのコンピュータのホスト名を登録しています。"},
        {State::registering, Reason::confirmingName, nullptr, "まだ公開されていません",
         "avahi-daemon がネットワークで名前を確かめています。"},
        {State::failed, Reason::daemonError, nullptr, "公開できません",
         "avahi-daemon が公開できませんでした（Not permitted）。iPhone "
         "からこのコンピュータが見つかりません。"},
        {State::advertised, Reason::none, "Test Desk #2", "「Test Desk #2」として公開中", nullptr},
    };
    auto* note = child<QLabel>("advertisingNote");
    auto* dot = child<StatusDot>("statusDot");
    std::optional<int> heightWithoutNote;
    for (const Case& c : cases) {
        if (c.name != nullptr) {
            advertiser.advertiseAs(QString::fromUtf8(c.name));
        } else {
            advertiser.set(
                c.state, c.reason,
                c.reason == Reason::daemonError ? QStringLiteral("Not permitted") : QString());
        }
        SCOPED_TRACE(c.value);
        EXPECT_EQ(rowValue("advertisingRow"), japanese(c.value));
        EXPECT_EQ(note->isVisible(), c.note != nullptr);
        if (c.note != nullptr) {
            EXPECT_EQ(note->text(), japanese(c.note));
            EXPECT_EQ(note->palette().color(QPalette::WindowText), KOVATheme::text3());
            ASSERT_TRUE(heightWithoutNote.has_value());
            EXPECT_GT(panel->height(), *heightWithoutNote);  // the note has its room
        } else {
            heightWithoutNote = heightWithoutNote.value_or(panel->height());
            EXPECT_EQ(panel->height(), *heightWithoutNote);
        }
        const bool findable = c.state == State::advertised;
        EXPECT_EQ(dot->state(),
                  findable ? StatusDot::State::findable : StatusDot::State::unfindable);
        EXPECT_EQ(dot->accessibleName(),
                  findable ? japanese("待受中") : japanese("待受中（iPhone から見つかりません）"));
        EXPECT_EQ(dotCentre(dot), findable ? KOVATheme::accent() : KOVATheme::bg());
        EXPECT_EQ(dot->colour(), findable ? KOVATheme::accent() : KOVATheme::text2());
        EXPECT_EQ(rowValue("serviceRow"), japanese("待受中 · ポート %1").arg(listener->port()));
    }
}

// Where the tokens are kept shows only when it is not the Secret Service, with why and where.
TEST_F(CompanionMenuViewTest, TheTokenFileIsNamedWithWhyItIsUsed) {
    using Why = TokenStorePlace::Why;
    const QString file = QDir::homePath() + QStringLiteral(
                                                "/.local/share/KOVAHubCompanion/"
                                                "credentials.json");
    const QString shownFile = QStringLiteral("~/.local/share/KOVAHubCompanion/credentials.json");
    const std::vector<std::pair<Why, QString>> cases{
        {Why::secretService, {}},
        {Why::noAnswer,
         japanese("Secret Service が 3 秒以内に応答しなかったため、ペアリングのトーク"
                  "ンはこのユーザーだけが読めるファイルに保存しています：") +
             shownFile},
        {Why::refused,
         japanese("Secret Service を使えなかったため、ペアリングのトークンはこのユーザー"
                  "だけが読めるファイルに保存しています：") +
             shownFile},
    };
    for (const auto& [why, text] : cases) {
        tokenStore = {why, why == Why::secretService ? QString() : file, std::chrono::seconds(3),
                      QStringLiteral("no Secret Service answered within 3 s")};
        showPanel();
        auto* row = child<StatusRow>("tokenStoreRow");
        auto* note = child<QLabel>("tokenStoreNote");
        EXPECT_EQ(row->isVisible(), !text.isEmpty());
        EXPECT_EQ(note->isVisible(), !text.isEmpty());
        if (text.isEmpty()) {
            continue;
        }
        EXPECT_EQ(row->label(), japanese("トークンの保存先"));
        EXPECT_EQ(row->value(), japanese("ファイル（0600）"));
        EXPECT_EQ(readable(note), text);
        EXPECT_EQ(note->toolTip(), tokenStore.problem);
        // The long path wraps inside the panel instead of widening it.
        EXPECT_LE(note->width(), CompanionMenuView::panelWidth - 32);
        EXPECT_EQ(panel->width(), CompanionMenuView::panelWidth);
    }
}

TEST(ServiceStatusSectionPath, TheHomeFolderIsShownAsATildeAndEverySlashMayBreak) {
    const QString home = QDir::homePath();
    const QChar breakAfter(0x200B);
    const std::vector<std::pair<QString, QString>> cases{
        {home + QStringLiteral("/a/b.json"), QStringLiteral("~/") + breakAfter +
                                                 QStringLiteral("a/") + breakAfter +
                                                 QStringLiteral("b.json")},
        {QStringLiteral("/srv/x"), QStringLiteral("/") + breakAfter + QStringLiteral("srv/") +
                                       breakAfter + QStringLiteral("x")},
        {home + QStringLiteral("other/x"),
         QString(home + QStringLiteral("other/x")).replace(u'/', QStringLiteral("/") + breakAfter)},
    };
    for (const auto& [path, shown] : cases) {
        EXPECT_EQ(ServiceStatusSection::wrappablePath(path), shown) << path.toStdString();
    }
}

// Without an advertiser at all the panel says phones cannot find it.
TEST(CompanionMenuViewUnadvertised, SaysPhonesCannotFindItAndShowsARing) {
    ListenerParts parts;
    HubListener listener(parts.services());
    listener.init();
    ASSERT_TRUE(listener.isRunning());
    AutostartEntry autostart(parts.home.filePath(QStringLiteral("autostart")),
                             QStringLiteral("kovahub-companion"));
    CompanionMenuView view(listener, &parts.trust, autostart);
    view.show();
    auto* advertising = view.findChild<StatusRow*>(QStringLiteral("advertisingRow"));
    auto* note = view.findChild<QLabel*>(QStringLiteral("advertisingNote"));
    auto* dot = view.findChild<StatusDot*>(QStringLiteral("statusDot"));
    ASSERT_TRUE(advertising && note && dot);
    EXPECT_EQ(advertising->value(), japanese("公開していません"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), japanese("iPhone からはこのコンピュータが見つかりません。"));
    EXPECT_EQ(dot->state(), StatusDot::State::unfindable);
    EXPECT_EQ(dotCentre(dot), KOVATheme::bg());
}

// Tab stops only on what can be used, from the top of the panel to its bottom, and the
// focused control shows it.
TEST_F(CompanionMenuViewTest, TabGoesThroughTheControlsFromTopToBottom) {
    trust.trusted = false;  // "もう一度確かめる" is there too
    CompanionMenuView& view = showPanel();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QStringList stops;
    int lastTop = -1;
    QWidget* first = nullptr;
    for (int step = 0; step < 20; ++step) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (focused == first) {
            break;
        }
        if (first == nullptr && focused->objectName() == u"regenerateCode") {
            first = focused;
        }
        if (first != nullptr) {
            stops << focused->objectName();
            EXPECT_TRUE(focused->isEnabled() && focused->isVisible()) << stops.size();
            EXPECT_NE(qobject_cast<QAbstractButton*>(focused), nullptr)
                << focused->metaObject()->className() << " " << stops.size();
            const int top = focused->mapTo(&view, QPoint()).y();
            EXPECT_GE(top, lastTop) << focused->objectName().toStdString();
            lastTop = top;
            const QImage focusedLook = focused->grab().toImage();
            focused->clearFocus();
            EXPECT_NE(focused->grab().toImage(), focusedLook)
                << focused->objectName().toStdString() << " shows no focus";
            focused->setFocus(Qt::TabFocusReason);
        }
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->focusPolicy() & Qt::TabFocus) << label->objectName().toStdString();
    }
    EXPECT_EQ(stops, (QStringList{QStringLiteral("regenerateCode"),
                                  QStringLiteral("openAccessibilitySettings"),
                                  QStringLiteral("editDecks"), QStringLiteral("launchAtLogin"),
                                  QStringLiteral("forgetAll"), QStringLiteral("quit")}));
}

TEST_F(CompanionMenuViewTest, ReturnAndEnterPressTheFocusedButton) {
    CompanionMenuView& view = showPanel();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QSignalSpy editor(panel.get(), &CompanionMenuView::editorRequested);
    auto* edit = child<QAbstractButton>("editDecks");
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(editor.count(), 1);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(editor.count(), 2);
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(editor.count(), 3);
}

TEST_F(CompanionMenuViewTest, TheQuitKeyEndsTheCompanionFromThePanel) {
    EXPECT_TRUE(CompanionMenuView::quitKeys().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    CompanionMenuView& view = showPanel();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QSignalSpy quit(panel.get(), &CompanionMenuView::quitRequested);
    auto* edit = child<QAbstractButton>("editDecks");
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
}

// Whether all of `widget` is inside `outer` as drawn (a widget outside its scroll area's
// viewport is not on the screen).
bool wholeInside(const QWidget* widget, const QWidget* outer) {
    return outer->rect().contains(QRect(widget->mapTo(outer, QPoint()), widget->size()));
}

class HeightLimitTest : public PanelFixture {
  protected:
    // The panel with a phone waiting at the top, the tallest it usually gets; its height
    // before the phone asked.
    int showPanelWithARequest() {
        user = User::away;
        showPanel();
        const int heightBefore = panel->height();
        PhoneConnection& phone = connectPhone();
        helloAndSubmitCode(phone, listener->pairingCode(), QStringLiteral("id-aya"),
                           japanese("Aya の iPhone"));
        EXPECT_TRUE(waitUntil([&] { return child<QWidget>("pairingRequest")->isVisible(); }));
        return heightBefore;
    }

    QScrollBar* scrollBar() const { return child<QScrollArea>("panelScroll")->verticalScrollBar(); }
    QWidget* viewport() const { return child<QScrollArea>("panelScroll")->viewport(); }
};

// A limit the panel fits in changes nothing: same height, same picture, no scroll bar.
TEST_F(HeightLimitTest, WithRoomThePanelIsItsNaturalHeightWithoutAScrollBar) {
    showPanelWithARequest();
    ASSERT_FALSE(HasFailure());
    const int natural = panel->height();
    const QImage look = panel->grab().toImage();
    for (const int limit : {0, natural, natural + 1, 5000}) {
        SCOPED_TRACE(limit);
        panel->setHeightLimit(limit);
        EXPECT_EQ(panel->height(), natural);
        EXPECT_FALSE(scrollBar()->isVisible());
        EXPECT_EQ(panel->grab().toImage(), look);
    }
}

// Lower than the content, the panel is as high as the limit: the request stays whole at the
// top and the sections under it scroll; Tab takes the view down to 終了, which still works.
TEST_F(HeightLimitTest, UnderALowLimitTheRequestStaysAndTheRestScrollsIntoView) {
    const int withoutRequest = showPanelWithARequest();
    ASSERT_FALSE(HasFailure());
    const int natural = panel->height();
    const int limit = natural / 2;
    panel->setHeightLimit(limit);
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    EXPECT_EQ(panel->height(), limit);
    EXPECT_EQ(panel->width(), CompanionMenuView::panelWidth);
    EXPECT_TRUE(scrollBar()->isVisible());
    EXPECT_EQ(scrollBar()->value(), 0);
    for (const char* answer : {"allowPairing", "refusePairing"}) {
        auto* button = child<QWidget>(answer);
        EXPECT_TRUE(button->isVisible()) << answer;
        EXPECT_TRUE(wholeInside(button, panel.get())) << answer;
        EXPECT_FALSE(child<QScrollArea>("panelScroll")->isAncestorOf(button)) << answer;
    }
    auto* quit = child<QWidget>("quit");
    EXPECT_FALSE(wholeInside(quit, viewport()));

    auto* regenerate = child<QWidget>("regenerateCode");
    regenerate->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 10 && QApplication::focusWidget() != quit; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), quit);
    EXPECT_TRUE(wholeInside(quit, viewport()));
    EXPECT_GT(scrollBar()->value(), 0);
    QSignalSpy quitting(panel.get(), &CompanionMenuView::quitRequested);
    click("quit");
    EXPECT_EQ(quitting.count(), 1);

    // Back up to the code, and down by the bar, as a mouse does it.
    regenerate->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(wholeInside(regenerate, viewport()));
    EXPECT_FALSE(wholeInside(quit, viewport()));
    scrollBar()->setValue(scrollBar()->maximum());
    EXPECT_TRUE(wholeInside(quit, viewport()));
    EXPECT_TRUE(wholeInside(child<QWidget>("launchAtLogin"), viewport()));

    // Answered, the panel is still no higher than the limit; without one, as high as before.
    click("refusePairing");
    ASSERT_TRUE(waitUntil([&] { return !child<QWidget>("pairingRequest")->isVisible(); }));
    EXPECT_EQ(panel->height(), std::min(limit, withoutRequest));
    panel->setHeightLimit(0);
    EXPECT_EQ(panel->height(), withoutRequest);
    EXPECT_FALSE(scrollBar()->isVisible());
}

// The pixel of `area` (in panel coordinates) that differs most from `background`: where a
// text is drawn in full.
QColor strongestInk(const QImage& image, QRect area, const QColor& background) {
    QColor strongest = background;
    int most = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel(image.pixel(x, y));
            const int distance = std::abs(pixel.red() - background.red()) +
                                 std::abs(pixel.green() - background.green()) +
                                 std::abs(pixel.blue() - background.blue());
            if (distance > most) {
                most = distance;
                strongest = pixel;
            }
        }
    }
    return strongest;
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// A panel made in one appearance is drawn in the other after the palette changes, the muted
// texts included.
TEST_F(CompanionMenuViewTest, AChangeOfAppearanceRedrawsThePanelInTheNewColours) {
    advertiser.set(ServiceAdvertiser::State::registering,
                   ServiceAdvertiser::Reason::daemonNotRunning);
    showPanel();
    using Appearance = KOVATheme::Appearance;
    for (const auto& [window, appearance, other] :
         {std::tuple{AppearanceScope::dark(), Appearance::dark, Appearance::light},
          std::tuple{AppearanceScope::light(), Appearance::light, Appearance::dark}}) {
        const AppearanceScope scope(window);
        const QImage image = panel->grab().toImage();
        const QColor background = KOVATheme::colour(KOVAColour::bg, appearance);
        EXPECT_EQ(QColor(image.pixel(2, 2)), background);
        EXPECT_EQ(QColor(image.pixel(panel->width() - 3, panel->height() - 3)), background);
        for (const char* muted : {"companion", "advertisingNote"}) {
            auto* label = child<QLabel>(muted);
            const QRect area(label->mapTo(panel.get(), QPoint()), label->size());
            const QColor ink = strongestInk(image, area, background);
            EXPECT_LT(distance(ink, KOVATheme::colour(KOVAColour::text3, appearance)),
                      distance(ink, KOVATheme::colour(KOVAColour::text3, other)))
                << muted << " drawn in " << ink.name().toStdString();
            EXPECT_LT(distance(ink, KOVATheme::colour(KOVAColour::text3, appearance)), 24)
                << muted << " drawn in " << ink.name().toStdString();
        }
    }
}

}  // namespace
}  // namespace kova
