#pragma once

#include <memory>

#include <QList>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "CompanionProcess.h"
#include "scripts/ScheduledScript.h"

namespace kova {

// The built companion, headless in a scratch home, with the built phone paired to it through a
// pairing window (nobody sits at its terminal in these tests).
class PairedCompanion {
  public:
    // Starts the companion and pairs the phone; false, after reporting why, when either fails.
    bool start(const QProcessEnvironment& environment);

    CompanionProcess& process() { return *m_companion; }
    quint16 port() const { return m_port; }
    // The phone's arguments for `command` against this companion.
    QStringList at(const QStringList& command) const { return addressed(m_port, command); }
    CompanionProcess::PhoneRun phone(const QStringList& command) const {
        return m_companion->runPhone(at(command));
    }

  private:
    std::unique_ptr<CompanionProcess> m_companion;
    quint16 m_port = 0;
};

// The scratch environment of `home` with a session bus that answers nowhere, so the tokens go
// to the 0600 file at once.
QProcessEnvironment withoutSecretService(const QTemporaryDir& home);

// The scheduled scripts as the companion stored them under `home` (it writes the settings file
// on every change); a test failure when the file or the list is unreadable.
QList<ScheduledScript> storedSchedules(const QTemporaryDir& home);

}  // namespace kova
