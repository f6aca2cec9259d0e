# KDE fixture: with-kwin.sh runs a command beside a headless KWin and the desktop portal
# (xdg-desktop-portal with its KDE backend) on a private session bus. It skips (77) locally
# and fails under CI=true when they cannot start. KWin's portal starts an unsandboxed caller's
# RemoteDesktop session without asking (it only notifies), so no program answers a dialog
# here; NotificationRecorder stands in for the notification server to see what it says.

# For end-to-end tests elsewhere in the tree: `${KOVA_WITH_KWIN} COMMAND...` runs COMMAND in
# the KDE session (WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS set).
set(KOVA_WITH_KWIN ${CMAKE_CURRENT_SOURCE_DIR}/integration/with-kwin.sh
    CACHE INTERNAL "Runs a command beside a fresh headless KWin and the desktop portal")
# `${KOVA_WITH_KWIN} ${KOVA_AS_SESSION_USER} COMMAND...` runs COMMAND as the session's user, as
# KWin must read the private files a program hands it (the front-application script).
set(KOVA_AS_SESSION_USER ${CMAKE_CURRENT_SOURCE_DIR}/integration/as-session-user.sh
    CACHE INTERNAL "Runs a command as the user of the compositor at WAYLAND_DISPLAY")

# The fixture itself, the portal's RemoteDesktop on it, and what the compositor's layout
# offers; one test runs a second fixture inside the first.
# KWinFrontApplication* files belong to the front-application source's tests, not to these.
file(GLOB kova_kde_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/kde/*.cpp
                                                  ${CMAKE_CURRENT_SOURCE_DIR}/kde/*.h)
list(FILTER kova_kde_test_sources EXCLUDE REGEX "/KWinFrontApplication[^/]*$")
add_executable(kova_kde_tests ${kova_kde_test_sources})
target_link_libraries(kova_kde_tests PRIVATE kova_platform_wayland kova_gnome_test_support
                                             kova_wayland_test_support GTest::gtest kova_warnings)
target_compile_definitions(kova_kde_tests PRIVATE KOVA_WITH_KWIN_PATH="${KOVA_WITH_KWIN}")

add_test(NAME kde.kwin COMMAND ${KOVA_WITH_KWIN} $<TARGET_FILE:kova_kde_tests>)
set_tests_properties(kde.kwin PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS kde)
