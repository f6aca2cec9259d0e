#include "SoakOptions.h"

#include <algorithm>
#include <cmath>

namespace kova {

namespace {

int scaled(int full, double scale) {
    return std::max(1, static_cast<int>(std::lround(full * scale)));
}

}  // namespace

std::optional<SoakOptions> SoakOptions::parse(const QStringList& arguments, QString& error) {
    SoakOptions options;
    std::optional<int> partialConnections;
    PingerSetup pinger;
    bool isPinger = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        const auto value = [&]() -> QString {
            return i + 1 < arguments.size() ? arguments[++i] : QString();
        };
        bool ok = true;
        if (name == u"--scale") {
            options.scale = value().toDouble(&ok);
            ok = ok && options.scale > 0 && options.scale <= 10;
        } else if (name == u"--partial-connections") {
            partialConnections = value().toInt(&ok);
            ok = ok && *partialConnections > 0 && *partialConnections <= 5000;
        } else if (name == u"--seed") {
            options.seed = value().toULongLong(&ok);
        } else if (name == u"--phases") {
            options.phases.clear();
            for (const QString& phase : value().split(u',')) {
                const int number = phase.toInt(&ok);
                ok = ok && number >= 1 && number <= 5;
                if (!ok) {
                    break;
                }
                options.phases.append(number);
            }
        } else if (name == u"--settle") {
            options.settleSeconds = value().toInt(&ok);
            ok = ok && options.settleSeconds >= 0 && options.settleSeconds <= 600;
        } else if (name == u"--no-memory-check") {
            options.checkMemory = false;
        } else if (name == u"--pinger") {
            isPinger = true;
        } else if (name == u"--port") {
            pinger.port = value().toUShort(&ok);
        } else if (name == u"--identity") {
            pinger.identityPath = value();
            ok = !pinger.identityPath.isEmpty();
        } else {
            ok = false;
        }
        if (!ok) {
            error = QStringLiteral("bad argument: ") + name;
            return std::nullopt;
        }
    }
    const double scale = options.scale;
    options.cycles = scaled(options.cycles, scale);
    options.partialConnections =
        partialConnections.value_or(scaled(options.partialConnections, scale));
    options.garbageFrames = scaled(options.garbageFrames, scale);
    options.slowConnections =
        std::min(scaled(options.slowConnections, scale), maximumSlowConnections);
    options.downloadClients = scaled(options.downloadClients, scale);
    if (isPinger) {
        if (pinger.port == 0 || pinger.identityPath.isEmpty()) {
            error = QStringLiteral("--pinger needs --port and --identity");
            return std::nullopt;
        }
        options.pinger = pinger;
    }
    return options;
}

QString SoakOptions::usage() {
    return QStringLiteral(
        "usage: kova_soak [--scale F] [--partial-connections N] [--phases LIST] [--settle S]\n"
        "                 [--seed N] [--no-memory-check]\n"
        "  --scale F                 every count times F (0.1 is the short form; default 1)\n"
        "  --partial-connections N   phase 2 with N connections, whatever the scale\n"
        "  --phases LIST             only these phases, e.g. 2 or 1,3 (default 1,2,3,4,5)\n"
        "  --settle S                seconds the companion is left alone after the load\n"
        "                            before the after-figures are read (default 3)\n"
        "  --no-memory-check         report the companion's memory without checking it\n");
}

}  // namespace kova
