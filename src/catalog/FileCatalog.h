#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "protocol/FileEntry.h"

// What the phone may see of the desktop's files: the starting folders and one folder's listing,
// both confined to the home folder (see HomeFolder). Stateless; every operation may be called from
// any thread and touches the disk synchronously.
namespace kova::FileCatalog {

// A listing keeps at most this many entries, the first ones of the sorted order.
inline constexpr qsizetype listingLimit = 500;

// "ホーム" (the home folder as reported, not canonicalised), then デスクトップ, 書類, ダウンロード,
// ピクチャ, ムービー, ミュージック when their folder is a folder (a link to one counts). A folder
// renamed in the XDG user-dirs file is taken from there when it lies inside home and is not home
// itself; otherwise the English name under home is used. Empty when the home folder confines
// nothing (see HomeFolder::confiningHome), never otherwise.
QList<FileEntry> rootEntries();

// The entries of one folder inside home: no hidden names, folders first, then by name in the
// user's locale ignoring case, equal names in reading order, at most listingLimit. Nothing when
// the path is refused or is not a readable folder; an empty folder gives an empty list.
std::optional<QList<FileEntry>> list(const QString& path);

}  // namespace kova::FileCatalog
