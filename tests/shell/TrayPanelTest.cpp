#include <gtest/gtest.h>

#include "app/TrayPanel.h"

namespace kova {
namespace {

// A 1280 × 800 screen; the panel is 300 × 460; icons are 24 px square.
TEST(TrayPanel, ThePopupDropsUnderTheIconAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize panel(300, 460);
    const struct {
        const char* where;
        QRect icon;
        QPoint expected;
    } cases[] = {
        {"top bar, middle", {600, 0, 24, 24}, {462, 28}},
        {"top bar, right end", {1250, 0, 24, 24}, {980, 28}},
        {"top bar, left end", {4, 0, 24, 24}, {0, 28}},
        {"bottom panel: above the icon", {600, 776, 24, 24}, {462, 312}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TrayPanel::popupPosition(test.icon, panel, screen), test.expected) << test.where;
    }
}

TEST(TrayPanel, OnASecondScreenThePopupStaysOnThatScreen) {
    const QRect right(1280, 0, 1920, 1080);
    EXPECT_EQ(TrayPanel::popupPosition({3170, 0, 24, 24}, {300, 460}, right), QPoint(2900, 28));
}

}  // namespace
}  // namespace kova
