#include <memory>

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/X11KeyboardPoster.h"
#include "x11/DisplayProxy.h"

namespace kova {
namespace {

// Sets DISPLAY for as long as it lives.
class DisplayVariable {
  public:
    explicit DisplayVariable(const QByteArray& display) : m_previous(qgetenv("DISPLAY")) {
        qputenv("DISPLAY", display);
    }
    ~DisplayVariable() { qputenv("DISPLAY", m_previous); }

  private:
    QByteArray m_previous;
};

constexpr quint16 escapeKey = 53;

// The X server goes away under a poster (the session ends): every post after that fails, and
// nothing brings the process down, the poster's end included.
TEST(X11KeyboardPosterLostServer, FailsHarmlesslyOnceTheServerIsGone) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_XVFB", "an X display (Xvfb)");
    DisplayProxy proxy;
    ASSERT_TRUE(proxy.isListening());
    auto poster = [&proxy] {
        const DisplayVariable display(QByteArray::fromStdString(proxy.displayName()));
        return std::make_unique<X11KeyboardPoster>();
    }();
    ASSERT_TRUE(poster->postKey(escapeKey, 0, true));
    ASSERT_TRUE(poster->postKey(escapeKey, 0, false));
    ASSERT_TRUE(poster->postText(u"text"));

    proxy.cut();

    EXPECT_FALSE(poster->postKey(escapeKey, 0, true));
    EXPECT_FALSE(poster->postKey(escapeKey, 0, false));
    EXPECT_FALSE(poster->postModifier(56, true));
    EXPECT_FALSE(poster->postMediaKey(16, true));
    EXPECT_FALSE(poster->postText(u"日本語 text"));
    EXPECT_FALSE(poster->postText(u"text"));
    poster.reset();
}

}  // namespace
}  // namespace kova
