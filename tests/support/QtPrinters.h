#pragma once

// Lets GoogleTest print Qt values readably in failure messages.
#include <ostream>

#include <QByteArray>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << "0x" << bytes.toHex().toStdString();
}
QT_END_NAMESPACE
