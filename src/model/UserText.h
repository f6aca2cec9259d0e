#pragma once

#include <concepts>

#include <QCoreApplication>
#include <QString>

namespace kova {

// Every text a person reads, in the panel, the editor, the console or on the phone, comes from
// here. The Japanese source text is the translation key, one template per sentence; what is
// filled in is written %1, %2, … so that a translation can put it where its grammar wants it.
inline QString userText(const char* source) {
    return QCoreApplication::translate("kova", source);
}

namespace detail {

inline QString asUserTextArgument(const QString& value) {
    return value;
}

template <std::integral Number>
QString asUserTextArgument(Number value) {
    return QString::number(value);
}

}  // namespace detail

// All placeholders are filled at once, so a value that itself holds "%2" stays as it is.
template <typename... Arguments>
requires(sizeof...(Arguments) > 0) QString
    userText(const char* source, const Arguments&... arguments) {
    return userText(source).arg(detail::asUserTextArgument(arguments)...);
}

}  // namespace kova
