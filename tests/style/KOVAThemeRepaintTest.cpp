// The views' colours as drawn, while the application palette switches between a dark and a
// light one, the way a desktop switches its theme: every role of the palette changes.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "style/KOVAPlainButton.h"
#include "style/KOVARule.h"
#include "style/KOVASectionLabel.h"
#include "style/KOVASwitch.h"
#include "style/KOVATheme.h"
#include "style/KOVAWordmark.h"

namespace kova {
namespace {

using Appearance = KOVATheme::Appearance;

// A whole palette, as a desktop theme hands it over: window and base, texts, buttons.
QPalette desktopPalette(Appearance appearance) {
    const bool dark = appearance == Appearance::dark;
    QPalette palette(dark ? QColor(0x30, 0x30, 0x30) : QColor(0xEF, 0xEF, 0xEF),
                     dark ? QColor(0x22, 0x20, 0x20) : QColor(Qt::white));
    palette.setColor(QPalette::Base, dark ? QColor(0x22, 0x20, 0x20) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Text, dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::ButtonText, dark ? QColor(Qt::white) : QColor(Qt::black));
    return palette;
}

// Restores the application palette the test found.
class PaletteRestorer {
  public:
    PaletteRestorer() : m_saved(QApplication::palette()) {}
    ~PaletteRestorer() { QApplication::setPalette(m_saved); }
    PaletteRestorer(const PaletteRestorer&) = delete;
    PaletteRestorer& operator=(const PaletteRestorer&) = delete;

  private:
    QPalette m_saved;
};

QImage rendered(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb pixel, const QColor& colour, int tolerance = 6) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// How many pixels of `image` inside `area` are `colour` (antialiased edges aside).
int pixelsIn(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += near(image.pixel(x, y), colour) ? 1 : 0;
        }
    }
    return count;
}

std::string name(Appearance appearance) {
    return appearance == Appearance::dark ? "dark" : "light";
}

// A pane as the views build theirs: a background and a text colour for the whole, labels in
// other colours, a label that inherits, and the style widgets.
class Pane {
  public:
    Pane() {
        auto* column = new QVBoxLayout(&m_window);
        column->setContentsMargins(10, 10, 10, 10);
        KOVATheme::useBackground(&m_window, KOVAColour::bg);
        KOVATheme::useTextColour(&m_window, KOVAColour::text);
        for (auto [label, colour] :
             {std::pair{&m_accent, KOVAColour::accent}, std::pair{&m_muted, KOVAColour::text3}}) {
            label->setText(QStringLiteral("MWM"));
            label->setFont(KOVATheme::font(40, QFont::Black));
            KOVATheme::useTextColour(label, colour);
            column->addWidget(label);
        }
        m_inherited.setText(QStringLiteral("MWM"));
        m_inherited.setFont(KOVATheme::font(40, QFont::Black));
        column->addWidget(&m_inherited);
        m_sub.setFixedSize(60, 30);
        KOVATheme::useBackground(&m_sub, KOVAColour::bgSub);
        column->addWidget(&m_sub);
        column->addWidget(&m_rule);
        column->addWidget(&m_button);
        column->addWidget(&m_heading);
        column->addWidget(&m_wordmark);
        m_window.resize(320, 420);
        m_window.show();
    }

    QWidget m_window;
    QLabel m_accent{&m_window};
    QLabel m_muted{&m_window};
    QLabel m_inherited{&m_window};
    QWidget m_sub{&m_window};
    KOVARule m_rule{KOVAColour::accent, QSize(40, 6), &m_window};
    KOVAPlainButton m_button{QStringLiteral("MWM"), KOVAColour::accent, 40, QFont::Black,
                             &m_window};
    KOVASectionLabel m_heading{QStringLiteral("001"), QStringLiteral("MWM"), &m_window};
    KOVAWordmark m_wordmark{QStringLiteral("HUB"), &m_window};
};

void expectThemeColours(Pane& pane, Appearance appearance) {
    const auto theme = [appearance](KOVAColour colour) {
        return KOVATheme::colour(colour, appearance);
    };
    const auto other = [appearance](KOVAColour colour) {
        return KOVATheme::colour(
            colour, appearance == Appearance::dark ? Appearance::light : Appearance::dark);
    };
    ASSERT_EQ(KOVATheme::appearance(), appearance);
    const QImage image = rendered(pane.m_window);
    const auto area = [&pane](const QWidget& widget) {
        return QRect(widget.mapTo(&pane.m_window, QPoint(0, 0)), widget.size());
    };
    const std::string when = name(appearance);
    EXPECT_TRUE(near(image.pixel(2, 2), theme(KOVAColour::bg)))
        << when << ": background " << QColor(image.pixel(2, 2)).name().toStdString();
    EXPECT_TRUE(near(image.pixel(area(pane.m_sub).center()), theme(KOVAColour::bgSub))) << when;
    EXPECT_TRUE(near(image.pixel(area(pane.m_rule).center()), theme(KOVAColour::accent))) << when;
    const struct {
        const QWidget& widget;
        KOVAColour colour;
        const char* what;
    } texts[] = {{pane.m_accent, KOVAColour::accent, "accent label"},
                 {pane.m_muted, KOVAColour::text3, "muted label"},
                 {pane.m_inherited, KOVAColour::text, "inheriting label"},
                 {pane.m_button, KOVAColour::accent, "plain button"}};
    for (const auto& text : texts) {
        const QRect where = area(text.widget);
        EXPECT_GT(pixelsIn(image, where, theme(text.colour)), 40) << when << ": " << text.what;
        // Wrong colours would fill whole strokes; a few blended edge pixels may come close.
        if (!near(other(text.colour).rgb(), theme(KOVAColour::bg), 12)) {
            EXPECT_LT(pixelsIn(image, where, other(text.colour)), 5) << when << ": " << text.what;
        }
        if (text.colour != KOVAColour::text) {
            EXPECT_LT(pixelsIn(image, where, theme(KOVAColour::text)), 5)
                << when << ": " << text.what << " drawn in the text colour";
        }
        EXPECT_TRUE(near(image.pixel(where.topLeft()), theme(KOVAColour::bg)))
            << when << ": behind the " << text.what;
    }
}

// The ways a palette switch reaches a running application.
struct SwitchCase {
    const char* name;
    void (*prepare)(Pane& pane);  // before the first switch
    void (*during)();             // with each switch
};

void nothing(Pane&) {}
void noMore() {}

const SwitchCase switchCases[] = {
    {"the palette alone", nothing, noMore},
    // Platform themes such as qt6ct hand the user's style sheet over with a new palette.
    {"with an application style sheet", nothing,
     [] { qApp->setStyleSheet(QStringLiteral("QToolTip { padding: 2px; }")); }},
    // Under a style sheet, children no longer inherit their parent's palette.
    {"under a style sheet of the pane",
     [](Pane& pane) {
         pane.m_window.setStyleSheet(QStringLiteral("QPushButton { padding: 3px; }"));
     },
     noMore},
    {"with a new style and a theme change", nothing,
     [] {
         QApplication::setStyle(QStringLiteral("Fusion"));
         for (QWidget* window : QApplication::topLevelWidgets()) {
             QEvent themeChange(QEvent::ThemeChange);
             QApplication::sendEvent(window, &themeChange);
         }
     }},
};

TEST(KOVAThemeRepaint, EveryThemedColourFollowsEachPaletteSwitch) {
    for (const SwitchCase& way : switchCases) {
        SCOPED_TRACE(way.name);
        const PaletteRestorer restorer;
        QApplication::setPalette(desktopPalette(Appearance::dark));
        Pane pane;
        way.prepare(pane);
        for (Appearance appearance : {Appearance::dark, Appearance::light, Appearance::dark}) {
            QApplication::setPalette(desktopPalette(appearance));
            way.during();
            QApplication::processEvents();
            expectThemeColours(pane, appearance);
        }
        qApp->setStyleSheet({});
    }
}

// A new palette of the same appearance must not leave its roles in the views.
TEST(KOVAThemeRepaint, APaletteOfTheSameAppearanceKeepsTheThemeColours) {
    const PaletteRestorer restorer;
    QApplication::setPalette(desktopPalette(Appearance::dark));
    Pane pane;
    QPalette darker = desktopPalette(Appearance::dark);
    darker.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    darker.setColor(QPalette::WindowText, QColor(0xDD, 0xDD, 0xDD));
    QApplication::setPalette(darker);
    qApp->setStyleSheet(QStringLiteral("QToolTip { padding: 1px; }"));
    QApplication::processEvents();
    expectThemeColours(pane, Appearance::dark);
    qApp->setStyleSheet({});
}

// The desktop's preference outranks the palette; Qt's controls get the theme's palette.
TEST(KOVAThemeRepaint, TheDesktopPreferenceOutranksThePalette) {
    const PaletteRestorer restorer;
    QApplication::setPalette(desktopPalette(Appearance::light));
    Pane pane;
    KOVATheme::setPreferredAppearance(Appearance::dark);
    QApplication::processEvents();
    expectThemeColours(pane, Appearance::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base),
              KOVATheme::colour(KOVAColour::bgSub, Appearance::dark));
    EXPECT_EQ(KOVATheme::appearanceOf(QApplication::palette()), Appearance::dark);

    // A new light palette from the desktop while dark is preferred: still dark.
    QApplication::setPalette(desktopPalette(Appearance::light));
    QApplication::processEvents();
    expectThemeColours(pane, Appearance::dark);

    KOVATheme::setPreferredAppearance(std::nullopt);
    QApplication::processEvents();
    expectThemeColours(pane, Appearance::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));

    // A preference that agrees with the palette leaves the desktop's palette in place.
    KOVATheme::setPreferredAppearance(Appearance::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
    KOVATheme::setPreferredAppearance(std::nullopt);
}

}  // namespace
}  // namespace kova
