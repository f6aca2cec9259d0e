#pragma once

#include <optional>

#include <QString>

// The home folder (QDir::homePath()) as the boundary of every path that comes from outside: the
// phone's listings, its file transfers and its scripts reach nothing beyond it. Stateless; every
// operation may be called from any thread and touches the disk synchronously (it reads links).
namespace kova::HomeFolder {

// The canonical home folder, or nothing when it confines nothing: one that cannot be resolved,
// or "/" (HOME=/, an empty HOME, a link to "/"), which would hold every path of the machine.
std::optional<QString> confiningHome();

// The canonical form of path (absolute from the current folder, symbolic links resolved, "." and
// ".." removed, whole components) when it is the home folder or lies inside it; nothing otherwise.
// The path need not exist. An empty path, or one holding a NUL character, is refused. A home
// folder whose canonical form is "/" (HOME=/, an empty HOME, a link to "/") or that cannot be
// resolved confines nothing: every path is refused.
std::optional<QString> resolveInside(const QString& path);

}  // namespace kova::HomeFolder
