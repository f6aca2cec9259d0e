#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "catalog/FileCatalog.h"
#include "platform/HomeFolder.h"
#include "protocol/FileEntry.h"

namespace kova {

// The folders and files of the desktop that the phone may browse and fetch; the hub's file
// requests go through it, so that tests can hand in their own. Any thread.
class FolderCatalog {
  public:
    virtual ~FolderCatalog() = default;
    // The folders a listing starts from.
    virtual QList<FileEntry> rootEntries() const = 0;
    // One folder's entries; nothing when it may not or cannot be listed.
    virtual std::optional<QList<FileEntry>> list(const QString& path) const = 0;
    // Where the file the phone asks for really is; nothing when it may not have it.
    virtual std::optional<QString> resolveFile(const QString& path) const = 0;
};

// The home folder: FileCatalog's listings, confined by HomeFolder.
class HomeFolderCatalog final : public FolderCatalog {
  public:
    QList<FileEntry> rootEntries() const override { return FileCatalog::rootEntries(); }
    std::optional<QList<FileEntry>> list(const QString& path) const override {
        return FileCatalog::list(path);
    }
    std::optional<QString> resolveFile(const QString& path) const override {
        return HomeFolder::resolveInside(path);
    }
};

}  // namespace kova
