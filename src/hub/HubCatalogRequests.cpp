// Catalog requests of an authorized phone: the folders under the home folder. The catalog
// work runs on the thread pool; every reply is built and sent back on the main thread.
#include <QCoreApplication>
#include <QThreadPool>

#include "catalog/FileCatalog.h"
#include "hub/HubListener.h"

namespace kova {

void HubListener::handleRequestFileList(const HubMessage& message, Client& client) {
    const QString path = message.path.value_or(QString());
    const QPointer<HubListener> self(this);
    const std::weak_ptr<Client> requester = clientFor(client.connection);
    QThreadPool::globalInstance()->start([self, requester, path] {
        const auto entries =
            path.isEmpty() ? std::optional(FileCatalog::rootEntries()) : FileCatalog::list(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, requester, path, entries] {
                const auto client = requester.lock();
                if (!self || !client) {
                    return;
                }
                // An empty folder is a listing too; only a folder that cannot be listed is not.
                self->send(entries ? HubMessage::fileList(path, *entries)
                                   : HubMessage::error(QCoreApplication::translate(
                                         "kova", "このフォルダは開けません")),
                           *client);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace kova
