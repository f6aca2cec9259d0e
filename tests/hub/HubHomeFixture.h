#pragma once

#include <QDir>
#include <QFile>

#include "HubFixture.h"

namespace kova {

// A hub fixture whose HOME is a scratch folder, for the requests that reach into the home
// folder: files, folder listings, scripts.
class HubHomeFixture : public HubFixture {
  protected:
    void SetUp() override {
        home = directory.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        previousHome = qgetenv("HOME");
        qputenv("HOME", home.toUtf8());
        HubFixture::SetUp();
    }

    void TearDown() override {
        HubFixture::TearDown();
        qputenv("HOME", previousHome);
    }

    // Writes `text` to `name` under home; gives its path.
    QString writeHomeFile(const QString& name, const QByteArray& text) {
        const QString path = home + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text);
        return path;
    }

    QString home;

  private:
    QByteArray previousHome;
};

}  // namespace kova
