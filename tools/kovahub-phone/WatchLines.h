#pragma once

#include <QStringList>

#include "protocol/HubMessage.h"

namespace kova::WatchLines {

// How `watch` shows one message: its kind and main fields on the first line; for a script's
// result, its output below, each line indented by four spaces.
QStringList of(const HubMessage& message);

}  // namespace kova::WatchLines
