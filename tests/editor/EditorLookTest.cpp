// How the editor looks to a keyboard user and across appearances, against the phones in
// memory: every Tab stop is a control that can be used and shows that it has the focus, and a
// change of the application palette repaints every pane in the new appearance's colours.
#include <memory>
#include <ostream>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "app/EditorWindow.h"
#include "editor/AppearanceEditorPane.h"
#include "editor/ButtonEditorSheet.h"
#include "editor/EditorNotice.h"
#include "editor/EditorSidebar.h"
#include "editor/EditorView.h"
#include "editor/ProfileEditorPane.h"
#include "style/KOVATheme.h"

namespace kova {
namespace {

using KOVATheme::Appearance;

QString describe(const QWidget* widget) {
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
}

bool interactive(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// Colours as painted; a point differs from its neighbours by rounding only.
bool near(const QColor& painted, const QColor& expected) {
    return std::abs(painted.red() - expected.red()) <= 2 &&
           std::abs(painted.green() - expected.green()) <= 2 &&
           std::abs(painted.blue() - expected.blue()) <= 2;
}

QColor pixel(QWidget* widget, QPoint point) {
    return widget->grab().toImage().pixelColor(point);
}

// Whether what `widget` draws has pixels of `colour` (for a text, the cores of its strokes).
bool drawsIn(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour)) {
                return true;
            }
        }
    }
    return false;
}

class EditorLookTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        DeckProfile work = deck(
            QStringLiteral("Work"),
            {button(HubActionType::keystroke, u"A"_qs), button(HubActionType::keystroke, u"B"_qs)});
        work.pages.append(DeckPage{QUuid::createUuid(), QString::fromUtf8("ページ 2"), {}});
        phoneSends(ProfileDocument{1, {work, deck(QStringLiteral("Play"))}, 0}, creamAppearance());
        window = std::make_unique<EditorWindow>(deckSync, &scratchSettings());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditorFixture::TearDown();
    }

    template <typename W>
    W* child(QWidget* parent, const char* name) {
        auto* found = parent->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<EditorWindow> window;
};

// --- Focus -------------------------------------------------------------------------------

enum class Screen { deck, appearance, sheet };

std::ostream& operator<<(std::ostream& out, Screen screen) {
    return out << (screen == Screen::deck         ? "deck"
                   : screen == Screen::appearance ? "appearance"
                                                  : "sheet");
}

class EditorFocusChain : public EditorLookTest, public ::testing::WithParamInterface<Screen> {
  protected:
    // The window the keys go to, with the screen of the case shown in it.
    QWidget* open() {
        if (GetParam() == Screen::appearance) {
            window->view()->select(EditorSelection::appearance());
        }
        if (GetParam() != Screen::sheet) {
            return window.get();
        }
        DeckButton script = button(HubActionType::runScript, QStringLiteral("Backup"));
        script.scriptPath = QStringLiteral("/home/aya/backup.sh");
        script.schedule = QStringLiteral("weekly:2@09:30");
        sheet = std::make_unique<ButtonEditorSheet>(deckSync, ButtonEditContext{0, 0, script},
                                                    window.get());
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet.get();
    }

    void TearDown() override {
        sheet.reset();
        EditorLookTest::TearDown();
    }

    // The area of `widget` and a little around it, where a focus line is drawn, in `top`.
    static QImage around(QWidget* top, QWidget* widget) {
        const QRect area(widget->mapTo(top, QPoint(0, 0)), widget->size());
        return top->grab(area.adjusted(-3, -3, 3, 3)).toImage();
    }

    std::unique_ptr<ButtonEditorSheet> sheet;
};

TEST_P(EditorFocusChain, EveryTabStopIsAControlThatShowsItHasTheFocus) {
    QWidget* top = open();
    top->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));

    // Tab round the window once, each stop drawn while it has the focus.
    std::vector<QWidget*> stops;
    std::vector<QImage> focused;
    for (int step = 0; step < 60; ++step) {
        QWidget* from = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : top;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* stop = QApplication::focusWidget();
        ASSERT_NE(stop, nullptr);
        if (std::find(stops.begin(), stops.end(), stop) != stops.end()) {
            break;
        }
        stops.push_back(stop);
        focused.push_back(around(top, stop));
    }
    ASSERT_GE(stops.size(), 3u);

    QApplication::focusWidget()->clearFocus();
    for (std::size_t index = 0; index < stops.size(); ++index) {
        QWidget* stop = stops.at(index);
        EXPECT_TRUE(interactive(stop)) << describe(stop).toStdString();
        EXPECT_TRUE(stop->isEnabled() && stop->isVisible()) << describe(stop).toStdString();
        EXPECT_NE(around(top, stop), focused.at(index))
            << describe(stop).toStdString() << " looks the same with and without the focus";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorFocusChain,
                         ::testing::Values(Screen::deck, Screen::appearance, Screen::sheet));

// --- Appearance --------------------------------------------------------------------------

// A dark palette as a desktop's dark scheme hands it over, and the style's own light one.
QPalette darkPalette() {
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    return dark;
}

class EditorPaletteChange : public EditorLookTest {
  protected:
    void TearDown() override {
        QApplication::setPalette(original);
        EditorLookTest::TearDown();
    }

    void expectPane(const char* what, QWidget* widget, QPoint point, KOVAColour colour,
                    Appearance appearance) {
        const QColor expected = KOVATheme::colour(colour, appearance);
        const QColor painted = pixel(widget, point);
        EXPECT_TRUE(near(painted, expected))
            << what << " in the " << (appearance == Appearance::dark ? "dark" : "light")
            << " appearance is " << painted.name().toStdString() << ", not "
            << expected.name().toStdString();
    }

    void expectText(const char* what, QLabel* label, KOVAColour colour, Appearance appearance) {
        const QColor expected = KOVATheme::colour(colour, appearance);
        EXPECT_TRUE(drawsIn(label, expected))
            << what << " is not drawn in " << expected.name().toStdString();
    }

    const QPalette original = QApplication::palette();
};

TEST_F(EditorPaletteChange, EveryPaneTakesTheColoursOfTheNewAppearance) {
    EditorView* view = window->view();
    auto* sidebar = view->findChild<EditorSidebar*>();
    auto* deckPane = view->findChild<ProfileEditorPane*>();
    auto* appearancePane = view->findChild<AppearanceEditorPane*>();
    ASSERT_TRUE(sidebar && deckPane && appearancePane);
    ButtonEditorSheet sheet(deckSync, ButtonEditContext{0, 0, std::nullopt}, window.get());
    sheet.show();

    const struct {
        QPalette palette;
        Appearance appearance;
    } flips[] = {{darkPalette(), Appearance::dark},
                 {QApplication::style()->standardPalette(), Appearance::light},
                 {darkPalette(), Appearance::dark}};
    for (const auto& flip : flips) {
        QApplication::setPalette(flip.palette);
        ASSERT_EQ(KOVATheme::appearance(), flip.appearance);
        const Appearance now = flip.appearance;

        view->select(EditorSelection::profile(0));
        expectPane("the deck pane", deckPane, {4, 4}, KOVAColour::bg, now);
        expectPane("the sidebar", sidebar, {sidebar->width() / 2, sidebar->height() / 2},
                   KOVAColour::bg, now);
        QList<QWidget*> boxes = deckPane->findChildren<QWidget*>(QStringLiteral("buttonBox"));
        ASSERT_EQ(boxes.size(), 2);
        expectPane("an empty page's box", boxes.at(1), {boxes.at(1)->width() / 2, 3},
                   KOVAColour::bgSub, now);
        auto* add = child<QAbstractButton>(deckPane, "addButton");
        expectPane("ボタンを追加", add, {add->width() - 4, add->height() / 2}, KOVAColour::accent,
                   now);
        expectText("ボタンがありません", child<QLabel>(deckPane, "emptyPage"), KOVAColour::text3,
                   now);
        expectText("a page's name", child<QLabel>(deckPane, "pageName"), KOVAColour::text2, now);
        EXPECT_TRUE(drawsIn(child<QWidget>(deckPane, "deleteProfile"),
                            KOVATheme::colour(KOVAColour::text2, now)))
            << "the symbol of プロファイルを削除";

        view->select(EditorSelection::appearance());
        expectPane("the appearance pane", appearancePane, {4, 4}, KOVAColour::bg, now);
        expectPane("the appearance group", child<QWidget>(appearancePane, "group"), {3, 3},
                   KOVAColour::bgSub, now);
        expectText("the appearance note", child<QLabel>(appearancePane, "note"), KOVAColour::text2,
                   now);

        expectPane("the button sheet", &sheet, {3, 3}, KOVAColour::bg, now);
        expectPane("the sheet's group", child<QWidget>(&sheet, "type")->parentWidget(), {3, 3},
                   KOVAColour::bgSub, now);
    }

    sheet.reject();
    deckSync.setConnected(false);
    auto* notice = view->findChild<EditorNotice*>();
    expectPane("the notice", notice, {4, 4}, KOVAColour::bg, Appearance::dark);
    expectText("the notice's explanation", child<QLabel>(notice, "explanation"), KOVAColour::text2,
               Appearance::dark);
}

}  // namespace
}  // namespace kova
