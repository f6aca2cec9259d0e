// The editor's content against the phones in memory: which state it shows as phones come and
// go, the sidebar's keys and clicks, adding decks (empty or from a template), deleting one, the
// export and import files, and asking again.
#include <memory>
#include <vector>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "EditorFixture.h"
#include "editor/ButtonEditorSheet.h"
#include "editor/EditorNotice.h"
#include "editor/EditorView.h"
#include "editor/ProfileEditorPane.h"
#include "model/DeckTemplates.h"

namespace kova {
namespace {

// Runs one EditorView over the in-memory deckSync and checks both of its ends, what the widgets
// show and what the view pushes. A test usually hands over a document with phoneSends(), acts
// through widgets, actions or the view's own methods, then reads the outcome with pushedProfiles()
// or nothingMoreSent(). The view is built on the first call of view(), so what a test does to
// deckSync before that call is the state the view opens on. Widgets are found by type or object
// name, so renaming one in the editor breaks the lookups here. The derived fixtures add deletion
// cases, sidebar input and scratch files.
class EditorViewTest : public EditorFixture {
  protected:
    // Showing the view matters as much as building it: the isVisible() checks and the row and
    // button positions need a shown, laid out widget. The fixed size keeps those positions the
    // same from run to run.
    EditorView& view() {
        if (!m_view) {
            m_view = std::make_unique<EditorView>(deckSync);
            m_view->resize(780, 520);
            m_view->show();
        }
        return *m_view;
    }

    // The stack is looked up by type alone, so this relies on the one holding the notice being the
    // first that findChild() meets. A stack added nearer to the view would be compared instead.
    bool showsNotice() {
        return view().findChild<QStackedWidget*>()->currentWidget() ==
               view().findChild<EditorNotice*>();
    }

    // A QStackedWidget is the parent of its pages, so the pane leads to the stack it sits in
    // whether or not it is the current page. Wrapping the pane in another container would make the
    // cast null.
    QWidget* detail() {
        auto* pane = view().findChild<ProfileEditorPane*>();
        return qobject_cast<QStackedWidget*>(pane->parentWidget())->currentWidget();
    }

    // Flattens the two levels into one list, with the rows under a heading indented by two spaces.
    // Row 0 is the deck heading, so deck n stands at row n + 1: with four decks the last is at 4.
    QStringList sidebarRows() {
        QStringList rows;
        auto* list = view().findChild<QTreeWidget*>(QStringLiteral("sidebarList"));
        for (int section = 0; section < list->topLevelItemCount(); ++section) {
            QTreeWidgetItem* heading = list->topLevelItem(section);
            rows << heading->text(0);
            for (int row = 0; row < heading->childCount(); ++row) {
                rows << QStringLiteral("  ") + heading->child(row)->text(0);
            }
        }
        return rows;
    }

    // The version is an arbitrary 7 so that a test can see it carried unchanged into what the
    // editor pushes.
    static ProfileDocument documentOf(const QList<DeckProfile>& profiles,
                                      std::optional<qint64> active = 0) {
        return ProfileDocument{7, profiles, active};
    }

    // Collects matches from all pages instead of stopping at the first, so a caller can tell one
    // launcher from a duplicate.
    static QList<DeckButton> launchers(const DeckProfile& profile, const QString& bundleId) {
        QList<DeckButton> found;
        for (const DeckPage& page : profile.pages) {
            for (const DeckButton& button : page.buttons) {
                if (button.type == HubActionType::launchApp && button.bundleId == bundleId) {
                    found << button;
                }
            }
        }
        return found;
    }

    // Clicks "削除" or "キャンセル" in the open confirmation.
    void answerDeleteDialog(const char* buttonName) {
        // The confirmation must already be open. It is answered after confirmDeleteProfile() has
        // returned, so that call must not block until the dialog closes. A failed assertion here
        // leaves only this helper, not the calling test.
        auto* dialog = view().findChild<QMessageBox*>(QStringLiteral("deleteProfileDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->text(), QString::fromUtf8("このプロファイルを削除しますか?"));
        dialog->findChild<QPushButton*>(QString::fromLatin1(buttonName))->click();
    }

    // The view goes before the base fixture tears down, because it was built on deckSync and
    // reacts to its signals.
    void TearDown() override {
        m_view.reset();
        EditorFixture::TearDown();
    }

    std::unique_ptr<EditorView> m_view;
};

TEST_F(EditorViewTest, ShowsTheNoticeUntilTheAuthorizedPhoneSendsItsDecks) {
    view();
    EXPECT_TRUE(showsNotice());
    EXPECT_FALSE(view().exportAction()->isEnabled());
    // The arrival of the document is the only change between the two halves, so it alone swaps the
    // notice for the editor and enables the export.
    phoneSends(documentOf({deck(QStringLiteral("ホーム"))}));
    EXPECT_FALSE(showsNotice());
    EXPECT_TRUE(view().exportAction()->isEnabled());
    EXPECT_EQ(sidebarRows(),
              (QStringList{QString::fromUtf8("デッキ"), QString::fromUtf8("  ホーム"),
                           QStringLiteral("iPhone"), QString::fromUtf8("  外観")}));
}

TEST_F(EditorViewTest, DocumentStaysHiddenWhileNoPhoneIsAuthorized) {
    phoneSends(documentOf({deck(QStringLiteral("ホーム"))}));
    view();
    EXPECT_FALSE(showsNotice());
    // Only the connection changes. deckSync still holds the document, so the notice has to come
    // from the missing phone, and the decks can return below without being sent again.
    deckSync.setConnected(false);  // the phone left
    EXPECT_TRUE(showsNotice());
    EXPECT_FALSE(view().exportAction()->isEnabled());
    EXPECT_TRUE(deckSync.latestProfileDoc().has_value());

    deckSync.setConnected(true);  // and came back
    EXPECT_FALSE(showsNotice());
    EXPECT_EQ(sidebarRows().at(1), QString::fromUtf8("  ホーム"));
}

TEST_F(EditorViewTest, OpenBeforeThePhoneConnectsItAsksForTheDecksAndShowsThemOnArrival) {
    // No view exists yet. The showsNotice() below builds it while disconnected, so the connection
    // that follows is a change the view sees and answers with a request.
    deckSync.setConnected(false);
    EXPECT_TRUE(showsNotice());
    deckSync.setConnected(true);
    EXPECT_EQ(deckSync.settingsRequests, 1);
    EXPECT_TRUE(showsNotice());  // nothing to show until the phone answers
    phoneSends(documentOf({deck(QString::fromUtf8("ホーム"))}));
    EXPECT_FALSE(showsNotice());
    EXPECT_EQ(sidebarRows().at(1), QString::fromUtf8("  ホーム"));
}

TEST_F(EditorViewTest, APhoneLeavingShowsTheNoticeAndTheEditsInHandSurviveItsReturn) {
    phoneSends(documentOf(
        {deck(QStringLiteral("Work"), {button(HubActionType::keystroke, QStringLiteral("A"))})}));
    auto* name = view().findChild<QLineEdit*>(QStringLiteral("profileName"));
    ASSERT_NE(name, nullptr);
    // setText() does not emit editingFinished, so the new name stays in the field as an edit in
    // progress.
    name->setText(QStringLiteral("Work, renamed"));  // typed, not yet committed
    view().findChild<QAbstractButton*>(QStringLiteral("addButton"))->click();
    ASSERT_NE(view().buttonSheet(), nullptr);
    view()
        .buttonSheet()
        ->findChild<QLineEdit*>(QStringLiteral("label"))
        ->setText(QStringLiteral("Half done"));

    deckSync.setConnected(false);
    EXPECT_TRUE(showsNotice());
    // Losing the phone asks for nothing; the one request comes with its return.
    EXPECT_EQ(deckSync.settingsRequests, 0);
    ASSERT_NE(view().buttonSheet(), nullptr);
    EXPECT_TRUE(view().buttonSheet()->isVisible());

    deckSync.setConnected(true);
    EXPECT_EQ(deckSync.settingsRequests, 1);
    // The phone answers with the document already held. Documents are announced on every arrival,
    // even an identical one, so the view refreshes here and must not overwrite the typed name or
    // the open sheet.
    phoneSends(*deckSync.latestProfileDoc());
    EXPECT_FALSE(showsNotice());
    EXPECT_EQ(name->text(), QStringLiteral("Work, renamed"));
    ASSERT_NE(view().buttonSheet(), nullptr);
    EXPECT_EQ(view().buttonSheet()->findChild<QLineEdit*>(QStringLiteral("label"))->text(),
              QStringLiteral("Half done"));
    // Neither half-finished edit may have reached the phone on the way.
    EXPECT_TRUE(deckSync.pushedProfiles.isEmpty());
    // Closes the sheet so that it is not still open when the view is destroyed.
    view().buttonSheet()->reject();
}

TEST_F(EditorViewTest, RetryOnTheNoticeAsksThePhonesForTheirSettingsAgain) {
    EXPECT_TRUE(showsNotice());
    EXPECT_EQ(deckSync.settingsRequests, 0);  // the connection did not change
    auto* retry = view().findChild<QPushButton*>(QStringLiteral("retry"));
    ASSERT_NE(retry, nullptr);
    // Each click makes one request of its own, even though the first has not been answered.
    retry->click();
    EXPECT_EQ(deckSync.settingsRequests, 1);
    retry->click();
    EXPECT_EQ(deckSync.settingsRequests, 2);
}

TEST_F(EditorViewTest, EmptyDeckIsAppendedActivatedAndSelected) {
    phoneSends(documentOf(
        {deck(QStringLiteral("A")), deck(QStringLiteral("B")), deck(QStringLiteral("C"))}));
    // Three decks hold positions 0 to 2, so the new one lands at 3, and both the active index and
    // the selection must follow it there.
    view().findChild<QAction*>(QStringLiteral("addEmptyDeck"))->trigger();
    const ProfileDocument pushed = pushedProfiles();
    ASSERT_EQ(pushed.profiles.size(), 4);
    EXPECT_EQ(pushed.version, 7);
    EXPECT_EQ(pushed.activeProfileIndex, 3);
    const DeckProfile& added = pushed.profiles.at(3);
    EXPECT_EQ(added.name, QString::fromUtf8("新しいデッキ"));
    EXPECT_EQ(added.symbol, QStringLiteral("square.grid.3x3"));
    ASSERT_EQ(added.pages.size(), 1);
    EXPECT_EQ(added.pages.first().name, QString::fromUtf8("ページ 1"));
    EXPECT_TRUE(added.pages.first().buttons.isEmpty());
    EXPECT_EQ(view().selection(), EditorSelection::profile(3));
    EXPECT_EQ(sidebarRows().at(4), QString::fromUtf8("  新しいデッキ"));
}

TEST_F(EditorViewTest, TemplatePutsItsLauncherOnTheHomeDeckOncePerApplication) {
    // The home deck is deliberately second. A launcher found there was placed by the deck's name
    // and not merely on the first deck.
    phoneSends(documentOf({deck(QStringLiteral("Work")), deck(QString::fromUtf8("ホーム"))}));
    view().addTemplateDeck(DeckTemplates::finder());
    const ProfileDocument once = pushedProfiles();
    ASSERT_EQ(once.profiles.size(), 3);
    EXPECT_EQ(once.profiles.at(2).name, QStringLiteral("Finder"));
    EXPECT_EQ(once.activeProfileIndex, 2);
    const QList<DeckButton> placed =
        launchers(once.profiles.at(1), QStringLiteral("com.apple.finder"));
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(once.profiles.at(1).pages.first().buttons.last(), placed.first());
    // The copy placed on the home deck has an id of its own; sharing the template's would give two
    // buttons one identity.
    EXPECT_NE(placed.first().id, DeckTemplates::finder().pages.first().buttons.first().id);
    EXPECT_TRUE(launchers(once.profiles.at(0), QStringLiteral("com.apple.finder")).isEmpty());

    // Adding the same template again still appends a deck, the fourth, but the home deck already
    // launches that application and gets no second button.
    view().addTemplateDeck(DeckTemplates::finder());
    const ProfileDocument twice = pushedProfiles();
    ASSERT_EQ(twice.profiles.size(), 4);
    EXPECT_EQ(launchers(twice.profiles.at(1), QStringLiteral("com.apple.finder")).size(), 1);
    EXPECT_EQ(view().selection(), EditorSelection::profile(3));
}

TEST_F(EditorViewTest, WithoutAHomeDeckTheLauncherGoesToTheFirstDeckIfItHasAPage) {
    phoneSends(documentOf({deck(QStringLiteral("Work")), deck(QStringLiteral("Play"))}));
    // No deck is recognizable as home here, so the launcher falls back to position 0.
    view().addTemplateDeck(DeckTemplates::finder());
    EXPECT_EQ(launchers(pushedProfiles().profiles.at(0), QStringLiteral("com.apple.finder")).size(),
              1);

    DeckProfile pageless = deck(QStringLiteral("Empty"));
    // With no page on the first deck there is nowhere to put the launcher. It is dropped: no page
    // is created for it and the second deck does not receive it instead.
    pageless.pages.clear();
    phoneSends(documentOf({pageless, deck(QStringLiteral("Play"))}));
    view().addTemplateDeck(DeckTemplates::finder());
    const ProfileDocument pushed = pushedProfiles();
    EXPECT_TRUE(pushed.profiles.at(0).pages.isEmpty());
    EXPECT_TRUE(launchers(pushed.profiles.at(1), QStringLiteral("com.apple.finder")).isEmpty());
}

TEST_F(EditorViewTest, HomeDeckIsFoundByItsSymbolToo) {
    // The second deck's name says nothing of home; only its "house" symbol marks it, so the
    // launcher must pass over "Work" at position 0.
    phoneSends(documentOf({deck(QStringLiteral("Work")),
                           deck(QStringLiteral("Start"), {}, QStringLiteral("house"))}));
    view().addTemplateDeck(DeckTemplates::finder());
    EXPECT_EQ(launchers(pushedProfiles().profiles.at(1), QStringLiteral("com.apple.finder")).size(),
              1);
}

// One deletion from the decks A, B and C: the position removed, and the active index before and
// after. An empty optional stands for a document with no active index.
struct DeleteCase {
    int selected;
    std::optional<qint64> activeBefore;
    std::optional<qint64> activeAfter;
};

class EditorViewDelete : public EditorViewTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(EditorViewDelete, KeepsTheActiveIndexWhileItIsStillAPosition) {
    phoneSends(documentOf(
        {deck(QStringLiteral("A")), deck(QStringLiteral("B")), deck(QStringLiteral("C"))},
        GetParam().activeBefore));
    view().select(EditorSelection::profile(GetParam().selected));
    view().confirmDeleteProfile();
    answerDeleteDialog("confirmDelete");
    const ProfileDocument pushed = pushedProfiles();
    ASSERT_EQ(pushed.profiles.size(), 2);
    // The expected names come from the same removal on a plain list, so the order of the two
    // remaining decks is checked as well.
    QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    names.removeAt(GetParam().selected);
    EXPECT_EQ(pushed.profiles.at(0).name, names.at(0));
    EXPECT_EQ(pushed.profiles.at(1).name, names.at(1));
    EXPECT_EQ(pushed.activeProfileIndex, GetParam().activeAfter);
    // Whichever deck was deleted, the selection returns to the first one.
    EXPECT_EQ(view().selection(), EditorSelection::profile(0));
}

// Two decks remain, at positions 0 and 1. Active 2 is then past the end and becomes 0. Active 1 is
// still a position and stays, although it now means C where it meant B. A missing index stays
// missing, and -1 is not past the end, so it passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, EditorViewDelete,
                         ::testing::Values(DeleteCase{0, 2, 0}, DeleteCase{0, 1, 1},
                                           DeleteCase{2, std::nullopt, std::nullopt},
                                           DeleteCase{1, -1, -1}));

// The dialog opens and can be confirmed even for the only deck; the refusal comes afterwards, as
// nothing being pushed. With two decks a deletion would be possible, so the second half shows that
// it is the cancel button that prevents it.
TEST_F(EditorViewTest, DeleteIsRefusedForTheOnlyDeckAndCancelDoesNothing) {
    phoneSends(documentOf({deck(QStringLiteral("A"))}));
    view().confirmDeleteProfile();
    answerDeleteDialog("confirmDelete");
    EXPECT_TRUE(nothingMoreSent());

    phoneSends(documentOf({deck(QStringLiteral("A")), deck(QStringLiteral("B"))}));
    view().confirmDeleteProfile();
    answerDeleteDialog("cancelDelete");
    EXPECT_TRUE(nothingMoreSent());
    EXPECT_EQ(deckSync.latestProfileDoc()->profiles.size(), 2);
}

TEST_F(EditorViewTest, SelectionPastTheEndShowsThePlaceholder) {
    phoneSends(documentOf({deck(QStringLiteral("A")), deck(QStringLiteral("B"))}));
    view().select(EditorSelection::profile(1));
    EXPECT_EQ(detail(), view().findChild<ProfileEditorPane*>());
    // The document shrinks under a selection of position 1. The selection is not moved to a deck
    // that exists; the detail side shows the placeholder, just as it does for no selection at all.
    phoneSends(documentOf({deck(QStringLiteral("A"))}));
    auto* placeholder = view().findChild<QLabel*>(QStringLiteral("placeholder"));
    EXPECT_EQ(detail(), placeholder);
    EXPECT_EQ(placeholder->text(), QString::fromUtf8("プロファイルを選択してください"));
    view().select(std::nullopt);
    EXPECT_EQ(detail(), placeholder);
}

// The sidebar as the keyboard and the mouse meet it: the headings "デッキ" and "iPhone" are
// stepped over and ignored, so a deck or "外観" stays selected and the pane beside it is never
// the placeholder.
class EditorViewSidebar : public EditorViewTest {
  protected:
    // The decks are sent before view() is first called, so the view opens with A selected, the
    // state the sidebar tests start from.
    void SetUp() override {
        EditorViewTest::SetUp();
        phoneSends(documentOf({deck(QStringLiteral("A")), deck(QStringLiteral("B"))}));
        list = view().findChild<QTreeWidget*>(QStringLiteral("sidebarList"));
        ASSERT_NE(list, nullptr);
        list->setFocus();
    }

    // The selected row's text, after checking that it is the one selectable row selected and
    // current, and that the pane shows what it stands for.
    QString selectedRow() {
        const QList<QTreeWidgetItem*> rows = list->selectedItems();
        if (rows.size() != 1) {
            ADD_FAILURE() << rows.size() << " rows selected";
            // The empty string matches no expected row, so the caller's comparison fails too and
            // names the step at fault.
            return QString();
        }
        EXPECT_TRUE(rows.first()->flags().testFlag(Qt::ItemIsSelectable));
        EXPECT_EQ(list->currentItem(), rows.first());
        EXPECT_NE(detail(), view().findChild<QLabel*>(QStringLiteral("placeholder")));
        return rows.first()->text(0);
    }

    // Section 0 heads the decks and section 1 the phone's own settings.
    QTreeWidgetItem* heading(int section) const { return list->topLevelItem(section); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(list, key, modifiers);
    }

    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the tree itself, whose origin may differ.
    void clickOn(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint centre = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, centre);
    }

    // Belongs to the view, so it is usable only between SetUp() and TearDown().
    QTreeWidget* list = nullptr;
};

TEST_F(EditorViewSidebar, ArrowKeysStepOverTheHeadingsAndStopAtTheEnds) {
    const QString appearance = QString::fromUtf8("外観");
    struct Step {
        Qt::Key key;
        QString expected;
    };
    // Each step starts where the one before ended, so the order counts. The selectable rows are A,
    // B and "外観": Up on A stays because only a heading is above it, and Down from B crosses the
    // "iPhone" heading. Left would normally move to the parent or collapse it, and here must do
    // neither.
    const std::vector<Step> steps = {
        {Qt::Key_Up, QStringLiteral("A")},   {Qt::Key_Down, QStringLiteral("B")},
        {Qt::Key_Down, appearance},          {Qt::Key_Down, appearance},
        {Qt::Key_Up, QStringLiteral("B")},   {Qt::Key_Home, QStringLiteral("A")},
        {Qt::Key_End, appearance},           {Qt::Key_PageUp, QStringLiteral("A")},
        {Qt::Key_PageDown, appearance},      {Qt::Key_Left, appearance},
        {Qt::Key_Up, QStringLiteral("B")},   {Qt::Key_Right, QStringLiteral("B")},
        {Qt::Key_Space, QStringLiteral("B")}};
    EXPECT_EQ(selectedRow(), QStringLiteral("A"));
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(selectedRow(), step.expected) << "after key " << step.key;
    }
    press(Qt::Key_Space, Qt::ControlModifier);  // would deselect the row
    EXPECT_EQ(selectedRow(), QStringLiteral("B"));
    EXPECT_EQ(view().selection(), EditorSelection::profile(1));
}

TEST_F(EditorViewSidebar, ClicksOnTheHeadingsChangeNothing) {
    // B is selected rather than the initial A, so a click that fell back to the first deck would
    // be noticed.
    view().select(EditorSelection::profile(1));
    for (int section : {0, 1}) {
        clickOn(heading(section));
        EXPECT_EQ(selectedRow(), QStringLiteral("B"));
        // A double click normally folds a tree branch, which would hide the rows under the
        // heading; hence the check below that it is still expanded.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                           list->visualItemRect(heading(section)).center());
        EXPECT_EQ(selectedRow(), QStringLiteral("B"));
        EXPECT_TRUE(heading(section)->isExpanded());
    }
    clickOn(list->currentItem(), Qt::ControlModifier);  // would deselect the row
    EXPECT_EQ(selectedRow(), QStringLiteral("B"));
    // An ordinary row still takes a click, so the headings are not ignored merely because the
    // mouse does nothing.
    clickOn(heading(1)->child(0));
    EXPECT_EQ(selectedRow(), QString::fromUtf8("外観"));
    EXPECT_EQ(view().selection(), EditorSelection::appearance());
}

TEST_F(EditorViewSidebar, HeadingsRowsAndTheAddButtonStandInFromTheEdges) {
    auto* sidebar = list->parentWidget();
    for (int section : {0, 1}) {
        const QRect heading = list->visualItemRect(list->topLevelItem(section));
        // The rectangle is relative to the viewport, while the margin is measured from the
        // sidebar's edge, so the corner is mapped across first.
        EXPECT_GE(list->viewport()->mapTo(sidebar, heading.topLeft()).x(), 10) << section;
    }
    auto* add = view().findChild<QToolButton*>(QStringLiteral("addProfile"));
    ASSERT_NE(add, nullptr);
    const QRect button = add->geometry();
    EXPECT_GE(button.left(), 10);
    // QRect::right() is the last column inside the rectangle, hence the - 1. In a sidebar 200 wide
    // the button may reach column 189, which leaves columns 190 to 199 free. The button's geometry
    // is relative to its parent, so this holds while the sidebar is that parent.
    EXPECT_LE(button.right(), sidebar->width() - 1 - 10);
    EXPECT_LE(button.bottom(), sidebar->height() - 1 - 5);
}

class EditorViewFiles : public EditorViewTest {
  protected:
    // Stands in for the file dialogs. The lambdas read path when they are called, not when they
    // are set, so a test can assign path later and both export and import follow.
    void useFile(const QString& name) {
        path = scratch.filePath(name);
        view().exportLocation = [this](QWidget*) { return path; };
        view().importLocation = [this](QWidget*) { return path; };
    }

    // Needs useFile() first, which sets path. Opening with WriteOnly truncates, so each text fully
    // replaces the last, and the file is closed on return, before an import reads it.
    void writeFile(const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Removed with its files when the fixture goes.
    QTemporaryDir scratch;
    QString path;
};

TEST_F(EditorViewFiles, ExportedFileReadsBackIntoAnEqualDocument) {
    // A script path, a schedule, non-ASCII names and an active index other than 0 give the round
    // trip something to lose.
    DeckButton script = button(HubActionType::runScript, QString::fromUtf8("バックアップ"));
    script.scriptPath = QStringLiteral("/home/aya/backup.sh");
    script.schedule = QStringLiteral("daily@07:30");
    const ProfileDocument original =
        documentOf({deck(QString::fromUtf8("ホーム"), {script}), deck(QStringLiteral("B"))}, 1);
    phoneSends(original);
    useFile(QStringLiteral("KOVA.HUB-profiles.json"));
    view().exportAction()->trigger();
    QFile exported(path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    EXPECT_TRUE(text.contains("\n  ")) << "pretty-printed";
    EXPECT_LT(text.indexOf("\"activeProfileIndex\""), text.indexOf("\"profiles\""));

    // Another document and another selection are put in place, so that the import has to replace
    // both.
    phoneSends(documentOf({deck(QStringLiteral("Other"))}));
    view().select(EditorSelection::appearance());
    view().importAction()->trigger();
    const ProfileDocument imported = pushedProfiles();
    // Compared as JSON because documents have no equality of their own.
    EXPECT_EQ(imported.toJson(), original.toJson());
    // The selection goes to the first deck, although the imported document's active index is 1.
    EXPECT_EQ(view().selection(), EditorSelection::profile(0));
}

TEST_F(EditorViewFiles, ImportIgnoresFilesItCannotUse) {
    phoneSends(documentOf({deck(QStringLiteral("A"))}));
    const QByteArray validButton =
        R"({"id":"6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B","type":"whistle","label":"x","symbol":"s"})";
    // These run from readable JSON without any decks to an empty file. All go through one path and
    // are checked together after the loop, so a push caused by any of them fails the test.
    const QList<QByteArray> unusable = {
        R"({"version":1,"profiles":[],"activeProfileIndex":0})",
        R"({"version":1,"profiles":[{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"A",)"
        R"("pages":[{"id":"2B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"P","buttons":[)" +
            validButton + "]}]}]}",
        "not json at all", ""};
    useFile(QStringLiteral("in.json"));
    for (const QByteArray& text : unusable) {
        writeFile(text);
        view().importDocument();
    }
    EXPECT_TRUE(nothingMoreSent());
    EXPECT_EQ(deckSync.latestProfileDoc()->profiles.first().name, QStringLiteral("A"));

    // The import lambda picks up the new path by itself. A file that does not exist and the empty
    // path of a cancelled dialog must both end without a push.
    path = scratch.filePath(QStringLiteral("missing.json"));
    view().importDocument();
    view().importLocation = [](QWidget*) { return QString(); };  // cancelled
    view().importDocument();
    EXPECT_TRUE(nothingMoreSent());
}

}  // namespace
}  // namespace kova
