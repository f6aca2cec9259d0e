# The built programs end to end. The Secret Service and DNS-SD cases run inside the fixture
# scripts that start those daemons (they skip locally, and fail under CI=true, when a daemon
# cannot start).
file(GLOB kova_app_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp)
add_executable(kova_app_tests ${kova_app_test_sources})
target_link_libraries(kova_app_tests PRIVATE kova_app kova_client kova_test_support
                                             kova_wayland_test_support kova_gnome_test_support
                                             X11::X11 Qt6::Core
                                             Qt6::Network GTest::gtest kova_warnings)
target_compile_definitions(kova_app_tests PRIVATE
    KOVA_COMPANION_PATH="$<TARGET_FILE:kovahub-companion>"
    KOVA_PHONE_PATH="$<TARGET_FILE:kovahub-phone>"
    KOVA_KEY_RECORDER_PATH="${KOVA_KEY_RECORDER}")
# The program tests compare the help texts with the manual pages and the panel's autostart entry
# with the installed template.
target_compile_definitions(kova_app_tests PRIVATE
    KOVA_MANUAL_DIR="${PROJECT_SOURCE_DIR}/docs/man"
    KOVA_PACKAGING_DIR="${PROJECT_SOURCE_DIR}/packaging")
add_dependencies(kova_app_tests kovahub-companion kovahub-phone kova_key_recorder
                 kova_history_writer)

# Rewrites the scheduler's settings until it is killed, for the crash-safety test.
add_executable(kova_history_writer ${CMAKE_CURRENT_SOURCE_DIR}/app/history-writer/HistoryWriter.cpp)
target_link_libraries(kova_history_writer PRIVATE kova_scripts kova_platform_linux kova_warnings)
target_compile_definitions(kova_app_tests PRIVATE
    KOVA_HISTORY_WRITER_PATH="$<TARGET_FILE:kova_history_writer>")

set(kova_app_fixture_tests
    "*SecretService*:*Discovers*:CompanionDesktop.*:CompanionFrontApp.*:CompanionWayland*:CompanionGnome*:CompanionKde*")
add_test(NAME app.endToEnd
         COMMAND kova_app_tests --gtest_filter=-${kova_app_fixture_tests})
add_test(NAME app.secretService
         COMMAND ${KOVA_WITH_SECRET_SERVICE} $<TARGET_FILE:kova_app_tests>
                 --gtest_filter=*SecretService*)
add_test(NAME app.discovery
         COMMAND ${KOVA_WITH_AVAHI} $<TARGET_FILE:kova_app_tests> --gtest_filter=*Discovers*)
add_test(NAME app.desktop
         COMMAND ${KOVA_WITH_XVFB} $<TARGET_FILE:kova_app_tests> --gtest_filter=CompanionDesktop.*:CompanionFrontApp.*)
add_test(NAME app.wayland
         COMMAND ${KOVA_WITH_SWAY} $<TARGET_FILE:kova_app_tests> --gtest_filter=CompanionWayland.*)
add_test(NAME app.waylandWithoutVirtualKeyboard
         COMMAND ${KOVA_WITH_WESTON} ${KOVA_WITH_XVFB} $<TARGET_FILE:kova_app_tests>
                 --gtest_filter=CompanionWaylandWeston.*)
add_test(NAME app.gnome
         COMMAND ${KOVA_WITH_MUTTER} $<TARGET_FILE:kova_app_tests> --gtest_filter=CompanionGnome.*)
add_test(NAME app.kde
         COMMAND ${KOVA_WITH_KWIN} ${KOVA_AS_SESSION_USER} $<TARGET_FILE:kova_app_tests>
                 --gtest_filter=CompanionKde.*)
set_tests_properties(app.endToEnd app.secretService app.discovery app.desktop app.wayland
                     app.waylandWithoutVirtualKeyboard app.gnome app.kde PROPERTIES
    LABELS app SKIP_RETURN_CODE 77 TIMEOUT 180)
