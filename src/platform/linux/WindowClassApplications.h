#pragma once

#include <memory>
#include <optional>

#include <QString>

namespace kova {

// Finds the installed application a window belongs to by its WM_CLASS class (on Wayland: its
// app_id), as a desktop-file id without ".desktop": the desktop file whose StartupWMClass is
// exactly the class, else the one named after the class (the same name first, then ignoring
// case), else the one whose StartupWMClass is the class ignoring case.
// Desktop files are found and read by GIO in applications/ under $XDG_DATA_HOME and
// $XDG_DATA_DIRS. What GIO lists is kept until GIO tells that applications were installed or
// removed (through the GLib main context, which the main thread's event loop runs).
//
// Make, use and destroy it on the main thread.
class WindowClassApplications {
  public:
    WindowClassApplications();
    ~WindowClassApplications();

    WindowClassApplications(const WindowClassApplications&) = delete;
    WindowClassApplications& operator=(const WindowClassApplications&) = delete;

    // Nothing when no installed desktop file matches.
    std::optional<QString> applicationFor(const QString& windowClass);
    // The id reported for a window of this class: the matching application, else the class
    // itself (a Wayland app_id that no desktop file claims still tells the phone something).
    QString bundleIdFor(const QString& windowClass);

  private:
    struct Index;
    std::unique_ptr<Index> m_index;
};

}  // namespace kova
