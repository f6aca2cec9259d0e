#include <QRegularExpression>
#include <QThreadPool>

#include "HubHomeFixture.h"
#include "hub/EventLog.h"

namespace kova {
namespace {

using Status = PhoneConnection::Received::Status;

class HubActions : public HubFixture {
  protected:
    PhoneConnection& authorizedPhone() {
        PhoneConnection& phone = connectPhone();
        pair(phone, QStringLiteral("A"), QStringLiteral("Aya"));
        return phone;
    }

    static HubMessage execute(const std::optional<DeckButton>& button) {
        HubMessage message = HubMessage::make(HubMessageKind::execute);
        message.action = button;
        return message;
    }

    static DeckButton button(HubActionType type) {
        DeckButton b;
        b.id = QUuid::createUuid();
        b.type = type;
        b.label = QStringLiteral("label");
        b.symbol = QStringLiteral("star");
        return b;
    }

    static HubMessage typeText(const std::optional<QString>& text) {
        HubMessage message = HubMessage::make(HubMessageKind::typeText);
        message.text = text;
        return message;
    }

    QStringList loggedEvents() const { return logLines(); }
};

// The same listener with the event log of the application: the file, each line stamped.
class HubActionsToTheLogFile : public HubActions {
  protected:
    void configure(HubServices& services) override { services.events = nullptr; }

    QStringList fileLines() const {
        QFile log(EventLog::path());
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(HubActions, UnauthorizedRequestsGetTheirRefusalsOrNothing) {
    PhoneConnection& phone = connectPhone();
    phone.send(execute(button(HubActionType::keystroke)));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
              QStringLiteral("認証されていません。再接続してください"));
    phone.send(typeText(QStringLiteral("hi")));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
              QStringLiteral("認証されていません"));
    for (HubMessageKind kind : {HubMessageKind::requestApps, HubMessageKind::requestFileList,
                                HubMessageKind::requestFile, HubMessageKind::setSchedule}) {
        phone.send(HubMessage::make(kind));
        EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
                  QStringLiteral("認証されていません"));
    }
    HubMessage icon = HubMessage::make(HubMessageKind::requestIcon);
    icon.bundleId = QStringLiteral("org.example.Editor");
    phone.send(icon);
    phone.send(HubMessage::make(HubMessageKind::settingsDoc));
    EXPECT_EQ(phone.receive(200ms).status, Status::timedOut);
    EXPECT_TRUE(keyboard.events.isEmpty());
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(HubActions, KeystrokeIsPostedAnsweredAndLogged) {
    PhoneConnection& phone = authorizedPhone();
    DeckButton copy = button(HubActionType::keystroke);
    copy.keys = QStringLiteral("cmd+c");
    phone.send(execute(copy));
    const HubMessage result = expectMessage(phone, HubMessageKind::result);
    EXPECT_EQ(result.ok, true);
    EXPECT_FALSE(result.message);
    EXPECT_EQ(keyboard.events, (QStringList{QStringLiteral("key 8 0x100000 down"),
                                            QStringLiteral("key 8 0x100000 up")}));
    EXPECT_EQ(loggedEvents(), QStringList{QStringLiteral("execute keystroke cmd+c → ok")});
}

TEST_F(HubActionsToTheLogFile, AnActionIsOneStampedLineInTheFile) {
    PhoneConnection& phone = authorizedPhone();
    DeckButton copy = button(HubActionType::keystroke);
    copy.keys = QStringLiteral("cmd+c");
    phone.send(execute(copy));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::result).ok, true);
    const QRegularExpression stamp(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ execute keystroke cmd\\+c → ok$"));
    ASSERT_EQ(fileLines().size(), 1);
    EXPECT_TRUE(stamp.match(fileLines().value(0)).hasMatch()) << fileLines().value(0).toStdString();
}

TEST_F(HubActions, ExecuteWithoutActionIsAFailedResult) {
    PhoneConnection& phone = authorizedPhone();
    phone.send(execute(std::nullopt));
    const HubMessage result = expectMessage(phone, HubMessageKind::result);
    EXPECT_EQ(result.ok, false);
    EXPECT_EQ(result.message, QStringLiteral("アクションがありません"));
}

TEST_F(HubActions, PhoneSideButtonIsRefusedAndLoggedWithADash) {
    PhoneConnection& phone = authorizedPhone();
    phone.send(execute(button(HubActionType::clockPanel)));
    const HubMessage result = expectMessage(phone, HubMessageKind::result);
    EXPECT_EQ(result.ok, false);
    EXPECT_EQ(result.message, QStringLiteral("この操作は iPhone 側で実行されます"));
    EXPECT_EQ(loggedEvents(),
              QStringList{
                  QStringLiteral("execute clockPanel - → NG: この操作は iPhone 側で実行されます")});
}

TEST_F(HubActions, ShortcutWithoutANameStartsNothing) {
    PhoneConnection& phone = authorizedPhone();
    DeckButton shortcut = button(HubActionType::runShortcut);
    shortcut.shortcutName = QString();
    phone.send(execute(shortcut));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::result).message,
              QStringLiteral("ショートカット名が設定されていません"));
    EXPECT_TRUE(shortcuts.names.isEmpty());
}

TEST_F(HubActions, LaterAnswersAreSentWhenTheyCome) {
    workspace.applications = {QStringLiteral("org.gnome.Nautilus")};
    PhoneConnection& phone = authorizedPhone();
    DeckButton files = button(HubActionType::launchApp);
    files.bundleId = QStringLiteral("org.gnome.Nautilus");
    phone.send(execute(files));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::result).ok, true);
    EXPECT_EQ(workspace.launched, QStringList{QStringLiteral("org.gnome.Nautilus")});
    EXPECT_EQ(loggedEvents(),
              QStringList{QStringLiteral("execute launchApp org.gnome.Nautilus → ok")});
}

TEST_F(HubActions, TypedTextIsAnsweredWithItsCountAndLogged) {
    PhoneConnection& phone = authorizedPhone();
    phone.send(typeText(QStringLiteral("こんにちは")));
    const HubMessage result = expectMessage(phone, HubMessageKind::result);
    EXPECT_EQ(result.ok, true);
    EXPECT_EQ(result.message, QStringLiteral("5 字を送信しました"));
    phone.send(typeText(std::nullopt));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::result).message,
              QStringLiteral("テキストがありません"));
    EXPECT_EQ(loggedEvents(),
              (QStringList{QStringLiteral("typeText 5 字 → ok"),
                           QStringLiteral("typeText 0 字 → NG: テキストがありません")}));
}

TEST_F(HubActions, OverlongTextPostsNothing) {
    PhoneConnection& phone = authorizedPhone();
    phone.send(typeText(QString(5001, u'x')));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::result).message,
              QStringLiteral("5000 字を超えるテキストは送れません"));
    EXPECT_TRUE(keyboard.events.isEmpty());
}

TEST_F(HubActions, TrustIsRefreshedAfterEveryAction) {
    PhoneConnection& phone = authorizedPhone();
    EXPECT_TRUE(listener->accessibilityTrusted());
    trust.trusted = false;
    DeckButton copy = button(HubActionType::keystroke);
    copy.keys = QStringLiteral("cmd+c");
    phone.send(execute(copy));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::result).ok, false);
    EXPECT_FALSE(listener->accessibilityTrusted());
    EXPECT_EQ(trust.prompts, 1);
}

TEST_F(HubActions, PhoneSentResultsGetNoReply) {
    PhoneConnection& phone = authorizedPhone();
    phone.send(HubMessage::result(true));
    EXPECT_EQ(phone.receive(200ms).status, Status::timedOut);
}

// Typing runs on the input thread: while one phone types a long text, another phone's pings are
// answered at once, and the text's result comes when the typing is done.
TEST_F(HubActions, TypingHoldsUpNoOtherPhone) {
    keyboard.textDelay = 30ms;  // 100 chunks: three seconds of typing
    PhoneConnection& typist = authorizedPhone();
    PhoneConnection& other = connectPhone();
    pair(other, QStringLiteral("B"), QStringLiteral("Ben"));

    typist.send(typeText(QString(2000, u'x')));
    for (int ping = 0; ping < 3; ++ping) {
        other.send(HubMessage::make(HubMessageKind::ping));
        expectMessage(other, HubMessageKind::pong);
    }
    EXPECT_EQ(typist.receive(0ms).status, Status::timedOut) << "the result came before the text";
    const auto typed = typist.receive(20s);
    ASSERT_TRUE(typed.message);
    EXPECT_EQ(typed.message->message, QStringLiteral("2000 字を送信しました"));
    EXPECT_EQ(keyboard.events.count(QStringLiteral("pause 8")), 100);
}

class HubActionsAtHome : public HubHomeFixture {};

// Shortcuts that take their time, more than the request pool has threads, hold up no folder
// listing.
TEST_F(HubActionsAtHome, SlowShortcutsHoldUpNoFolderListing) {
    std::promise<void> shortcutsEnd;
    shortcuts.runsEnd = shortcutsEnd.get_future().share();
    PhoneConnection& phone = connectPhone();
    pair(phone, QStringLiteral("A"), QStringLiteral("Aya"));
    const int slowShortcuts = QThreadPool::globalInstance()->maxThreadCount() + 1;
    for (int i = 0; i < slowShortcuts; ++i) {
        HubMessage message = HubMessage::make(HubMessageKind::execute);
        DeckButton shortcut;
        shortcut.id = QUuid::createUuid();
        shortcut.type = HubActionType::runShortcut;
        shortcut.shortcutName = QStringLiteral("Slow %1").arg(i);
        message.action = shortcut;
        phone.send(message);
    }
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(shortcuts.mutex);
        return shortcuts.names.size() == slowShortcuts;
    }));

    HubMessage listing = HubMessage::make(HubMessageKind::requestFileList);
    listing.path = home;
    phone.send(listing);
    expectMessage(phone, HubMessageKind::fileList);

    shortcutsEnd.set_value();
    for (int i = 0; i < slowShortcuts; ++i) {
        EXPECT_EQ(expectMessage(phone, HubMessageKind::result).ok, true);
    }
}

}  // namespace
}  // namespace kova
