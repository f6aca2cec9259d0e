#pragma once

#include <optional>

#include <QString>

#include "protocol/HubMessage.h"

namespace kova {

// The "fileChunk" messages of one transfer, checked as they arrive: every chunk names the
// same path and the same total size as the first, starts where the bytes so far end, and
// none reaches past the total. The transfer is complete when the chunk marked last has come
// and the bytes add up to the total.
class FileChunkSequence {
  public:
    // Nothing when `chunk` fits on the ones before it (it then counts as received); otherwise
    // why it does not, and nothing is counted.
    std::optional<QString> accept(const HubMessage& chunk);

    bool isComplete() const { return m_last && m_received == m_total; }
    // The last chunk has come, complete or not.
    bool hasEnded() const { return m_last; }
    qint64 received() const { return m_received; }
    // Zero until the first chunk.
    qint64 total() const { return m_total.value_or(0); }
    // As the companion reports it in every chunk; empty until the first.
    const QString& path() const { return m_path; }

  private:
    std::optional<QString> mismatch(const HubMessage& chunk) const;

    QString m_path;
    std::optional<qint64> m_total;
    qint64 m_received = 0;
    bool m_last = false;
};

}  // namespace kova
