#pragma once

#include <QStringList>

#include "hub/EventSink.h"

namespace kova {

// Keeps every event line, without the time stamp the log file adds.
class RecordingEventSink final : public EventSink {
  public:
    void append(const QString& text) override { lines.append(text); }
    QStringList lines;
};

}  // namespace kova
