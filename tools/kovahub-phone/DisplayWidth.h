#pragma once

#include <QString>

// Terminal columns for aligning tables of names in any script.
namespace kova::DisplayWidth {

// The columns `text` takes on a terminal: East Asian wide and full-width characters two,
// combining marks and other zero-width characters none, everything else one.
int of(const QString& text);

// `text` followed by spaces up to `columns` columns.
QString padded(const QString& text, int columns);

}  // namespace kova::DisplayWidth
