#pragma once

#include <memory>

#include <QObject>

#include "hub/Client.h"
#include "protocol/HubMessage.h"

namespace kova {

class ApplicationCatalog;
class FolderCatalog;
class HubConnections;

// Catalog requests of an authorized phone: the installed applications, their icons and the
// folders under the home folder. Icons and folders are read on the thread pool; every reply is
// built and sent back on the main thread.
class CatalogRequestHandler : public QObject {
  public:
    // Icons are drawn this many pixels square.
    static constexpr double iconSize = 128;

    CatalogRequestHandler(std::shared_ptr<const ApplicationCatalog> applications,
                          std::shared_ptr<const FolderCatalog> folders, HubConnections& connections,
                          QObject* parent = nullptr);

    void handleRequestApps(const HubMessage& message, Client& client);
    void handleRequestIcon(const HubMessage& message, Client& client);
    void handleRequestFileList(const HubMessage& message, Client& client);

  private:
    const std::shared_ptr<const ApplicationCatalog> m_applications;
    const std::shared_ptr<const FolderCatalog> m_folders;
    HubConnections& m_connections;
};

}  // namespace kova
