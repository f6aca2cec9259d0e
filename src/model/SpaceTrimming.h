#pragma once

#include <QString>

namespace kova {

// `text` without the white space at both ends that names, labels and key names ignore:
// every space separator (Unicode category Zs, the no-break and ideographic spaces among them)
// and the tab. Line breaks stay.
QString trimmedSpaces(const QString& text);

}  // namespace kova
