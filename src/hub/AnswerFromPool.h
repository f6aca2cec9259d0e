#pragma once

#include <memory>
#include <utility>

#include <QPointer>

#include "hub/Client.h"
#include "platform/WorkerPool.h"

namespace kova {

// Runs `work` on the thread pool, then `reply(client, result)` as a new main-thread task,
// unless `owner` or the requesting connection is gone by then.
template <typename Owner, typename Work, typename Reply>
void answerFromPool(Owner* owner, std::weak_ptr<Client> requester, Work work, Reply reply) {
    WorkerPool::run(std::move(work),
                    [alive = QPointer<Owner>(owner), requester = std::move(requester),
                     reply = std::move(reply)](const auto& result) {
                        const auto client = requester.lock();
                        if (alive && client) {
                            reply(*client, result);
                        }
                    });
}

}  // namespace kova
