#include "FileChunkSequence.h"

namespace kova {

std::optional<QString> FileChunkSequence::mismatch(const HubMessage& chunk) const {
    if (chunk.kind != HubMessageKind::fileChunk) {
        return QStringLiteral("a \"%1\" message in the middle of a transfer")
            .arg(rawValue(chunk.kind));
    }
    if (!chunk.path || !chunk.offset || !chunk.totalSize || !chunk.fileData || !chunk.isLast) {
        return QStringLiteral("a chunk without path, offset, totalSize, fileData or isLast");
    }
    if (m_last) {
        return QStringLiteral("a chunk after the last one");
    }
    if (m_total && (*chunk.path != m_path || *chunk.totalSize != *m_total)) {
        return QStringLiteral(
                   "a chunk of another file (%1, %2 bytes) in the transfer of %3 (%4 "
                   "bytes)")
            .arg(*chunk.path)
            .arg(*chunk.totalSize)
            .arg(m_path)
            .arg(*m_total);
    }
    if (*chunk.totalSize < 0) {
        return QStringLiteral("a negative totalSize (%1)").arg(*chunk.totalSize);
    }
    if (*chunk.offset != m_received) {
        return QStringLiteral("a chunk at offset %1 where %2 was due")
            .arg(*chunk.offset)
            .arg(m_received);
    }
    if (chunk.fileData->size() > *chunk.totalSize - m_received) {
        return QStringLiteral(
                   "a chunk of %1 bytes at offset %2 reaches past the %3 bytes of the "
                   "file")
            .arg(chunk.fileData->size())
            .arg(m_received)
            .arg(*chunk.totalSize);
    }
    return std::nullopt;
}

std::optional<QString> FileChunkSequence::accept(const HubMessage& chunk) {
    if (auto problem = mismatch(chunk)) {
        return problem;
    }
    m_path = *chunk.path;
    m_total = *chunk.totalSize;
    m_received += chunk.fileData->size();
    m_last = *chunk.isLast;
    return std::nullopt;
}

}  // namespace kova
