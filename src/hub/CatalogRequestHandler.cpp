#include "hub/CatalogRequestHandler.h"

#include "catalog/FileCatalog.h"
#include "hub/AnswerFromPool.h"
#include "hub/HubConnections.h"
#include "model/UserText.h"
#include "platform/ApplicationCatalog.h"

namespace kova {

CatalogRequestHandler::CatalogRequestHandler(std::shared_ptr<const ApplicationCatalog> applications,
                                             HubConnections& connections, QObject* parent)
    : QObject(parent), m_applications(std::move(applications)), m_connections(connections) {
    Q_ASSERT(m_applications != nullptr);
}

void CatalogRequestHandler::handleRequestApps(const HubMessage&, Client& client) {
    m_connections.send(HubMessage::appList(m_applications->installedApps()), client);
}

void CatalogRequestHandler::handleRequestIcon(const HubMessage& message, Client& client) {
    if (!message.bundleId) {
        return;
    }
    const QString bundleId = *message.bundleId;
    answerFromPool(
        this, m_connections.handleOf(client),
        [applications = m_applications, bundleId] {
            return applications->iconPNG(bundleId, iconSize);
        },
        [this, bundleId](Client& requester, const std::optional<QByteArray>& png) {
            m_connections.send(HubMessage::icon(bundleId, png), requester);
        });
}

void CatalogRequestHandler::handleRequestFileList(const HubMessage& message, Client& client) {
    const QString path = message.path.value_or(QString());
    answerFromPool(
        this, m_connections.handleOf(client),
        [path] {
            return path.isEmpty() ? std::optional(FileCatalog::rootEntries())
                                  : FileCatalog::list(path);
        },
        [this, path](Client& requester, const std::optional<QList<FileEntry>>& entries) {
            // An empty folder is a listing too; only a folder that cannot be listed is not.
            m_connections.send(entries ? HubMessage::fileList(path, *entries)
                                       : HubMessage::error(userText("このフォルダは開けません")),
                               requester);
        });
}

}  // namespace kova
