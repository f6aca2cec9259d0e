#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "Pinger.h"

namespace kova {

// The command line of kova_soak: the soak itself, or (with --pinger) the pinger process it
// starts. Counts are the full ones times --scale, each at least 1.
struct SoakOptions {
    double scale = 1.0;
    int cycles = 1000;
    int partialConnections = 200;
    int garbageFrames = 100'000;
    int slowConnections = 40;
    // Phase 4's strangers, whatever the scale: beside phase 3's they must stay within the 64
    // strangers the companion keeps (SoakAddresses).
    static constexpr int maximumSlowConnections = 48;
    int downloadClients = 20;
    bool checkMemory = true;  // off under sanitizers, whose allocators keep what is freed
    quint64 seed = 20261218;
    QList<int> phases{1, 2, 3, 4, 5};
    int settleSeconds = 3;  // after the descriptors are back
    std::optional<PingerSetup> pinger;

    // Nothing, with `error` set, on a malformed line.
    static std::optional<SoakOptions> parse(const QStringList& arguments, QString& error);
    static QString usage();
};

}  // namespace kova
