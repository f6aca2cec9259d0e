#pragma once

#include <memory>

#include <QByteArray>
#include <QMetaObject>
#include <QString>

#include "hub/Client.h"

namespace kova {

// One file on its way to a phone, chunk after chunk, with only this state: the open file, the
// resolved path reported in every chunk, the next offset, the size when the transfer started
// and the requesting connection. The file is closed when the transfer goes away, whichever
// way it ends.
struct FileTransfer {
    static constexpr qint64 chunkSize = 524'288;
    static constexpr qint64 sizeLimit =
        209'715'200;  // 200 MiB; a file of exactly this size is sent

    // A file opened for sending, or why it is not sent.
    struct Opened {
        enum class Refusal { none, unreadable, notRegular, tooLarge };
        Refusal refusal = Refusal::unreadable;
        int descriptor = -1;  // open, and blocking, when nothing is refused; the caller closes it
        qint64 size = 0;
    };
    // Opens `path` without following a link and without waiting (a FIFO or a device would
    // block the opening thread), then judges what was opened, through its descriptor: only a
    // regular file within the size limit is sent. A look at the path beforehand could be
    // answered by one file and the open by another swapped in meanwhile.
    static Opened open(const QByteArray& path);

    FileTransfer(int descriptor, QString path, qint64 total, std::weak_ptr<Client> client);
    ~FileTransfer();
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;

    // Reads the next chunk at the file's position; empty at the end or on a read error.
    QByteArray readChunk();

    const int descriptor;
    const QString path;
    const qint64 total;
    const std::weak_ptr<Client> client;
    qint64 offset = 0;
    QMetaObject::Connection written;  // waiting for the chunk in flight to leave
};

}  // namespace kova
