#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "ConnectCloseCycles.h"
#include "GarbageFrames.h"
#include "InterruptedDownloads.h"
#include "PartialFrames.h"
#include "PingerProcess.h"
#include "SlowSenders.h"
#include "SoakOptions.h"
#include "StoredPairings.h"
#include "client/PhoneIdentity.h"

namespace kova {

class CompanionProcess;
class CompanionProbe;
class ResourceSampler;

// One soak: the built companion in a scratch home, the paired phone pinging it from its own
// process, the load phases 1, 2, 3 and 5 one after another with phase 4 beside them all, then
// the checks and the figures.
class SoakRun {
  public:
    explicit SoakRun(SoakOptions options);
    ~SoakRun();

    // 0 when every check holds, 1 otherwise.
    int exec();

  private:
    struct Window {
        QString name;
        double fromMs = 0;
        double toMs = 0;
    };
    struct Resources {
        qint64 rssKiB = 0;
        int descriptors = 0;
        // The thread pool's idle threads each hold an eventfd until they expire (30 s).
        int wakeUps = 0;
        QStringList targets;

        // Connections, files and pipes: what a load could leak.
        int lasting() const { return descriptors - wakeUps; }
    };

    bool prepare();
    bool writeLargeFile();
    bool startCompanion();
    bool pair();
    bool readNewPairingCode();
    void runPhases();
    bool runs(int phase) const;
    template <typename Phase>
    auto timed(const QString& name, Phase phase);
    void settle();
    void finish();
    void check();
    void report() const;
    void reportPongs() const;
    Resources current() const;
    QString identityPath() const;
    InterruptedDownloads::Plan downloadPlan(int clients) const;

    SoakOptions m_options;
    QTemporaryDir m_home;
    QString m_largeFile;
    QByteArray m_largeFileDigest;
    std::unique_ptr<CompanionProcess> m_companion;
    quint16 m_port = 0;
    QString m_pairingCode;  // the code shown now
    QString m_tokenStore;
    PhoneIdentity m_identity;
    std::unique_ptr<CompanionProbe> m_probe;
    std::unique_ptr<ResourceSampler> m_sampler;
    std::unique_ptr<PingerProcess> m_pinger;
    StoredPairings m_pairingsBefore;
    StoredPairings m_pairingsAfter;
    int m_companionExit = -1;

    qint64 m_rssAtStartKiB = 0;
    Resources m_baseline;
    Resources m_after;
    qint64 m_highWaterKiB = 0;
    std::vector<Window> m_windows;
    ConnectCloseCycles m_cycles;
    PartialFrames m_partial;
    GarbageFrames m_garbage;
    SlowSenders::Figures m_slow;
    InterruptedDownloads m_downloads;
    PingerProcess::Outcome m_pongs;
    QStringList m_problems;
};

}  // namespace kova
