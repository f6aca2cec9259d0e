#include "platform/linux/AbandonedSettingsLock.h"

#include <chrono>
#include <thread>

#include <QFile>
#include <QFileInfo>

namespace kova {

namespace {

// Far longer than a live process takes to fill in a lock it has just created.
constexpr std::chrono::milliseconds fillInTime{100};

bool isEmptyLock(const QString& lock) {
    const QFileInfo info(lock);
    return info.exists() && info.size() == 0;
}

}  // namespace

void removeAbandonedSettingsLock(const QString& settingsFile) {
    const QString lock = settingsFile + QStringLiteral(".lock");
    if (!isEmptyLock(lock)) {
        return;  // none, or one Qt can judge by the process it names
    }
    // Only in this rare case: give a live owner the time to fill it in, then look again.
    std::this_thread::sleep_for(fillInTime);
    if (isEmptyLock(lock)) {
        QFile::remove(lock);
    }
}

}  // namespace kova
