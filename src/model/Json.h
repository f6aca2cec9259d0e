#pragma once

#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

namespace kova {

// Keeps keys in the order they are written, so records come out in table order.
using Json = nlohmann::ordered_json;

// A JSON text or value that does not have the form a record requires, or a value that
// cannot be written as JSON. Reading is all-or-nothing: whoever catches this gets no record.
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses one JSON text; throws JsonError when it is not well-formed UTF-8 JSON.
Json parseJson(QByteArrayView text);

// Compact JSON text; throws JsonError when a value cannot be represented.
QByteArray dumpJson(const Json& value);

inline std::string toStd(const QString& text) {
    return text.toStdString();
}

inline QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kova
