#pragma once

#include <chrono>

#include <QString>

namespace kova {

// The paired phone's pinger, run as its own process so that nothing the load generators do
// in the soak process can delay a measurement: it authenticates, prints "ready", pings every
// `interval` and keeps each round trip; when its standard input closes (or the time is up, or
// the companion drops it) it prints one PingRecord line per ping and "end <why>".
struct PingerSetup {
    quint16 port = 0;
    QString identityPath;
    std::chrono::milliseconds interval{100};
    std::chrono::milliseconds replyTimeout{5000};
    std::chrono::seconds maximumRun{1800};
};

int runPinger(const PingerSetup& setup);

}  // namespace kova
