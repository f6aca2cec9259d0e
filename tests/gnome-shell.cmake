# The GNOME Shell front-application source against a real headless GNOME Shell with the
# companion's extension enabled: with-gnome-shell.sh runs the program (it skips, 77, locally
# and fails under CI=true when the shell cannot start) and holds a keyboard on the shell's
# seat with kova_mutter_seat_keyboard (see gnome.cmake). The shell sees the desktop files of
# gnome-shell/shell-data, the program those of gnome-shell/data.

add_executable(kova_gnome_shell_tests
               ${CMAKE_CURRENT_LIST_DIR}/gnome-shell/GnomeShellFrontApplicationSourceTest.cpp
               ${CMAKE_CURRENT_LIST_DIR}/gnome-shell/FakeShellExtension.h)
target_include_directories(kova_gnome_shell_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kova_gnome_shell_tests PRIVATE kova_platform_gnome kova_wayland_test_support kova_test_support
                                                     Qt6::DBus Qt6::Test GTest::gtest kova_warnings)
add_dependencies(kova_gnome_shell_tests kova_mutter_seat_keyboard)

# `${KOVA_WITH_GNOME_SHELL} COMMAND...` runs COMMAND in the session, beside the seat keyboard of
# ${KOVA_WITH_MUTTER}.
list(SUBLIST KOVA_WITH_MUTTER 1 2 kova_seat_keyboard_arguments)
set(KOVA_WITH_GNOME_SHELL ${CMAKE_CURRENT_LIST_DIR}/integration/with-gnome-shell.sh
    ${kova_seat_keyboard_arguments}
    CACHE INTERNAL "Runs a command in a fresh headless GNOME Shell with the companion's extension")

add_test(NAME gnome.frontApp
         COMMAND ${KOVA_WITH_GNOME_SHELL}
                 --shell-data ${CMAKE_CURRENT_LIST_DIR}/gnome-shell/shell-data
                 env XDG_DATA_DIRS=${CMAKE_CURRENT_LIST_DIR}/gnome-shell/data:/usr/local/share:/usr/share
                 $<TARGET_FILE:kova_gnome_shell_tests>)
set_tests_properties(gnome.frontApp PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS gnome)
