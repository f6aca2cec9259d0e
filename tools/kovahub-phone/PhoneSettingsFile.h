#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "protocol/HubMessage.h"

namespace kova {

// The deck settings kovahub-phone sends and serves, as a file: either
// {"profileDoc": {...}, "appearance": {...}} with one of the two left out (or null), or a bare
// profile document as the editor exports it. An object with the key "profileDoc" or
// "appearance" is of the first form; any other object is read as a bare document.
struct PhoneSettingsFile {
    enum class Form { settings, profileDocument };

    Form form = Form::settings;
    std::optional<ProfileDocument> profileDoc;     // always there in a bare document
    std::optional<AppearanceSettings> appearance;  // never there in a bare document

    // The whole file, read with the model's strict readers; nothing when it cannot be read
    // or is not valid, with `problem` saying why (the path first).
    static std::optional<PhoneSettingsFile> read(const QString& path, QString& problem);

    // The "settingsDoc" that carries it.
    HubMessage settingsDoc() const;
    // Takes what an "updateProfiles" or "updateAppearance" carries, keeping the other part.
    // A bare document that takes an appearance becomes of the first form.
    void merge(const HubMessage& update);

    // Pretty-printed with sorted keys, as the editor exports a document.
    QByteArray text() const;
    // Replaces the file at once (a temporary file renamed into place); false with `problem`.
    bool write(const QString& path, QString& problem) const;
};

}  // namespace kova
