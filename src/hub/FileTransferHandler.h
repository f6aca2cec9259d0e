#pragma once

#include <memory>

#include <QObject>

#include "hub/Client.h"
#include "protocol/HubMessage.h"

namespace kova {

class FolderCatalog;
class HubConnections;
struct FileTransfer;

// "requestFile": a file inside the home folder goes to the phone in chunks of 524,288 bytes,
// one chunk in flight at a time. Reading runs on the thread pool; each chunk is sealed and
// sent on the main thread, and the next read starts only when the previous chunk has left for
// the network, so a transfer holds about one chunk in memory.
class FileTransferHandler : public QObject {
  public:
    FileTransferHandler(std::shared_ptr<const FolderCatalog> folders, HubConnections& connections,
                        QObject* parent = nullptr);

    void handleRequestFile(const HubMessage& message, Client& client);

  private:
    void startFileTransfer(const QString& path, Client& client);
    void readNextChunk(const std::shared_ptr<FileTransfer>& transfer);
    void sendChunk(const std::shared_ptr<FileTransfer>& transfer, const QByteArray& chunk);

    const std::shared_ptr<const FolderCatalog> m_folders;
    HubConnections& m_connections;
};

}  // namespace kova
