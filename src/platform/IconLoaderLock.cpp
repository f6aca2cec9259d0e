#include "platform/IconLoaderLock.h"

#include <QMutex>

namespace kova {

namespace {

QMutex& iconLoaderMutex() {
    static QMutex mutex;
    return mutex;
}

}  // namespace

IconLoaderLock::IconLoaderLock() {
    iconLoaderMutex().lock();
}

IconLoaderLock::~IconLoaderLock() {
    iconLoaderMutex().unlock();
}

}  // namespace kova
