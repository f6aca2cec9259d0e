// The request banner's answers count every complete click, also when another window takes the
// focus between the press and the release (a notification popping up, a tray's balloon).
#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/PairingRequestBanner.h"
#include "support/EventLoopWait.h"

namespace kova {
namespace {

class PairingRequestBannerTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        banner.setPhoneName(QStringLiteral("Aya"));
        banner.resize(300, 120);
        banner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
        button = banner.findChild<QAbstractButton*>(
            QLatin1String(GetParam() ? "allowPairing" : "refusePairing"));
        ASSERT_NE(button, nullptr);
    }

    PairingRequestBanner banner;
    QAbstractButton* button = nullptr;
};

TEST_P(PairingRequestBannerTest, AClickCountsOnce) {
    QSignalSpy answers(&banner, &PairingRequestBanner::answered);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.front().front().toBool(), GetParam());
}

// The button had the keyboard focus (reached with Tab); a window opens and takes the focus
// while the mouse button is down.
TEST_P(PairingRequestBannerTest, AClickCountsWhenAnotherWindowTakesTheFocusMidClick) {
    QSignalSpy answers(&banner, &PairingRequestBanner::answered);
    banner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&banner));
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());

    QTest::mousePress(button, Qt::LeftButton);
    QWidget balloon(nullptr, Qt::Tool);
    balloon.resize(200, 60);
    balloon.show();
    balloon.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&balloon));
    ASSERT_FALSE(button->hasFocus());
    QTest::mouseRelease(button, Qt::LeftButton);

    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.front().front().toBool(), GetParam());
}

// A press outside that ends on the button, and a press on it that ends outside, are no clicks.
TEST_P(PairingRequestBannerTest, HalfClicksDoNotCount) {
    QSignalSpy answers(&banner, &PairingRequestBanner::answered);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mousePress(&banner, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(answers.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, PairingRequestBannerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "allow" : "refuse"; });

}  // namespace
}  // namespace kova
