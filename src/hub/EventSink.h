#pragma once

#include <QString>

#include "hub/EventLog.h"

namespace kova {

// Where the companion's events go, one line each; tests hand in their own.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void append(const QString& text) = 0;
};

// The event log file (EventLog).
class EventLogFile final : public EventSink {
  public:
    void append(const QString& text) override { EventLog::append(text); }
};

}  // namespace kova
