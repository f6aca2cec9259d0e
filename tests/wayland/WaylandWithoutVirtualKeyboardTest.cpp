// A compositor without the virtual-keyboard global (weston): the Wayland backend offers no
// trust and posts nothing.
#include <gtest/gtest.h>

#include "platform/wayland/WaylandAccessibilityTrust.h"
#include "platform/wayland/WaylandFrontApplicationSource.h"
#include "platform/wayland/WaylandKeyboardPoster.h"

namespace kova {
namespace {

TEST(WaylandBackendOnWeston, IsNotTrustedAndPostsNothing) {
    ASSERT_FALSE(qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()) << "run inside with-weston.sh";
    WaylandAccessibilityTrust trust;
    EXPECT_FALSE(trust.isTrusted());
    WaylandKeyboardPoster poster;
    EXPECT_FALSE(poster.usable());
    EXPECT_FALSE(poster.postKey(8, 0x100000, true));
    EXPECT_FALSE(poster.postText(u"abc"));
    // Nor has it foreign-toplevel management.
    EXPECT_FALSE(WaylandFrontApplicationSource::open());
}

TEST(WaylandBackendOnSway, IsTrusted) {
    ASSERT_FALSE(qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()) << "run inside with-sway.sh";
    WaylandAccessibilityTrust trust;
    EXPECT_TRUE(trust.isTrusted());
}

}  // namespace
}  // namespace kova
