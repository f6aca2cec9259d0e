#include <QByteArray>
#include <gtest/gtest.h>

#include "platform/linux/X11FrontApplicationSource.h"

namespace kova {
namespace {

// Sets DISPLAY (unsets it for nullptr) for its lifetime.
class DisplayVariable {
  public:
    explicit DisplayVariable(const char* value)
        : m_before(qgetenv("DISPLAY")), m_wasSet(qEnvironmentVariableIsSet("DISPLAY")) {
        if (value == nullptr) {
            qunsetenv("DISPLAY");
        } else {
            qputenv("DISPLAY", value);
        }
    }
    ~DisplayVariable() {
        if (m_wasSet) {
            qputenv("DISPLAY", m_before);
        } else {
            qunsetenv("DISPLAY");
        }
    }

    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;

  private:
    QByteArray m_before;
    bool m_wasSet;
};

TEST(X11FrontApplicationSource, IsNothingWithoutADisplay) {
    // Unset, empty, unparseable, and a display number no server has (on this machine only).
    for (const char* display : {static_cast<const char*>(nullptr), "", "no display", ":4271"}) {
        SCOPED_TRACE(display == nullptr ? "unset" : display);
        const DisplayVariable variable(display);
        EXPECT_EQ(X11FrontApplicationSource::open(), nullptr);
    }
}

}  // namespace
}  // namespace kova
