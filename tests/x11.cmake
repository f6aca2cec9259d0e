# The X11 keyboard poster and accessibility trust against a real X server: the test program
# runs inside with-xvfb.sh (skipped locally, failing under CI=true, when Xvfb cannot start) and
# checks what kova_key_recorder, a small X client, receives.

add_executable(kova_key_recorder ${CMAKE_CURRENT_SOURCE_DIR}/x11/KeyRecorder.cpp)
target_link_libraries(kova_key_recorder PRIVATE X11::X11 PkgConfig::XKBCOMMON kova_warnings)
set_target_properties(kova_key_recorder PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/x11)

# For end-to-end tests elsewhere in the tree: `${KOVA_WITH_XVFB} COMMAND...` runs COMMAND with
# DISPLAY set to a fresh Xvfb; `${KOVA_KEY_RECORDER} [SECONDS] [--translated]` prints the key
# events it gets.
set(KOVA_WITH_XVFB ${CMAKE_CURRENT_SOURCE_DIR}/integration/with-xvfb.sh
    CACHE INTERNAL "Runs a command with DISPLAY set to a fresh Xvfb")
set(KOVA_KEY_RECORDER ${CMAKE_CURRENT_BINARY_DIR}/x11/kova_key_recorder
    CACHE INTERNAL "A test X client that prints the key events it receives")

file(GLOB kova_x11_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.cpp)
list(REMOVE_ITEM kova_x11_test_sources ${CMAKE_CURRENT_SOURCE_DIR}/x11/KeyRecorder.cpp)
add_executable(kova_x11_tests ${kova_x11_test_sources})
target_link_libraries(kova_x11_tests PRIVATE kova_platform_linux kova_test_support X11::X11
                                             Qt6::Core GTest::gtest kova_warnings)
target_compile_definitions(kova_x11_tests PRIVATE KOVA_KEY_RECORDER_PATH="${KOVA_KEY_RECORDER}")
add_dependencies(kova_x11_tests kova_key_recorder)

# The layout tests switch the test X server's layouts with setxkbmap (x11-xkb-utils, xkb-data).
# Six of these programs at once on a machine kept busy by stress-ng pass: no need to run alone.
add_test(NAME x11.xvfb COMMAND ${KOVA_WITH_XVFB} $<TARGET_FILE:kova_x11_tests>)
set_tests_properties(x11.xvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS x11)
