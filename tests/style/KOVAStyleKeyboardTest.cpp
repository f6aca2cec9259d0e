// The style's focusable widgets by the keyboard: a visible focus ring, and Return and Enter
// acting as Space does.
#include <functional>
#include <memory>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "style/KOVAPlainButton.h"
#include "style/KOVASwitch.h"
#include "style/KOVATheme.h"

namespace kova {
namespace {

struct FocusableCase {
    const char* name;
    std::function<QAbstractButton*(QWidget*)> make;
};

const FocusableCase focusables[] = {
    {"plain button",
     [](QWidget* parent) {
         return new KOVAPlainButton(QStringLiteral("許可"), KOVAColour::text, 13, QFont::Medium,
                                    parent);
     }},
    {"plain button with a symbol",
     [](QWidget* parent) {
         auto* button = new KOVAPlainButton({}, KOVAColour::text2, 13, QFont::Normal, parent);
         button->setSymbol(QStringLiteral("arrow.clockwise"), 13);
         return button;
     }},
    {"switch", [](QWidget* parent) { return new KOVASwitch(parent); }},
    {"switch that is on",
     [](QWidget* parent) {
         auto* on = new KOVASwitch(parent);
         on->setChecked(true);
         return on;
     }},
};

// A window with the widget and a second stop to move the focus to.
class Window {
  public:
    explicit Window(const FocusableCase& example) {
        auto* row = new QHBoxLayout(&m_window);
        KOVATheme::useBackground(&m_window, KOVAColour::bg);
        m_widget = example.make(&m_window);
        m_other = new KOVAPlainButton(QStringLiteral("拒否"), KOVAColour::text, 13);
        row->addWidget(m_widget);
        row->addWidget(m_other);
        m_window.show();
        m_window.activateWindow();
        m_active = QTest::qWaitForWindowActive(&m_window);
    }

    bool active() const { return m_active; }
    QAbstractButton& widget() { return *m_widget; }
    QImage rendered() { return m_widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void focus() { m_widget->setFocus(Qt::TabFocusReason); }
    void focusElsewhere() { m_other->setFocus(Qt::TabFocusReason); }

  private:
    QWidget m_window;
    QAbstractButton* m_widget = nullptr;
    QAbstractButton* m_other = nullptr;
    bool m_active = false;
};

bool isAccent(QRgb pixel) {
    const QColor accent = KOVATheme::accent();
    return std::abs(qRed(pixel) - accent.red()) < 8 &&
           std::abs(qGreen(pixel) - accent.green()) < 8 &&
           std::abs(qBlue(pixel) - accent.blue()) < 8;
}

TEST(KOVAStyleKeyboard, ReturnAndEnterActivateAFocusedWidgetAsSpaceDoes) {
    for (const FocusableCase& example : focusables) {
        SCOPED_TRACE(example.name);
        Window window(example);
        ASSERT_TRUE(window.active());
        window.focus();
        ASSERT_TRUE(window.widget().hasFocus());
        QSignalSpy clicked(&window.widget(), &QAbstractButton::clicked);
        const bool checkable = window.widget().isCheckable();
        const bool wasChecked = window.widget().isChecked();
        QTest::keyClick(&window.widget(), Qt::Key_Return);
        EXPECT_EQ(clicked.count(), 1);
        if (checkable) {
            EXPECT_NE(window.widget().isChecked(), wasChecked);
        }
        QTest::keyClick(&window.widget(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicked.count(), 2);
        QTest::keyClick(&window.widget(), Qt::Key_Space);
        EXPECT_EQ(clicked.count(), 3);
        // Return with a modifier is some other command's.
        QTest::keyClick(&window.widget(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(clicked.count(), 3);
        if (checkable) {
            EXPECT_NE(window.widget().isChecked(), wasChecked);
        }
    }
}

TEST(KOVAStyleKeyboard, AFocusedWidgetShowsARingInTheAccentColour) {
    for (const FocusableCase& example : focusables) {
        SCOPED_TRACE(example.name);
        Window window(example);
        ASSERT_TRUE(window.active());
        window.focusElsewhere();
        const QImage unfocused = window.rendered();
        window.focus();
        const QImage focused = window.rendered();
        EXPECT_NE(focused, unfocused);
        // The ring runs along the widget's edge, the middle of its top edge too.
        const QPoint topMiddle(focused.width() / 2, 0);
        EXPECT_TRUE(isAccent(focused.pixel(topMiddle)))
            << QColor(focused.pixel(topMiddle)).name().toStdString();
        window.focusElsewhere();
        EXPECT_EQ(window.rendered(), unfocused);
    }
}

}  // namespace
}  // namespace kova
