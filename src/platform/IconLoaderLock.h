#pragma once

namespace kova {

// Qt's icon loader and its caches are shared by the whole process and not documented as
// thread-safe: every theme look-up and drawing of a themed icon, by the application catalog on
// worker threads and by the views on the main thread, happens while one of these lives. All of
// them share one process-wide mutex; they do not nest.
class IconLoaderLock {
  public:
    IconLoaderLock();
    ~IconLoaderLock();

    IconLoaderLock(const IconLoaderLock&) = delete;
    IconLoaderLock& operator=(const IconLoaderLock&) = delete;
};

}  // namespace kova
