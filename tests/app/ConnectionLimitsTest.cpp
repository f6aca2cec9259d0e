// Strangers cannot lock the phones out: the built companion, held to the desktop's usual 1,024
// open files, under more idle connections than it has descriptors, still pairs and serves a
// phone (kovahub-phone). The idle connections come from 127.0.0.2 onwards, as if from many
// hosts on the network.
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "CompanionProcess.h"
#include "PairedCompanion.h"
#include "hub/ConnectionLimits.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

constexpr int strangerCount = 1'100;
constexpr int strangerHosts = 100;  // 127.0.0.2 to 127.0.0.101, eleven connections each
constexpr rlim_t desktopFileLimit = 1'024;

bool ready(const CompanionProcess::Status& status) {
    return status.port != 0 && status.code.size() == 6;
}

// This test holds every stranger's descriptor itself, so it needs more than the companion gets.
bool allowOpenFiles(rlim_t count) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return false;
    }
    if (limit.rlim_cur >= count) {
        return true;
    }
    limit.rlim_cur = count;
    limit.rlim_max = std::max(limit.rlim_max, count);  // allowed only to root
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Holds the companion to `soft` open files, and to `hard` at most.
bool limitOpenFiles(qint64 pid, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    rlimit now{};
    return ::prlimit(static_cast<pid_t>(pid), RLIMIT_NOFILE, &limit, nullptr) == 0 &&
           ::prlimit(static_cast<pid_t>(pid), RLIMIT_NOFILE, nullptr, &now) == 0 &&
           now.rlim_cur == soft && now.rlim_max == hard;
}

int openDescriptors(qint64 pid) {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                .size());
}

// Idle TCP connections to the companion that never say a word.
class Strangers {
  public:
    ~Strangers() { closeAll(); }

    // Opens up to `count` connections, each from 127.0.0.(2 + i % hosts), within `budget` in
    // all; how many connected.
    int open(quint16 port, int count, int hosts, std::chrono::milliseconds budget) {
        const QDeadlineTimer deadline(budget);
        int connected = 0;
        for (int i = 0; i < count && !deadline.hasExpired(); ++i) {
            const int fd = connectFrom(2 + i % hosts, port, deadline);
            if (fd >= 0) {
                m_descriptors.push_back(fd);
                ++connected;
            }
        }
        return connected;
    }

    // How many the companion has not closed.
    int stillOpen() const {
        int open = 0;
        for (const int fd : m_descriptors) {
            pollfd entry{fd, POLLIN | POLLRDHUP, 0};
            if (::poll(&entry, 1, 0) == 0) {
                ++open;
            }
        }
        return open;
    }

    void closeAll() {
        for (const int fd : m_descriptors) {
            ::close(fd);
        }
        m_descriptors.clear();
    }

  private:
    static int connectFrom(int host, quint16 port, const QDeadlineTimer& deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return -1;
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + static_cast<uint32_t>(host - 1));
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        remote.sin_port = htons(port);
        pollfd entry{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        const bool connected =
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
            (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 ||
             (errno == EINPROGRESS &&
              ::poll(&entry, 1,
                     static_cast<int>(std::min<qint64>(deadline.remainingTime(), 3000))) == 1 &&
              ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0));
        if (!connected) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    std::vector<int> m_descriptors;
};

class CompanionUnderStrangers : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!allowOpenFiles(strangerCount + 256)) {
            if (qEnvironmentVariable("CI") == QStringLiteral("true")) {
                FAIL() << "needs " << strangerCount + 256 << " open files for the strangers";
            }
            GTEST_SKIP() << "this process may not open " << strangerCount + 256 << " files";
        }
    }

    // Starts the companion with a pairing window (nobody sits at its terminal) and holds it to
    // the 1,024 open files, soft and hard, that desktop sessions give; its status once it
    // listens. (It raises its soft limit to the hard one first thing; this one allows no more.)
    std::optional<CompanionProcess::Status> startCompanion() {
        companion = std::make_unique<CompanionProcess>(withoutSecretService(home));
        if (!companion->start({QStringLiteral("--pairing-window"), QStringLiteral("600")})) {
            ADD_FAILURE() << "the companion does not start";
            return std::nullopt;
        }
        const auto status = companion->waitForStatus(ready);
        if (!status) {
            ADD_FAILURE() << companion->output().toStdString();
            return std::nullopt;
        }
        if (!limitOpenFiles(companion->processId(), desktopFileLimit, desktopFileLimit)) {
            ADD_FAILURE() << "cannot hold the companion to " << desktopFileLimit << " open files";
            return std::nullopt;
        }
        return status;
    }

    void expectThePhonePairsAndPings(const CompanionProcess::Status& status) {
        const auto pair = companion->runPhone(addressed(
            status.port, {QStringLiteral("pair"), QStringLiteral("--code"), status.code}));
        EXPECT_EQ(pair.exitCode, 0) << pair.err.toStdString();
        const auto ping = companion->runPhone(addressed(status.port, {QStringLiteral("ping")}));
        EXPECT_EQ(ping.exitCode, 0) << ping.err.toStdString();
    }

    QTemporaryDir home;
    std::unique_ptr<CompanionProcess> companion;
    Strangers strangers;
};

TEST_F(CompanionUnderStrangers, APhoneIsServedPastMoreIdleConnectionsThanTheCompanionHasFiles) {
    const auto status = startCompanion();
    ASSERT_TRUE(status);

    QElapsedTimer clock;
    clock.start();
    const int connected = strangers.open(status->port, strangerCount, strangerHosts, 60s);
    const qint64 openingMs = clock.restart();
    EXPECT_EQ(connected, strangerCount);
    expectThePhonePairsAndPings(*status);

    const int kept = strangers.stillOpen();
    EXPECT_LE(kept, ConnectionLimits::unauthenticatedInAll);
    EXPECT_LT(openDescriptors(companion->processId()), 200);
    std::printf(
        "[ figures  ] %d idle connections opened in %lld ms, %d kept open by the companion\n",
        connected, openingMs, kept);
    EXPECT_EQ(companion->terminate(), 0);
}

// Run out of descriptors all the same (a limit below what the strangers need), the listener
// pauses; once connections close it takes phones again rather than staying deaf.
TEST_F(CompanionUnderStrangers, ListenerAcceptsAgainOnceDescriptorsAreFree) {
    const auto started = startCompanion();
    ASSERT_TRUE(started);
    const qint64 pid = companion->processId();
    const auto scarce = static_cast<rlim_t>(openDescriptors(pid) + 4);
    ASSERT_TRUE(limitOpenFiles(pid, scarce, desktopFileLimit));

    // From one host: the companion would keep eight, but it cannot even accept that many.
    strangers.open(started->port, 8, 1, 20s);
    EXPECT_EQ(strangers.stillOpen(), 8);
    // Once its descriptors are used up, the next accept fails; a moment more lets it try.
    const QDeadlineTimer deadline(10s);
    while (openDescriptors(pid) < static_cast<int>(scarce) && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    QThread::msleep(200);
    strangers.closeAll();
    ASSERT_TRUE(limitOpenFiles(pid, desktopFileLimit, desktopFileLimit));
    expectThePhonePairsAndPings(*started);
}

}  // namespace
}  // namespace kova
