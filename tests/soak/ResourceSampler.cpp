#include "ResourceSampler.h"

#include <algorithm>

#include "SoakClock.h"

namespace kova {

namespace {

constexpr auto interval = std::chrono::milliseconds(20);

}  // namespace

ResourceSampler::ResourceSampler(CompanionProbe probe)
    : m_probe(probe), m_thread([this] { run(); }) {}

ResourceSampler::~ResourceSampler() {
    m_stop = true;
    m_thread.join();
}

void ResourceSampler::run() {
    while (!m_stop) {
        Sample sample{soakNowMs(), m_probe.rssKiB(), m_probe.openDescriptors()};
        {
            const std::lock_guard lock(m_mutex);
            m_samples.push_back(sample);
        }
        std::this_thread::sleep_for(interval);
    }
}

ResourceSampler::Peak ResourceSampler::peakBetween(double fromMs, double toMs) const {
    const std::lock_guard lock(m_mutex);
    Peak peak;
    for (const Sample& sample : m_samples) {
        if (sample.atMs >= fromMs && sample.atMs <= toMs) {
            peak.rssKiB = std::max(peak.rssKiB, sample.rssKiB);
            peak.descriptors = std::max(peak.descriptors, sample.descriptors);
        }
    }
    return peak;
}

}  // namespace kova
