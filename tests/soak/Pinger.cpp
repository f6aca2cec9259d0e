#include "Pinger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "PhoneSession.h"
#include "PingRecord.h"
#include "SoakClock.h"
#include "client/PhoneIdentityStore.h"

namespace kova {

namespace {

// Waits until `untilMs`; true when the soak process closed (or wrote to) our input meanwhile.
bool stopRequested(double untilMs) {
    while (true) {
        const int wait = static_cast<int>(std::max(0.0, untilMs - soakNowMs()));
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, wait);
        if (ready > 0) {
            return true;
        }
        if (ready == 0) {
            return false;
        }
        if (errno != EINTR) {
            return true;
        }
    }
}

int finish(const std::vector<PingRecord>& records, const QString& why, int exitCode) {
    for (const PingRecord& record : records) {
        std::printf("%s\n", record.toLine().constData());
    }
    std::printf("end %s\n", qUtf8Printable(why));
    std::fflush(stdout);
    return exitCode;
}

}  // namespace

int runPinger(const PingerSetup& setup) {
    const auto loaded = PhoneIdentityStore(setup.identityPath).load();
    if (loaded.status != PhoneIdentityStore::Loaded::Status::found) {
        return finish({}, QStringLiteral("no identity at ") + setup.identityPath, 2);
    }
    PhoneSession session;
    if (const auto opened = session.open(setup.port, loaded.identity, std::chrono::seconds(10));
        !opened.ok()) {
        return finish({}, QStringLiteral("cannot authenticate: ") + opened.detail, 2);
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<PingRecord> records;
    const double startMs = soakNowMs();
    const double endMs = startMs + double(setup.maximumRun.count()) * 1000;
    const auto interval = double(setup.interval.count());
    double nextMs = startMs;
    while (soakNowMs() < endMs) {
        if (stopRequested(nextMs)) {
            return finish(records, QStringLiteral("stopped"), 0);
        }
        PingRecord record{soakNowMs(), 0, false};
        const auto pong = session.client().ping(setup.replyTimeout);
        record.roundTripMs = double(pong.roundTrip.count()) / 1e6;
        record.answered = pong.ok();
        records.push_back(record);
        if (!pong.ok() && !session.connection().isConnected()) {
            return finish(records, QStringLiteral("closed: ") + pong.detail, 1);
        }
        // On a fixed grid; a late pong sends the next ping at once rather than in a burst.
        nextMs = std::max(nextMs + interval, soakNowMs());
    }
    return finish(records, QStringLiteral("time"), 0);
}

}  // namespace kova
