# GNOME fixture: with-mutter.sh runs a command beside a headless mutter and the desktop
# portal (xdg-desktop-portal with its GNOME backend) on a private session bus. It skips (77)
# locally and fails under CI=true when they cannot start. kova_mutter_seat_keyboard gives
# mutter's seat a keyboard for the whole run; kova_portal_consent answers the portal's consent
# dialog; PortalConsentAnswer runs it from a test, RemoteDesktopPortalClient calls the portal.

find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)

add_library(kova_mutter_keyboard STATIC ${CMAKE_CURRENT_SOURCE_DIR}/gnome/MutterKeyboardSession.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/gnome/MutterKeyboardSession.h)
target_include_directories(kova_mutter_keyboard PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kova_mutter_keyboard PUBLIC Qt6::DBus
                                           PRIVATE PkgConfig::XKBCOMMON kova_warnings)

add_executable(kova_mutter_seat_keyboard ${CMAKE_CURRENT_SOURCE_DIR}/gnome/MutterSeatKeyboard.cpp)
# Watches the focus through a window of its own: a kova_wayland_recorder.
add_executable(kova_portal_consent ${CMAKE_CURRENT_SOURCE_DIR}/gnome/PortalConsent.cpp)
target_compile_definitions(kova_portal_consent
                           PRIVATE KOVA_WAYLAND_RECORDER_PATH="${KOVA_WAYLAND_RECORDER}")
add_dependencies(kova_portal_consent kova_wayland_recorder)
foreach(program kova_mutter_seat_keyboard kova_portal_consent)
    target_link_libraries(${program} PRIVATE kova_mutter_keyboard kova_warnings)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                ${CMAKE_CURRENT_BINARY_DIR}/gnome)
endforeach()

# For end-to-end tests elsewhere in the tree: `${KOVA_WITH_MUTTER} COMMAND...` runs COMMAND
# in the GNOME session (WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS set; a list: the script
# and the seat keyboard it holds); `${KOVA_PORTAL_CONSENT} allow|refuse` answers the consent
# dialog that the portal shows next.
set(KOVA_WITH_MUTTER ${CMAKE_CURRENT_SOURCE_DIR}/integration/with-mutter.sh --seat-keyboard
    ${CMAKE_CURRENT_BINARY_DIR}/gnome/kova_mutter_seat_keyboard
    CACHE INTERNAL "Runs a command beside a fresh headless mutter and the desktop portal")
set(KOVA_PORTAL_CONSENT ${CMAKE_CURRENT_BINARY_DIR}/gnome/kova_portal_consent
    CACHE INTERNAL "Answers the desktop portal's consent dialog under with-mutter.sh")

# PortalConsentAnswer and RemoteDesktopPortalClient for test programs; linking them builds the
# programs the fixture and the answer need.
add_library(kova_gnome_test_support STATIC
            ${CMAKE_CURRENT_SOURCE_DIR}/gnome/PortalConsentAnswer.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/gnome/PortalConsentAnswer.h
            ${CMAKE_CURRENT_SOURCE_DIR}/gnome/RemoteDesktopPortalClient.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/gnome/RemoteDesktopPortalClient.h)
target_link_libraries(kova_gnome_test_support PUBLIC Qt6::Core Qt6::DBus kova_test_support kova_wayland_test_support
                                              PRIVATE kova_warnings)
target_compile_definitions(kova_gnome_test_support
                           PUBLIC KOVA_PORTAL_CONSENT_PATH="${KOVA_PORTAL_CONSENT}")
add_dependencies(kova_gnome_test_support kova_portal_consent kova_mutter_seat_keyboard)

# The fixture and the answer themselves; one test runs a second fixture inside the first.
add_executable(kova_gnome_tests ${CMAKE_CURRENT_SOURCE_DIR}/gnome/GnomeFixtureTest.cpp)
target_link_libraries(kova_gnome_tests PRIVATE kova_gnome_test_support kova_wayland_test_support
                                               GTest::gtest kova_warnings)
target_compile_definitions(kova_gnome_tests PRIVATE
    KOVA_WITH_MUTTER_PATH="${CMAKE_CURRENT_SOURCE_DIR}/integration/with-mutter.sh"
    KOVA_MUTTER_SEAT_KEYBOARD_PATH="${CMAKE_CURRENT_BINARY_DIR}/gnome/kova_mutter_seat_keyboard")

add_test(NAME gnome.mutter COMMAND ${KOVA_WITH_MUTTER} $<TARGET_FILE:kova_gnome_tests>)
set_tests_properties(gnome.mutter PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS gnome)
