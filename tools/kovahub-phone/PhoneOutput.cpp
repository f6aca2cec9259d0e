#include "PhoneOutput.h"

#include <cstdio>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kova {

PhoneOutput::PhoneOutput(bool json) : m_json(json), m_out(stdout), m_err(stderr) {}

void PhoneOutput::text(const QString& line) {
    m_out << line << '\n';
    m_out.flush();
}

void PhoneOutput::json(const QJsonValue& value) {
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    m_out << QString::fromUtf8(document.toJson(QJsonDocument::Compact)) << '\n';
    m_out.flush();
}

ExitCode PhoneOutput::fail(ExitCode code, const QString& problem) {
    m_err << QStringLiteral("kovahub-phone: ") << problem << '\n';
    m_err.flush();
    return code;
}

}  // namespace kova
