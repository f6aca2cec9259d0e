# Wayland fixtures: with-sway.sh runs a command beside a headless sway (a wlroots compositor
# with the virtual-keyboard and foreign-toplevel globals), with-weston.sh beside a headless
# weston (no virtual-keyboard global). Both skip (77) locally and fail under CI=true when the
# compositor cannot start. kova_wayland_recorder, a small Wayland client, prints the key
# events it receives; WaylandRecording runs it from a test.

find_package(Qt6 6.4 REQUIRED COMPONENTS Test)

add_executable(kova_wayland_recorder ${CMAKE_CURRENT_SOURCE_DIR}/wayland/WaylandRecorder.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/wayland/WaylandClientLoop.cpp)
pkg_get_variable(KOVA_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT KOVA_WAYLAND_PROTOCOLS_DIR)
    message(FATAL_ERROR "wayland-protocols is not installed (scripts/bootstrap installs it)")
endif()
kova_wayland_protocol(kova_wayland_recorder
                      ${KOVA_WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)

# A headless seat has no keyboard, and a seat without one gives no client the keyboard focus:
# WaylandRecording starts kova_wayland_seat_keyboard, which holds a virtual keyboard that
# never types, as a desktop's seat has a keyboard.
add_executable(kova_wayland_seat_keyboard ${CMAKE_CURRENT_SOURCE_DIR}/wayland/SeatKeyboard.cpp
                                          ${CMAKE_CURRENT_SOURCE_DIR}/wayland/WaylandClientLoop.cpp)
kova_wayland_protocol(kova_wayland_seat_keyboard
                      ${CMAKE_CURRENT_SOURCE_DIR}/wayland/protocols/seat-keyboard.xml)

foreach(program kova_wayland_recorder kova_wayland_seat_keyboard)
    target_link_libraries(${program} PRIVATE PkgConfig::XKBCOMMON kova_warnings)
    set_target_properties(${program} PROPERTIES AUTOMOC OFF
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/wayland)
endforeach()

# For end-to-end tests and benchmarks elsewhere in the tree: `${KOVA_WITH_SWAY} COMMAND...`
# and `${KOVA_WITH_WESTON} COMMAND...` run COMMAND with WAYLAND_DISPLAY set to a fresh
# compositor; `${KOVA_WAYLAND_RECORDER} [--app-id ID]` prints the key events it gets.
set(KOVA_WITH_SWAY ${CMAKE_CURRENT_SOURCE_DIR}/integration/with-sway.sh
    CACHE INTERNAL "Runs a command with WAYLAND_DISPLAY set to a fresh headless sway")
set(KOVA_WITH_WESTON ${CMAKE_CURRENT_SOURCE_DIR}/integration/with-weston.sh
    CACHE INTERNAL "Runs a command with WAYLAND_DISPLAY set to a fresh headless weston")
set(KOVA_WAYLAND_RECORDER ${CMAKE_CURRENT_BINARY_DIR}/wayland/kova_wayland_recorder
    CACHE INTERNAL "A test Wayland client that prints the key events it receives")
set(KOVA_WAYLAND_SEAT_KEYBOARD ${CMAKE_CURRENT_BINARY_DIR}/wayland/kova_wayland_seat_keyboard
    CACHE INTERNAL "A test Wayland client that gives a seat without keyboard one")

# WaylandRecording for test programs and benchmarks; linking it builds the recorder.
add_library(kova_wayland_test_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/wayland/WaylandRecording.cpp
                                             ${CMAKE_CURRENT_SOURCE_DIR}/wayland/WaylandRecording.h)
target_link_libraries(kova_wayland_test_support PUBLIC Qt6::Core kova_test_support
                                                PRIVATE kova_warnings)
target_compile_definitions(kova_wayland_test_support
    PUBLIC KOVA_WAYLAND_RECORDER_PATH="${KOVA_WAYLAND_RECORDER}"
           KOVA_WAYLAND_SEAT_KEYBOARD_PATH="${KOVA_WAYLAND_SEAT_KEYBOARD}")
add_dependencies(kova_wayland_test_support kova_wayland_recorder kova_wayland_seat_keyboard)

# One program for both compositors: suites named *Weston run under weston, all others under
# sway.
file(GLOB kova_wayland_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wayland/*Test.cpp)
add_executable(kova_wayland_tests ${kova_wayland_test_sources})
target_link_libraries(kova_wayland_tests PRIVATE kova_platform_wayland kova_wayland_test_support Qt6::Core
                                                 Qt6::Test GTest::gtest
                                                 kova_warnings)
target_compile_definitions(kova_wayland_tests PRIVATE KOVA_WITH_SWAY_PATH="${KOVA_WITH_SWAY}")

add_test(NAME wayland.sway
         COMMAND ${KOVA_WITH_SWAY} $<TARGET_FILE:kova_wayland_tests> --gtest_filter=-*Weston.*)
add_test(NAME wayland.weston
         COMMAND ${KOVA_WITH_WESTON} $<TARGET_FILE:kova_wayland_tests> --gtest_filter=*Weston.*)
set_tests_properties(wayland.sway wayland.weston
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS wayland)
