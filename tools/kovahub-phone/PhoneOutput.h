#pragma once

#include <QJsonValue>
#include <QString>
#include <QTextStream>

#include "ExitCode.h"

namespace kova {

// Results go to standard output, as text or as JSON; every error is one line on standard
// error.
class PhoneOutput {
  public:
    explicit PhoneOutput(bool json);

    bool isJson() const { return m_json; }

    void text(const QString& line);
    void json(const QJsonValue& value);
    // Prints "kovahub-phone: <problem>" on standard error and gives `code` back.
    ExitCode fail(ExitCode code, const QString& problem);

  private:
    bool m_json;
    QTextStream m_out;
    QTextStream m_err;
};

}  // namespace kova
