#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "client/PhoneIdentity.h"

namespace kova {

// Phase 5: authenticated clients that request the same large file at once and each leave in
// the middle of it, at a different point, half of them with a close and half with a reset.
// Then one client downloads the whole file, which must arrive intact.
struct InterruptedDownloads {
    struct Plan {
        int clients = 0;
        QString path;  // as the phone asks for it
        qint64 size = 0;
        QByteArray sha256;
    };

    int clients = 0;
    int leftAsPlanned = 0;
    qint64 fewestBytes = 0;
    qint64 mostBytes = 0;
    double seconds = 0;
    bool completeIntact = false;
    double completeSeconds = 0;
    QStringList problems;

    static InterruptedDownloads run(quint16 port, const PhoneIdentity& identity, const Plan& plan);
    // One whole download of the plan's file, checked against its digest.
    static QString downloadWhole(quint16 port, const PhoneIdentity& identity, const Plan& plan,
                                 double* seconds = nullptr);
    QString summary() const;
};

}  // namespace kova
