#include "platform/HomeFolder.h"

#include <climits>
#include <unistd.h>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace kova::HomeFolder {

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int maxLinksFollowed = 40;

QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The target of the link at `native` (a NUL-terminated system path), or nothing when it is no
// link or cannot be read.
std::optional<QString> linkTarget(const QByteArray& native) {
    if (native.size() >= PATH_MAX) {
        return std::nullopt;  // the system refuses so long a path (ENAMETOOLONG) unread
    }
    char target[PATH_MAX];  // a link's target is shorter than PATH_MAX
    const ssize_t length = ::readlink(native.constData(), target, sizeof target);
    if (length < 0 || length == static_cast<ssize_t>(sizeof target)) {
        return std::nullopt;
    }
    return QFile::decodeName(QByteArray(target, length));
}

// The components resolved so far, with their system form kept alongside, so that adding or
// dropping one costs only that component: rebuilding the whole path for each one made a long
// path cost quadratic time (3 s for 16 kB, a minute for 64 kB).
class ResolvedPath {
  public:
    void append(const QString& part) {
        m_starts.push_back(m_native.size());
        m_native.append('/').append(QFile::encodeName(part));
        m_parts.append(part);
    }

    void removeLast() {
        if (m_parts.isEmpty()) {
            return;
        }
        m_native.truncate(m_starts.back());
        m_starts.pop_back();
        m_parts.removeLast();
    }

    void clear() {
        m_native.clear();
        m_starts.clear();
        m_parts.clear();
    }

    const QByteArray& native() const { return m_native; }
    QString text() const { return u'/' + m_parts.join(u'/'); }

  private:
    QByteArray m_native;
    std::vector<qsizetype> m_starts;
    QStringList m_parts;
};

// realpath(3) that allows a missing tail. Links are resolved component by component before any
// ".." after them, as the kernel does, so "missing/../link" cannot slip past a link pointing out.
std::optional<QString> canonicalPath(const QString& path) {
    QStringList pending = QDir::isAbsolutePath(path)
                              ? path.split(u'/', Qt::SkipEmptyParts)
                              : joinPath(QDir::currentPath(), path).split(u'/', Qt::SkipEmptyParts);
    ResolvedPath resolved;
    int linksFollowed = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == u".") {
            continue;
        }
        if (part == u"..") {
            resolved.removeLast();
            continue;
        }
        resolved.append(part);
        const auto target = linkTarget(resolved.native());
        if (!target) {
            continue;
        }
        if (++linksFollowed > maxLinksFollowed) {
            return std::nullopt;
        }
        resolved.removeLast();
        if (QDir::isAbsolutePath(*target)) {
            resolved.clear();
        }
        pending = target->split(u'/', Qt::SkipEmptyParts) + pending;
    }
    return resolved.text();
}

bool liesInside(const QString& path, const QString& home) {
    return path == home || path.startsWith(home + u'/');
}

}  // namespace

std::optional<QString> confiningHome() {
    auto home = canonicalPath(QDir::homePath());
    if (!home || *home == u"/") {
        return std::nullopt;
    }
    return home;
}

std::optional<QString> resolveInside(const QString& path) {
    // No file name holds a NUL; the system would read only the name before it.
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        return std::nullopt;
    }
    const auto home = confiningHome();
    const auto canonical = canonicalPath(path);
    if (!home || !canonical || !liesInside(*canonical, *home)) {
        return std::nullopt;
    }
    return canonical;
}

}  // namespace kova::HomeFolder
