#pragma once

#include <optional>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kova {

// HOME points into a fresh temporary folder for the life of the object, then back.
class ScratchHome {
  public:
    ScratchHome()
        : m_savedHome(qEnvironmentVariableIsSet("HOME") ? std::optional(qgetenv("HOME"))
                                                        : std::nullopt) {
        EXPECT_TRUE(m_scratch.isValid());
        m_home = QFileInfo(m_scratch.filePath(QStringLiteral("home"))).absoluteFilePath();
        EXPECT_TRUE(QDir().mkpath(m_home));
        qputenv("HOME", QFile::encodeName(m_home));
    }

    ~ScratchHome() {
        if (m_savedHome) {
            qputenv("HOME", *m_savedHome);
        } else {
            qunsetenv("HOME");
        }
    }

    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const QString& home() const { return m_home; }
    QString inHome(const QString& relative) const { return m_home + u'/' + relative; }
    // A place beside home, outside it.
    QString outside(const QString& relative) const { return m_scratch.filePath(relative); }

    // Writes a file (making its folders), executable or not.
    static void writeFile(const QString& path, const QByteArray& content, bool executable) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(content), content.size());
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        if (executable) {
            permissions |= QFile::ExeOwner | QFile::ExeGroup;
        }
        ASSERT_TRUE(QFile::setPermissions(path, permissions));
    }

  private:
    QTemporaryDir m_scratch;
    QString m_home;
    std::optional<QByteArray> m_savedHome;
};

}  // namespace kova
