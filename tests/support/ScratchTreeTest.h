#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kova {

// A scratch folder holding "home" (HOME during each test) and the places around it; the
// current folder and HOME are put back after each test.
class ScratchTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        savedCurrent = QDir::currentPath();
        makeFolder(u"home");
        useHome(scratchPath(u"home"));
    }

    void TearDown() override {
        QDir::setCurrent(savedCurrent);
        restore("HOME", savedHome);
    }

    static void restore(const char* name, const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }

    static std::optional<QByteArray> saved(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }

    void useHome(const QString& path) {
        qputenv("HOME", QFile::encodeName(path));
        ASSERT_EQ(QDir::homePath(), path);  // the confining home follows HOME
    }

    QString scratchPath(QStringView relative) const {
        return scratch.filePath(relative.toString());
    }

    void makeFolder(QStringView relative) const {
        ASSERT_TRUE(QDir().mkpath(scratchPath(relative)));
    }

    void makeFile(QStringView relative) const {
        QFile file(scratchPath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toString().toStdString();
        file.write(QByteArrayLiteral("x"));
    }

    void makeLink(QStringView relative, const QString& target) const {
        std::error_code error;
        std::filesystem::create_symlink(QFile::encodeName(target).toStdString(),
                                        QFile::encodeName(scratchPath(relative)).toStdString(),
                                        error);
        ASSERT_FALSE(error) << error.message();
    }

    static QString canonical(const QString& existing) {
        return QFileInfo(existing).canonicalFilePath();
    }

    // Homes that are, or lead to, the root folder, which would hold every path of the machine,
    // beside a normal one. makeRootHomes() makes the links they name.
    struct HomeCase {
        const char* label;
        const char16_t* home;  // HOME; <scratch> stands for the scratch folder
        bool confines;         // false: nothing lies inside
    };
    static constexpr HomeCase rootHomeCases[] = {
        {"a normal folder", u"<scratch>/home", true},
        {"the root folder", u"/", false},
        {"the root folder spelt with two slashes", u"//", false},
        {"empty, which Qt takes for the root folder", u"", false},
        {"a link to the root folder", u"<scratch>/rootLink", false},
        {"a link climbing to the root folder", u"<scratch>/climbsToRoot", false},
        {"a link loop, which resolves to nothing", u"<scratch>/loopA", false},
    };
    void makeRootHomes() const {
        makeLink(u"rootLink", QStringLiteral("/"));
        makeLink(u"climbsToRoot", QStringLiteral("../../../../../../../../../../../../.."));
        makeLink(u"loopA", QStringLiteral("loopB"));
        makeLink(u"loopB", QStringLiteral("loopA"));
    }
    // Makes `c` the home; gives HOME as set.
    QString useHomeOf(const HomeCase& c) const {
        const QString home =
            QString::fromUtf16(c.home).replace(QStringLiteral("<scratch>"), scratch.path());
        qputenv("HOME", QFile::encodeName(home));
        return home;
    }

    QTemporaryDir scratch;
    QString savedCurrent;
    std::optional<QByteArray> savedHome = saved("HOME");
};

}  // namespace kova
