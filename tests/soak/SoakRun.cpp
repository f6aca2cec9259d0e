#include "SoakRun.h"

#include <cstdio>
#include <cstring>
#include <random>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include "CompanionProbe.h"
#include "ResourceSampler.h"
#include "SoakClock.h"
#include "app/CompanionProcess.h"
#include "client/PhoneIdentityStore.h"

namespace kova {

namespace {

using namespace std::chrono_literals;

constexpr qint64 largeFileSize = 50 << 20;
constexpr auto slowMinimumRun = 34s;  // a sealed "ping" frame is 59 bytes: one pong each
constexpr auto partialHold = 3s;

// Runs this thread's event loop: the companion's and the pinger's output keep being read.
void pumpEvents(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

SoakRun::SoakRun(SoakOptions options) : m_options(std::move(options)) {}

SoakRun::~SoakRun() = default;

int SoakRun::exec() {
    if (prepare()) {
        std::unique_ptr<QThread> worker(QThread::create([this] { runPhases(); }));
        QEventLoop loop;
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        worker->wait();
        settle();
        finish();
        check();
    }
    report();
    return m_problems.isEmpty() ? 0 : 1;
}

bool SoakRun::prepare() {
    if (!m_home.isValid() || !writeLargeFile()) {
        m_problems.append(QStringLiteral("cannot write the scratch home"));
        return false;
    }
    if (!startCompanion() || !pair()) {
        return false;
    }
    m_probe = std::make_unique<CompanionProbe>(m_companion->processId(), m_port);
    m_rssAtStartKiB = m_probe->rssKiB();
    std::printf("kova_soak: companion pid %lld on 127.0.0.1:%u\n",
                static_cast<long long>(m_companion->processId()), unsigned(m_port));
    std::fflush(stdout);
    m_sampler = std::make_unique<ResourceSampler>(*m_probe);
    m_pinger = std::make_unique<PingerProcess>(m_companion->environment());
    QString problem;
    if (!m_pinger->start(m_port, identityPath(), problem)) {
        m_problems.append(problem);
        return false;
    }
    // Phase 5 once before the baseline: the thread pool's threads and their allocator arenas
    // are one-time costs that grow with the number of transfers at once, not a leak.
    const auto warmUp =
        InterruptedDownloads::run(m_port, m_identity, downloadPlan(m_options.downloadClients));
    if (!warmUp.problems.isEmpty()) {
        m_problems.append(QStringLiteral("warm-up: ") + warmUp.problems.join(u"; "));
        return false;
    }
    pumpEvents(2s);
    m_baseline = current();
    return true;
}

bool SoakRun::writeLargeFile() {
    if (!QDir(m_home.path()).mkpath(QStringLiteral("Downloads"))) {
        return false;
    }
    m_largeFile = m_home.filePath(QStringLiteral("Downloads/soak-50MiB.bin"));
    QFile file(m_largeFile);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    std::mt19937_64 random(m_options.seed);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (qint64 written = 0; written < largeFileSize; written += block.size()) {
        for (qsizetype i = 0; i < block.size(); i += 8) {
            const quint64 value = random();
            std::memcpy(block.data() + i, &value, 8);
        }
        digest.addData(block);
        if (file.write(block) != block.size()) {
            return false;
        }
    }
    m_largeFileDigest = digest.result();
    return true;
}

bool SoakRun::startCompanion() {
    QProcessEnvironment environment = scratchEnvironment(m_home);
    // No Secret Service: tokens go to the 0600 file in the scratch home at once.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + m_home.filePath(QStringLiteral("no-bus")));
    m_companion = std::make_unique<CompanionProcess>(environment);
    if (!m_companion->start({QStringLiteral("--pairing-window"), QStringLiteral("600")})) {
        m_problems.append(QStringLiteral("the companion does not start"));
        return false;
    }
    const auto status = m_companion->waitForStatus(
        [](const CompanionProcess::Status& s) { return s.port != 0 && s.code.size() == 6; });
    if (!status) {
        m_problems.append(QStringLiteral("the companion shows no port and code"));
        return false;
    }
    m_port = status->port;
    m_pairingCode = status->code;
    m_tokenStore = status->tokenStore;
    return true;
}

bool SoakRun::pair() {
    const auto paired = m_companion->runPhone(
        {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
         QString::number(m_port), QStringLiteral("pair"), QStringLiteral("--code"), m_pairingCode});
    if (paired.exitCode != 0) {
        m_problems.append(QStringLiteral("pairing failed: ") + paired.err.trimmed());
        return false;
    }
    const auto loaded = PhoneIdentityStore(identityPath()).load();
    if (loaded.status != PhoneIdentityStore::Loaded::Status::found) {
        m_problems.append(QStringLiteral("kovahub-phone kept no identity"));
        return false;
    }
    m_identity = loaded.identity;
    // The companion writes both tables before it answers "paired".
    m_pairingsBefore = StoredPairings::read(m_home.path());
    return readNewPairingCode();
}

// A pairing draws a new code: the one phase 4's strangers are answered with.
bool SoakRun::readNewPairingCode() {
    const QString used = m_pairingCode;
    const auto status = m_companion->waitForStatus([&used](const CompanionProcess::Status& s) {
        return s.code.size() == 6 && s.code != used;
    });
    if (!status) {
        m_problems.append(QStringLiteral("the companion shows no new code after the pairing"));
        return false;
    }
    m_pairingCode = status->code;
    return true;
}

template <typename Phase>
auto SoakRun::timed(const QString& name, Phase phase) {
    Window window{name, soakNowMs(), 0};
    auto figures = phase();
    window.toMs = soakNowMs();
    m_windows.push_back(window);
    return figures;
}

void SoakRun::runPhases() {
    const double startMs = soakNowMs();
    std::unique_ptr<SlowSenders> slow;
    int strangersBeside = 0;
    if (runs(4)) {
        slow = std::make_unique<SlowSenders>(m_port, m_pairingCode, m_options.slowConnections,
                                             slowMinimumRun);
        strangersBeside = slow->waitUntilConnected();
    }
    if (runs(1)) {
        m_cycles = timed(QStringLiteral("1 connect/close"),
                         [&] { return ConnectCloseCycles::run(m_port, m_options.cycles); });
    }
    if (runs(2)) {
        m_partial = timed(QStringLiteral("2 partial frames"), [&] {
            return PartialFrames::run(*m_probe, m_port, m_options.partialConnections,
                                      strangersBeside, partialHold);
        });
    }
    // Phase 4's silent connection opens only now: phase 2 may go past the strangers the
    // companion keeps, which would close the silent one first, as the oldest stranger that
    // has not said "hello", to make room.
    if (slow) {
        slow->watchSilentConnection();
    }
    if (runs(3)) {
        GarbageFrames::Plan garbage;
        garbage.frames = m_options.garbageFrames;
        garbage.seed = m_options.seed;
        m_garbage = timed(QStringLiteral("3 garbage"),
                          [&] { return GarbageFrames::run(m_port, m_identity, garbage); });
    }
    if (runs(5)) {
        m_downloads = timed(QStringLiteral("5 downloads"), [&] {
            return InterruptedDownloads::run(m_port, m_identity,
                                             downloadPlan(m_options.downloadClients));
        });
    }
    if (slow) {
        m_slow = slow->finish();
        m_windows.push_back({QStringLiteral("4 slow senders"), startMs, soakNowMs()});
    }
    for (const auto& problems : {m_cycles.problems, m_partial.problems, m_garbage.problems,
                                 m_slow.problems, m_downloads.problems}) {
        m_problems.append(problems);
    }
}

bool SoakRun::runs(int phase) const {
    return m_options.phases.contains(phase);
}

// Where kovahub-phone keeps the identity in the scratch home's XDG_CONFIG_HOME.
QString SoakRun::identityPath() const {
    return m_home.filePath(QStringLiteral(".config/kovahub-phone/identity.json"));
}

InterruptedDownloads::Plan SoakRun::downloadPlan(int clients) const {
    return {clients, m_largeFile, largeFileSize, m_largeFileDigest};
}

SoakRun::Resources SoakRun::current() const {
    Resources resources{m_probe->rssKiB(), 0, 0, m_probe->descriptorTargets()};
    resources.descriptors = static_cast<int>(resources.targets.size());
    for (const QString& target : resources.targets) {
        resources.wakeUps += target.endsWith(u"anon_inode:[eventfd]");
    }
    return resources;
}

// The companion lets go of closed connections as its event loop gets to them: wait until the
// descriptors are back, then give freed memory a moment.
void SoakRun::settle() {
    const double fromMs = soakNowMs();
    const QDeadlineTimer deadline(20s);
    while (current().lasting() > m_baseline.lasting() && !deadline.hasExpired()) {
        pumpEvents(100ms);
    }
    pumpEvents(std::chrono::seconds(m_options.settleSeconds));
    m_after = current();
    m_windows.push_back({QStringLiteral("settle"), fromMs, soakNowMs()});
}

void SoakRun::finish() {
    m_highWaterKiB = m_probe->peakRssKiB();
    m_pongs = m_pinger->stop();
    m_companionExit = m_companion->terminate();
    m_pairingsAfter = StoredPairings::read(m_home.path());
}

}  // namespace kova
