#include "hub/FileTransfer.h"

#include <cerrno>
#include <unistd.h>

#include <QObject>

namespace kova {

FileTransfer::FileTransfer(int fd, QString resolvedPath, qint64 size, std::weak_ptr<Client> to)
    : descriptor(fd), path(std::move(resolvedPath)), total(size), client(std::move(to)) {}

FileTransfer::~FileTransfer() {
    QObject::disconnect(written);
    ::close(descriptor);  // an error closing is of no use to anyone
}

QByteArray FileTransfer::readChunk() {
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < chunkSize) {
        const ssize_t count =
            ::read(descriptor, chunk.data() + filled, static_cast<size_t>(chunkSize - filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        filled += count;
    }
    chunk.truncate(filled);
    return chunk;
}

}  // namespace kova
