#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "CompanionProbe.h"

namespace kova {

// Samples the companion's resident memory and descriptor count on its own thread, so the
// peaks of a phase are seen even while the phase's own thread is busy writing.
class ResourceSampler {
  public:
    struct Sample {
        double atMs = 0;
        qint64 rssKiB = 0;
        int descriptors = 0;
    };
    struct Peak {
        qint64 rssKiB = 0;
        int descriptors = 0;
    };

    explicit ResourceSampler(CompanionProbe probe);
    ~ResourceSampler();
    ResourceSampler(const ResourceSampler&) = delete;
    ResourceSampler& operator=(const ResourceSampler&) = delete;

    // The highest values sampled in [fromMs, toMs].
    Peak peakBetween(double fromMs, double toMs) const;

  private:
    void run();

    CompanionProbe m_probe;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
    std::thread m_thread;
};

}  // namespace kova
