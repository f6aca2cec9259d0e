#include "hub/FileTransfer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>

namespace kova {

FileTransfer::Opened FileTransfer::open(const QByteArray& path) {
    // O_NOCTTY: a terminal opened here must not become the companion's controlling terminal.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    const int descriptor = ::open(path.constData(), flags);
    if (descriptor < 0) {
        // ELOOP: the path is a link, which the resolved path never is unless one was swapped in.
        return {errno == ELOOP ? Opened::Refusal::notRegular : Opened::Refusal::unreadable};
    }
    const auto refuse = [descriptor](Opened::Refusal refusal) {
        ::close(descriptor);
        return Opened{refusal};
    };
    struct stat attributes {};
    if (::fstat(descriptor, &attributes) != 0) {
        return refuse(Opened::Refusal::unreadable);
    }
    if (!S_ISREG(attributes.st_mode)) {
        return refuse(Opened::Refusal::notRegular);
    }
    if (attributes.st_size > sizeLimit) {
        return refuse(Opened::Refusal::tooLarge);
    }
    // Reads of a regular file never wait anyway; blocking mode keeps them plain.
    const int status = ::fcntl(descriptor, F_GETFL);
    if (status < 0 || ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0) {
        return refuse(Opened::Refusal::unreadable);
    }
    return {Opened::Refusal::none, descriptor, attributes.st_size};
}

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
