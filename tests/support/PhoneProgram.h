#pragma once

#include <chrono>

#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

// Runs the built kovahub-phone; tests that include this define KOVAHUB_PHONE_PATH.
namespace kova {

struct PhoneRun {
    int exitCode = -1;  // -1 when it did not start, crashed or did not finish
    QString out;
    QString err;
};

// With XDG_CONFIG_HOME at `config`. The calling thread's event loop runs meanwhile, so a
// server in the test process can answer.
inline PhoneRun runPhone(const QStringList& arguments, const QString& config) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            loop.quit();
        }
    });
    process.start(QStringLiteral(KOVAHUB_PHONE_PATH), arguments);
    QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
    loop.exec();
    if (process.error() == QProcess::FailedToStart) {
        ADD_FAILURE() << "kovahub-phone did not start: " << process.errorString().toStdString();
        return {};
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "kovahub-phone did not finish";
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace kova
