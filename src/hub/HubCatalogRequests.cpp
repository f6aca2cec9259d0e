// Catalog requests of an authorized phone: the installed applications, their icons and the
// folders under the home folder. Icons and folders are read on the thread pool; every reply is
// built and sent back on the main thread.
#include <QPointer>

#include "catalog/AppCatalog.h"
#include "catalog/FileCatalog.h"
#include "hub/HubListener.h"
#include "platform/WorkerPool.h"

namespace kova {

namespace {

// Runs `work` on the thread pool, then `reply(listener, client, result)` as a new main-thread
// task, unless the listener or the requesting connection is gone by then.
template <typename Work, typename Reply>
void answerFromPool(HubListener* listener, std::weak_ptr<Client> requester, Work work,
                    Reply reply) {
    WorkerPool::run(std::move(work),
                    [self = QPointer<HubListener>(listener), requester = std::move(requester),
                     reply = std::move(reply)](const auto& result) {
                        const auto client = requester.lock();
                        if (self && client) {
                            reply(*self, *client, result);
                        }
                    });
}

}  // namespace

void HubListener::handleRequestApps(const HubMessage&, Client& client) {
    send(HubMessage::appList(AppCatalog::installedApps()), client);
}

void HubListener::handleRequestIcon(const HubMessage& message, Client& client) {
    if (!message.bundleId) {
        return;
    }
    const QString bundleId = *message.bundleId;
    answerFromPool(
        this, clientFor(client.connection),
        [bundleId] { return AppCatalog::iconPNG(bundleId, iconSize); },
        [bundleId](HubListener& self, Client& requester, const std::optional<QByteArray>& png) {
            self.send(HubMessage::icon(bundleId, png), requester);
        });
}

void HubListener::handleRequestFileList(const HubMessage& message, Client& client) {
    const QString path = message.path.value_or(QString());
    answerFromPool(
        this, clientFor(client.connection),
        [path] {
            return path.isEmpty() ? std::optional(FileCatalog::rootEntries())
                                  : FileCatalog::list(path);
        },
        [path](HubListener& self, Client& requester,
               const std::optional<QList<FileEntry>>& entries) {
            // An empty folder is a listing too; only a folder that cannot be listed is not.
            self.send(entries ? HubMessage::fileList(path, *entries)
                              : HubMessage::error(QCoreApplication::translate(
                                    "kova", "このフォルダは開けません")),
                      requester);
        });
}

}  // namespace kova
