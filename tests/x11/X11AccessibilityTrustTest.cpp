#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/X11AccessibilityTrust.h"
#include "platform/linux/X11KeyboardPoster.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

// Unsets DISPLAY for the test's lifetime.
class NoDisplay {
  public:
    NoDisplay() : m_display(qgetenv("DISPLAY")), m_wasSet(qEnvironmentVariableIsSet("DISPLAY")) {
        qunsetenv("DISPLAY");
    }
    ~NoDisplay() {
        if (m_wasSet) {
            qputenv("DISPLAY", m_display);
        }
    }

  private:
    QByteArray m_display;
    bool m_wasSet;
};

TEST(X11AccessibilityTrust, TrustsWhenTheDisplayOffersXTest) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_XVFB", "an X display (Xvfb)");
    X11AccessibilityTrust trust;
    EXPECT_TRUE(trust.isTrusted());
    trust.prompt();
    EXPECT_TRUE(trust.isTrusted());  // again, on the kept connection
}

TEST(X11AccessibilityTrust, DoesNotTrustWithoutADisplay) {
    const NoDisplay noDisplay;
    X11AccessibilityTrust trust;
    EXPECT_FALSE(trust.isTrusted());
    trust.prompt();
    EXPECT_FALSE(trust.isTrusted());
}

TEST(X11KeyboardPoster, PostsNothingWithoutADisplay) {
    const NoDisplay noDisplay;
    X11KeyboardPoster poster;
    EXPECT_FALSE(poster.postKey(8, 0x100000, true));
    EXPECT_FALSE(poster.postKey(8, 0x100000, false));
    EXPECT_FALSE(poster.postModifier(56, true));
    EXPECT_FALSE(poster.postModifier(63, true));
    EXPECT_FALSE(poster.postMediaKey(16, true));
    EXPECT_FALSE(poster.postText(u"text"));
    EXPECT_FALSE(poster.postText(u""));
    poster.pause(1ms);
}

}  // namespace
}  // namespace kova
