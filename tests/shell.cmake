# The companion on the desktop: the panel, the tray fallback window and the editor window, with
# a real listener on loopback and real phone connections, on the offscreen platform. The
# built kovahub-companion's desktop start runs under a fresh Xvfb (skipped locally, failing
# under CI=true, when Xvfb cannot start).
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test)
file(GLOB kova_shell_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp)
add_executable(kova_shell_tests ${kova_shell_test_sources}
                                ${CMAKE_CURRENT_SOURCE_DIR}/support/widgets/WidgetTestMain.cpp)
target_link_libraries(kova_shell_tests PRIVATE kova_app kova_client kova_test_support
                                               Qt6::Widgets Qt6::Test Qt6::Network PkgConfig::GIO
                                               GTest::gtest kova_warnings)
target_compile_definitions(kova_shell_tests PRIVATE
    KOVA_COMPANION_PATH="$<TARGET_FILE:kovahub-companion>")
add_dependencies(kova_shell_tests kovahub-companion)

gtest_discover_tests(kova_shell_tests DISCOVERY_TIMEOUT 30 TEST_FILTER -DesktopStart.*
                     PROPERTIES LABELS shell)
add_test(NAME shell.desktopStart
         COMMAND ${KOVA_WITH_XVFB} $<TARGET_FILE:kova_shell_tests> --gtest_filter=DesktopStart.*)
set_tests_properties(shell.desktopStart PROPERTIES LABELS shell SKIP_RETURN_CODE 77 TIMEOUT 120)

# Clicks on the tray icon and on a pairing request's answers under a real window manager
# (openbox) and XEmbed tray (trayer), with Qt's balloon up: none may be lost.
add_dependencies(kova_shell_tests kova-desktop-tray kovahub-phone)
add_test(NAME shell.trayClicks
         COMMAND ${PROJECT_SOURCE_DIR}/tools/desktop-screenshot/tray-clicks.sh ${PROJECT_BINARY_DIR}
                 2 closed)
set_tests_properties(shell.trayClicks PROPERTIES LABELS shell SKIP_RETURN_CODE 77 TIMEOUT 60)
