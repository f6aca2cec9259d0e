#pragma once

#include <QStringList>

namespace kova {

// What the load does to the running companion, read from /proc: its resident memory, its
// open descriptors, the bytes its connections have received but it has not read, and the
// connections waiting for it to accept them.
class CompanionProbe {
  public:
    CompanionProbe(qint64 pid, quint16 port) : m_pid(pid), m_port(port) {}

    qint64 rssKiB() const;      // VmRSS; -1 when unreadable
    qint64 peakRssKiB() const;  // VmHWM, the high-water mark since start
    int openDescriptors() const;
    // "fd -> target" for each open descriptor, to tell what a leak is.
    QStringList descriptorTargets() const;
    // Summed over the companion's established connections (/proc/net/tcp and tcp6).
    qint64 unreadBytes() const;
    // Connections the system has established that the companion has not accepted yet.
    qint64 pendingAccepts() const;

  private:
    qint64 statusKiB(const char* field) const;

    qint64 m_pid;
    quint16 m_port;
};

}  // namespace kova
