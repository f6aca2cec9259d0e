#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "editor/ProfileButtonRow.h"
#include "editor/ProfileEditorPane.h"

namespace kova {
namespace {

QString japanese(const char* text) {
    return QString::fromUtf8(text);
}

QStringList labels(const DeckPage& page) {
    QStringList result;
    for (const DeckButton& button : page.buttons) {
        result << button.label;
    }
    return result;
}

// Key events carrying each character as its text: QTest's keyClicks passes Latin-1 only, and
// the names here hold ideographic and no-break spaces.
void typeInto(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

class ProfileEditorPaneTest : public EditorFixture {
  protected:
    struct Edit {
        int pageIndex;
        std::optional<DeckButton> button;
    };

    void TearDown() override {
        pane.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditorFixture::TearDown();
    }

    static ProfileDocument document(const QList<DeckProfile>& profiles) {
        return ProfileDocument{7, profiles, 1};
    }

    // The phone sends `doc`; the pane then draws deck `index` of it, and, as the window does,
    // draws again from every document published.
    void open(const ProfileDocument& doc, int index = 0) {
        phoneSends(doc);
        shownIndex = index;
        pane = std::make_unique<ProfileEditorPane>(
            deckSync,
            [this](int pageIndex, const std::optional<DeckButton>& button) {
                edits.push_back({pageIndex, button});
            },
            [this] { ++deleteRequests; });
        QObject::connect(&deckSync, &DeckSync::latestProfileDocChanged, pane.get(),
                         [this] { redraw(); });
        redraw();
    }

    void select(int index) {
        shownIndex = index;
        redraw();
    }

    void redraw() { pane->showProfile(*deckSync.latestProfileDoc(), shownIndex); }

    QLineEdit* nameField() const {
        return pane->findChild<QLineEdit*>(QStringLiteral("profileName"));
    }

    QList<ProfileButtonRow*> rows() const { return pane->findChildren<ProfileButtonRow*>(); }

    static QAbstractButton* control(QWidget* row, const char* name) {
        return row->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    void rename(const QString& text) {
        nameField()->clear();
        typeInto(nameField(), text);
        QTest::keyClick(nameField(), Qt::Key_Return);
    }

    // A deck of one page with buttons A, B and C.
    static DeckProfile abcDeck() {
        return deck(QStringLiteral("Work"),
                    {button(HubActionType::keystroke, QStringLiteral("A")),
                     button(HubActionType::keystroke, QStringLiteral("B")),
                     button(HubActionType::keystroke, QStringLiteral("C"))});
    }

    std::unique_ptr<ProfileEditorPane> pane;
    int shownIndex = 0;
    std::vector<Edit> edits;
    int deleteRequests = 0;
};

TEST_F(ProfileEditorPaneTest, OffersToDeleteTheDeckOnlyWhenAnotherRemains) {
    open(document({deck(QStringLiteral("Home"))}));
    auto* remove = pane->findChild<QAbstractButton*>(QStringLiteral("deleteProfile"));
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isHidden());

    phoneSends(document({deck(QStringLiteral("Home")), deck(QStringLiteral("Work"))}));
    EXPECT_FALSE(remove->isHidden());
    EXPECT_EQ(remove->text(), japanese("プロファイルを削除"));
    remove->click();
    EXPECT_EQ(deleteRequests, 1);
    EXPECT_TRUE(nothingMoreSent());
}

TEST_F(ProfileEditorPaneTest, RenamePushesTheTrimmedNameOnceAndReturnAgainPushesNothing) {
    open(document({deck(QStringLiteral("Home")), deck(QStringLiteral("Old"))}), 1);
    EXPECT_EQ(nameField()->text(), QStringLiteral("Old"));
    EXPECT_EQ(nameField()->placeholderText(), japanese("プロファイル名"));

    rename(japanese("\u3000 仕事 \u00a0"));
    const ProfileDocument pushed = pushedProfiles();
    ASSERT_EQ(pushed.profiles.size(), 2);
    EXPECT_EQ(pushed.profiles.at(1).name, japanese("仕事"));
    EXPECT_EQ(pushed.profiles.at(0).name, QStringLiteral("Home"));
    EXPECT_EQ(pushed.version, 7);
    EXPECT_EQ(pushed.activeProfileIndex, 1);
    EXPECT_EQ(nameField()->text(), japanese("仕事"));

    QTest::keyClick(nameField(), Qt::Key_Return);
    EXPECT_TRUE(nothingMoreSent());
}

TEST_F(ProfileEditorPaneTest, BlankNameSendsNothingAndStaysInTheField) {
    open(document({deck(QStringLiteral("Home"))}));
    const QString blank = japanese("  \u3000 ");
    rename(blank);
    EXPECT_TRUE(nothingMoreSent());
    EXPECT_EQ(nameField()->text(), blank);
    EXPECT_EQ(deckSync.latestProfileDoc()->profiles.at(0).name, QStringLiteral("Home"));
}

TEST_F(ProfileEditorPaneTest, TypedNameIsDiscardedWhenAnotherDeckIsShown) {
    open(document({deck(QStringLiteral("Home")), deck(QStringLiteral("Work"))}));
    typeInto(nameField(), QStringLiteral(" typed"));
    select(1);
    EXPECT_EQ(nameField()->text(), QStringLiteral("Work"));
    select(0);
    EXPECT_EQ(nameField()->text(), QStringLiteral("Home"));
    EXPECT_TRUE(nothingMoreSent());
}

TEST_F(ProfileEditorPaneTest, TypedNameGivesWayToANewNameButSurvivesOtherChanges) {
    DeckProfile home = abcDeck();
    open(document({home}));
    typeInto(nameField(), QStringLiteral("2"));

    // Moving a button publishes a new document with the same name: the typing stays.
    control(rows().at(1), "moveUp")->click();
    pushedProfiles();
    EXPECT_EQ(nameField()->text(), QStringLiteral("Work2"));

    home.name = QStringLiteral("Renamed on the phone");
    phoneSends(document({home}));
    EXPECT_EQ(nameField()->text(), QStringLiteral("Renamed on the phone"));
}

TEST_F(ProfileEditorPaneTest, MoveButtonsAreDisabledAtTheEndsOfThePage) {
    open(document({abcDeck()}));
    const QList<ProfileButtonRow*> shown = rows();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_FALSE(control(shown.at(0), "moveUp")->isEnabled());
    EXPECT_TRUE(control(shown.at(0), "moveDown")->isEnabled());
    EXPECT_TRUE(control(shown.at(1), "moveUp")->isEnabled());
    EXPECT_TRUE(control(shown.at(1), "moveDown")->isEnabled());
    EXPECT_TRUE(control(shown.at(2), "moveUp")->isEnabled());
    EXPECT_FALSE(control(shown.at(2), "moveDown")->isEnabled());
}

TEST_F(ProfileEditorPaneTest, MovingTheSecondButtonUpSwapsTheFirstTwo) {
    open(document({abcDeck()}));
    control(rows().at(1), "moveUp")->click();
    const ProfileDocument pushed = pushedProfiles();
    EXPECT_EQ(labels(pushed.profiles.at(0).pages.at(0)),
              (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(pushed.version, 7);
    EXPECT_EQ(pushed.activeProfileIndex, 1);

    // The pane drew the new order; moves that would leave the page do nothing.
    ASSERT_EQ(rows().size(), 3);
    EXPECT_FALSE(control(rows().at(0), "moveUp")->isEnabled());
    pane->move(0, 0, -1);
    pane->move(0, 2, +1);
    pane->move(0, 3, -1);
    EXPECT_TRUE(nothingMoreSent());
}

TEST_F(ProfileEditorPaneTest, DeletingARowPushesThePageWithoutItAndAsksNothing) {
    open(document({abcDeck()}));
    auto* remove = control(rows().at(1), "deleteButton");
    EXPECT_EQ(remove->toolTip(), japanese("削除"));
    remove->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<QMessageBox*>(window), nullptr);
    }
    const ProfileDocument pushed = pushedProfiles();
    EXPECT_EQ(labels(pushed.profiles.at(0).pages.at(0)),
              (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(ProfileEditorPaneTest, EmptyPageSaysSoInsideItsBox) {
    DeckProfile profile = abcDeck();
    profile.pages.append(DeckPage{QUuid::createUuid(), QStringLiteral("Empty"), {}});
    open(document({profile}));
    const QList<QLabel*> notices = pane->findChildren<QLabel*>(QStringLiteral("emptyPage"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.at(0)->text(), japanese("ボタンがありません"));
    QWidget* box = notices.at(0)->parentWidget();
    EXPECT_EQ(box->objectName(), QStringLiteral("buttonBox"));
    EXPECT_TRUE(box->findChildren<ProfileButtonRow*>().isEmpty());
    EXPECT_EQ(rows().size(), 3);  // all on the first page

    // The style's 18 px of space above and below the line, inside the 1 px outline.
    pane->resize(640, 480);
    pane->show();
    QCoreApplication::processEvents();
    QLabel* text = notices.at(0);
    EXPECT_GE(text->height(), text->fontMetrics().height());
    EXPECT_EQ(box->height(), 1 + 18 + text->height() + 18 + 1);
    EXPECT_EQ(text->geometry().center().y(), box->rect().center().y());
}

TEST_F(ProfileEditorPaneTest, AddEditAndAClickOnTheTextOpenTheSheetForTheirPage) {
    DeckProfile profile = deck(QStringLiteral("Home"));
    const DeckButton pasted = button(HubActionType::keystroke, QStringLiteral("Paste"));
    profile.pages.append(DeckPage{QUuid::createUuid(), QStringLiteral("Two"), {pasted}});
    open(document({profile}));

    const QList<QAbstractButton*> adds =
        pane->findChildren<QAbstractButton*>(QStringLiteral("addButton"));
    ASSERT_EQ(adds.size(), 2);
    EXPECT_EQ(adds.at(1)->text(), japanese("ボタンを追加"));
    adds.at(1)->click();
    auto* edit = control(rows().at(0), "editButton");
    EXPECT_EQ(edit->toolTip(), japanese("編集"));
    edit->click();
    auto* text = rows().at(0)->findChild<QWidget*>(QStringLiteral("buttonText"));
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton);

    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits.at(0).pageIndex, 1);
    EXPECT_FALSE(edits.at(0).button.has_value());
    for (std::size_t index : {1u, 2u}) {
        EXPECT_EQ(edits.at(index).pageIndex, 1);
        EXPECT_EQ(edits.at(index).button, pasted);
    }
    EXPECT_TRUE(nothingMoreSent());
}

TEST_F(ProfileEditorPaneTest, RowShowsLabelAndSummaryAndALongSummaryDoesNotWidenThePane) {
    DeckButton script = button(HubActionType::runScript, QStringLiteral("Backup"));
    script.scriptPath =
        QStringLiteral("/home/aya/bin/") + QString(300, u'x') + QStringLiteral(".sh");
    script.schedule = QStringLiteral("weekdays@18:00");
    open(document({deck(QStringLiteral("Home"), {script})}));
    ProfileButtonRow* row = rows().at(0);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("buttonLabel"))->text(),
              QStringLiteral("Backup"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("buttonSummary"))->text(),
              *script.scriptPath + japanese("（平日 18:00）"));
    auto* scroll = pane->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    pane->resize(480, 360);
    pane->show();
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    EXPECT_LE(row->geometry().right(), scroll->viewport()->width());
}

struct SummaryCase {
    const char* name;
    DeckButton button;
    const char* summary;  // UTF-8
};

DeckButton made(HubActionType type, void (*fill)(DeckButton&) = nullptr) {
    DeckButton button;
    button.type = type;
    button.label = QStringLiteral("label");
    if (fill != nullptr) {
        fill(button);
    }
    return button;
}

class ButtonSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ButtonSummary, ShowsWhatTheButtonActsOn) {
    EXPECT_EQ(ProfileEditorPane::summary(GetParam().button), japanese(GetParam().summary));
}

INSTANTIATE_TEST_SUITE_P(
    ProfileEditorPane, ButtonSummary,
    ::testing::Values(
        SummaryCase{"launchApp",
                    made(HubActionType::launchApp,
                         [](DeckButton& b) { b.bundleId = QStringLiteral("com.apple.finder"); }),
                    "com.apple.finder"},
        SummaryCase{"launchAppWithoutBundle", made(HubActionType::launchApp), ""},
        SummaryCase{"keystroke",
                    made(HubActionType::keystroke,
                         [](DeckButton& b) { b.keys = QStringLiteral("cmd+shift+4"); }),
                    "cmd+shift+4"},
        SummaryCase{"runShortcut",
                    made(HubActionType::runShortcut,
                         [](DeckButton& b) { b.shortcutName = QString::fromUtf8("集中"); }),
                    "集中"},
        SummaryCase{"runIOSShortcut",
                    made(HubActionType::runIOSShortcut,
                         [](DeckButton& b) { b.shortcutName = QStringLiteral("Timer"); }),
                    "Timer"},
        SummaryCase{"runScriptUnscheduled",
                    made(HubActionType::runScript,
                         [](DeckButton& b) { b.scriptPath = QStringLiteral("~/bin/a.sh"); }),
                    "~/bin/a.sh"},
        SummaryCase{"runScriptScheduled",
                    made(HubActionType::runScript,
                         [](DeckButton& b) {
                             b.scriptPath = QStringLiteral("~/bin/a.sh");
                             b.schedule = QStringLiteral("daily@07:30");
                         }),
                    "~/bin/a.sh（毎日 7:30）"},
        SummaryCase{"runScriptInvalidSchedule",
                    made(HubActionType::runScript,
                         [](DeckButton& b) {
                             b.scriptPath = QStringLiteral("~/bin/a.sh");
                             b.schedule = QStringLiteral("daily@25:00");
                         }),
                    "~/bin/a.sh"},
        SummaryCase{"typeText",
                    made(HubActionType::typeText,
                         [](DeckButton& b) {
                             b.keys = QStringLiteral("ignored");
                             b.url = QStringLiteral("https://example.com");
                         }),
                    "テキスト送信"},
        SummaryCase{"openURL",
                    made(HubActionType::openURL,
                         [](DeckButton& b) { b.url = QStringLiteral("https://example.com/a"); }),
                    "https://example.com/a"},
        SummaryCase{"openMobileApp",
                    made(HubActionType::openMobileApp,
                         [](DeckButton& b) { b.scheme = QStringLiteral("music://"); }),
                    "music://"},
        SummaryCase{"clockDigital", made(HubActionType::clockDigital), "時計（デジタル）"},
        SummaryCase{"clockAnalog", made(HubActionType::clockAnalog), "時計（アナログ）"},
        SummaryCase{"dateToday", made(HubActionType::dateToday), "日付"},
        SummaryCase{"clockPanel",
                    made(HubActionType::clockPanel,
                         [](DeckButton& b) { b.panelFace = QStringLiteral("big"); }),
                    "クロックパネル"}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kova
