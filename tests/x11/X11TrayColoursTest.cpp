// The tray colours as an XEmbed tray manager publishes them: the test itself is the tray
// manager of screen 0 (it owns _NET_SYSTEM_TRAY_S0 on a window of its own), as trays such as
// trayer and the panels of XFCE and MATE are.
#include <array>

#include <QString>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/X11TrayColours.h"

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kova {
namespace {

class FakeTrayManager {
  public:
    FakeTrayManager() : m_display(XOpenDisplay(nullptr)) {
        if (m_display == nullptr) {
            return;
        }
        m_window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_selection = XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False);
        m_colours = XInternAtom(m_display, "_NET_SYSTEM_TRAY_COLORS", False);
        XSetSelectionOwner(m_display, m_selection, m_window, CurrentTime);
        XSync(m_display, False);
    }
    ~FakeTrayManager() {
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }
    FakeTrayManager(const FakeTrayManager&) = delete;
    FakeTrayManager& operator=(const FakeTrayManager&) = delete;

    bool isOwner() const {
        return m_display != nullptr && XGetSelectionOwner(m_display, m_selection) == m_window;
    }

    // Xlib takes 32-bit properties as longs.
    void setColours(const std::array<long, 12>& channels) {
        XChangeProperty(m_display, m_window, m_colours, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(channels.data()),
                        static_cast<int>(channels.size()));
        XSync(m_display, False);
    }
    void setProperty(Atom type, const std::array<long, 12>& channels, int count) {
        XChangeProperty(m_display, m_window, m_colours, type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(channels.data()), count);
        XSync(m_display, False);
    }
    void clearColours() {
        XDeleteProperty(m_display, m_window, m_colours);
        XSync(m_display, False);
    }
    void giveUpTheTray() {
        XSetSelectionOwner(m_display, m_selection, None, CurrentTime);
        XSync(m_display, False);
    }

  private:
    Display* m_display;
    Window m_window = 0;
    Atom m_selection = 0;
    Atom m_colours = 0;
};

constexpr std::array<long, 12> lightOnDark{0xEEEE, 0xEEEE, 0xECEC, 0xCCCC, 0x0000, 0x0000,
                                           0xF5F5, 0x7979, 0x0000, 0x4E4E, 0x9A9A, 0x0606};

TEST(X11TrayColours, AreTheTrayManagersForegroundErrorWarningAndSuccess) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_XVFB", "an X display (Xvfb)");
    FakeTrayManager tray;
    ASSERT_TRUE(tray.isOwner());
    tray.setColours(lightOnDark);
    const auto colours = readX11TrayColours();
    ASSERT_TRUE(colours.has_value());
    EXPECT_EQ(colours->foreground, (TrayColour{0xEEEE, 0xEEEE, 0xECEC}));
    EXPECT_EQ(colours->error, (TrayColour{0xCCCC, 0x0000, 0x0000}));
    EXPECT_EQ(colours->warning, (TrayColour{0xF5F5, 0x7979, 0x0000}));
    EXPECT_EQ(colours->success, (TrayColour{0x4E4E, 0x9A9A, 0x0606}));

    // A tray that changes its theme: the next read has the new colours.
    std::array<long, 12> darkOnLight = lightOnDark;
    darkOnLight[0] = darkOnLight[1] = darkOnLight[2] = 0x2E2E;
    tray.setColours(darkOnLight);
    const auto changed = readX11TrayColours();
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->foreground, (TrayColour{0x2E2E, 0x2E2E, 0x2E2E}));
}

TEST(X11TrayColours, AreNoneWhenTheTraySetsNoneOrMalformedOnesOrThereIsNoTray) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_XVFB", "an X display (Xvfb)");
    FakeTrayManager tray;
    ASSERT_TRUE(tray.isOwner());
    tray.clearColours();
    EXPECT_FALSE(readX11TrayColours().has_value()) << "unset";
    tray.setProperty(XA_CARDINAL, lightOnDark, 9);
    EXPECT_FALSE(readX11TrayColours().has_value()) << "three colours only";
    tray.setProperty(XA_INTEGER, lightOnDark, 12);
    EXPECT_FALSE(readX11TrayColours().has_value()) << "not CARDINAL";
    tray.setColours(lightOnDark);
    ASSERT_TRUE(readX11TrayColours().has_value());
    tray.giveUpTheTray();
    EXPECT_FALSE(readX11TrayColours().has_value()) << "no tray manager";
}

}  // namespace
}  // namespace kova
