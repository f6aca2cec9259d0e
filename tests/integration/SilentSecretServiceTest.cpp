// A session bus that takes the connection and never answers, as a hung keyring looks to the
// companion. The CTest entry integration.silent-secret-service runs this alone in its process,
// so that nothing has reached the real session bus before.
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/CredentialStoreChooser.h"
#include "platform/linux/KeychainCredentialStore.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using Status = CredentialStore::ReadStatus;

// A listening socket that never accepts: connecting works, no answer ever comes.
class SilentBus {
  public:
    explicit SilentBus(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::strncpy(address.sun_path, encoded.constData(), sizeof address.sun_path - 1);
        m_listening = m_fd >= 0 &&
                      ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_fd, 16) == 0;
    }
    ~SilentBus() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool listening() const { return m_listening; }

  private:
    int m_fd;
    bool m_listening = false;
};

TEST(SilentSecretService, TimesOutThenFailsAtOnceWhileTheJobIsStuck) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_SILENT_BUS", "a process of its own");
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    SilentBus bus(directory.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(bus.listening());
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(directory.path()) + "/bus");

    const ChosenCredentialStore chosen =
        openCredentialStore(directory.filePath(QStringLiteral("KOVAHubCompanion")), 500ms);
    EXPECT_TRUE(chosen.usingFallback);
    EXPECT_EQ(chosen.reason, QStringLiteral("no Secret Service answered within 500 ms"));
    ASSERT_TRUE(chosen.store);
    EXPECT_TRUE(chosen.store->description().startsWith(QStringLiteral("file ")));

    // The probe is still stuck in qtkeychain's queue. A store that would otherwise wait an hour
    // fails at once rather than queue behind it (this test would hit CTest's limit otherwise).
    KeychainCredentialStore patient(QStringLiteral("KOVAHubCompanion"), 1h);
    EXPECT_EQ(patient.read(QStringLiteral("hub.pairedTokens")).status, Status::failed);
    EXPECT_FALSE(patient.write(QStringLiteral("hub.pairedTokens"), QByteArray("{}")));
    EXPECT_FALSE(patient.remove(QStringLiteral("hub.pairedTokens")));
    EXPECT_EQ(patient.lastProblem(),
              QStringLiteral("the Secret Service has not answered an earlier request yet"));
    // Leaving the test (and the process) must not wait for the stuck job either.
}

}  // namespace
}  // namespace kova
