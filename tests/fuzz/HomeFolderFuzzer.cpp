// HomeFolder::resolveInside over a small fixed tree: a result is nothing, or a canonical
// absolute path that is home or lies under home + "/". Where the system can resolve the same
// path (realpath(3) succeeds), the result is exactly that path when it lies inside home, and
// nothing when it does not.
//
// The tree, made once in a fresh temporary folder ROOT, with HOME=ROOT/home:
//   ROOT/home/{notes.txt, .hidden, 名前/, space name/, Music/, Documents/report.txt,
//              Documents/deep/inner/file}
//   links in home: inside -> Documents/deep, absInside -> ROOT/home/Music, out -> ../outside,
//              absOut -> ROOT/outside, sibling -> ../home1, up -> .., loop -> loop,
//              chain -> inside/inner, dangling -> missing/nowhere, Documents/top -> ../..
//   ROOT/outside/secret.txt, ROOT/home1/file.txt (a sibling whose name starts with "home")
// ROOT's name is random, so an input may start with "@" for ROOT or "~" for HOME. The current
// folder stays where the run started (libFuzzer writes its corpus and findings relative to it),
// so relative paths lie outside home and must be refused.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>

#include "fuzz/FuzzCheck.h"
#include "platform/HomeFolder.h"

namespace kova::fuzz {
namespace {

namespace fs = std::filesystem;

QString fixtureRoot;
QString fixtureHome;

void makeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

void makeTree(const fs::path& root) {
    const fs::path home = root / "home";
    for (const char* file :
         {"notes.txt", ".hidden", "Documents/report.txt", "Documents/deep/inner/file"}) {
        makeFile(home / file);
    }
    for (const char* folder : {"名前", "space name", "Music"}) {
        fs::create_directories(home / folder);
    }
    makeFile(root / "outside/secret.txt");
    makeFile(root / "home1/file.txt");
    const struct {
        fs::path link;
        fs::path target;
    } links[] = {
        {"inside", "Documents/deep"},
        {"absInside", home / "Music"},
        {"out", "../outside"},
        {"absOut", root / "outside"},
        {"sibling", "../home1"},
        {"up", ".."},
        {"loop", "loop"},
        {"chain", "inside/inner"},
        {"dangling", "missing/nowhere"},
        {"Documents/top", "../.."},
    };
    for (const auto& entry : links) {
        fs::create_symlink(entry.target, home / entry.link);
    }
}

std::string nativeOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// "@" and "~" at the start stand for the fixture's root and home.
QString expanded(const QString& input) {
    if (input.startsWith(u'@')) {
        return fixtureRoot + input.mid(1);
    }
    if (input.startsWith(u'~')) {
        return fixtureHome + input.mid(1);
    }
    return input;
}

std::optional<QString> systemRealPath(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        return std::nullopt;  // the system would read a different, shorter name
    }
    char resolved[PATH_MAX];
    if (::realpath(nativeOf(path).c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    return QFile::decodeName(resolved);
}

bool isSymbolicLink(const char* native) {
    struct stat status {};
    return ::lstat(native, &status) == 0 && S_ISLNK(status.st_mode);
}

void checkCanonical(const QString& path) {
    check(path.startsWith(u'/'), "result is not absolute");
    check(!path.contains(QChar(u'\0')), "result holds a NUL character, which no file name has");
    if (path == u"/") {
        return;
    }
    check(!path.endsWith(u'/'), "result ends with a slash");
    for (const QString& part : path.sliced(1).split(u'/')) {
        check(!part.isEmpty() && part != u"." && part != u"..",
              "result has an empty, \".\" or \"..\" component");
    }
    // Each leading part in turn, cut off in place at its slash.
    std::string native = nativeOf(path);
    for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        if (slash == std::string::npos) {
            check(!isSymbolicLink(native.c_str()), "result is a symbolic link");
            return;
        }
        native[slash] = '\0';
        check(!isSymbolicLink(native.c_str()), "result passes through a symbolic link");
        native[slash] = '/';
    }
}

void checkInsideHome(const QString& path) {
    if (path != fixtureHome && !path.startsWith(fixtureHome + u'/')) {
        fail("result outside home: " + path.toStdString());
    }
}

}  // namespace
}  // namespace kova::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace kova::fuzz;
    const fs::path pattern = fs::temp_directory_path() / "kova-fuzz-home-XXXXXX";
    std::string name = pattern.string();
    if (::mkdtemp(name.data()) == nullptr) {
        fail("cannot make the fixture folder");
    }
    static const fs::path root = fs::canonical(name);
    makeTree(root);
    std::atexit([] { fs::remove_all(root); });
    fixtureRoot = QFile::decodeName(root.c_str());
    fixtureHome = fixtureRoot + QStringLiteral("/home");
    ::setenv("HOME", (root / "home").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    using namespace kova::fuzz;
    const QString path = expanded(textOf(data, size));
    const auto result = HomeFolder::resolveInside(path);
    const auto system = systemRealPath(path);
    if (system) {
        const bool inside = *system == fixtureHome || system->startsWith(fixtureHome + u'/');
        if (result != (inside ? system : std::nullopt)) {
            fail("differs from realpath(3) " + system->toStdString() + ": " +
                 result.value_or(QStringLiteral("(nothing)")).toStdString());
        }
    }
    if (!result) {
        return 0;
    }
    checkCanonical(*result);
    checkInsideHome(*result);
    check(HomeFolder::resolveInside(*result) == result, "a result does not resolve to itself");
    return 0;
}
