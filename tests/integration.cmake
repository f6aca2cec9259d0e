# Tests against real daemons, each group inside the fixture script that starts its daemon.
# A fixture that cannot start exits 77 (skipped); under CI=true it fails instead.
find_package(Qt6 REQUIRED COMPONENTS Network Test)

file(GLOB kova_integration_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/integration/*.cpp)
add_executable(kova_integration_tests ${kova_integration_sources})
target_link_libraries(kova_integration_tests PRIVATE kova_platform_linux kova_test_support
                      Qt6::Network Qt6::Test GTest::gtest GTest::gmock kova_warnings)

# For end-to-end tests elsewhere in the tree: `${KOVA_WITH_AVAHI} COMMAND...` runs COMMAND
# beside a loopback-only avahi-daemon, `${KOVA_WITH_SECRET_SERVICE} COMMAND...` in a D-Bus
# session with an unlocked gnome-keyring.
set(KOVA_WITH_AVAHI ${CMAKE_CURRENT_SOURCE_DIR}/integration/with-avahi.sh
    CACHE INTERNAL "Runs a command beside a loopback-only avahi-daemon")
set(KOVA_WITH_SECRET_SERVICE ${CMAKE_CURRENT_SOURCE_DIR}/integration/with-secret-service.sh
    CACHE INTERNAL "Runs a command in a D-Bus session with an unlocked gnome-keyring")

add_test(NAME integration.avahi
         COMMAND ${KOVA_WITH_AVAHI} $<TARGET_FILE:kova_integration_tests> --gtest_filter=Avahi.*)
add_test(NAME integration.secret-service
         COMMAND ${KOVA_WITH_SECRET_SERVICE} $<TARGET_FILE:kova_integration_tests>
                 --gtest_filter=SecretService.*)
# Both buses point at sockets that do not exist: no Secret Service, no avahi-daemon.
add_test(NAME integration.no-secret-service
         COMMAND $<TARGET_FILE:kova_integration_tests> --gtest_filter=NoDaemon.*)
set_tests_properties(integration.no-secret-service PROPERTIES ENVIRONMENT
    "DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_CURRENT_BINARY_DIR}/no-session-bus;DBUS_SYSTEM_BUS_ADDRESS=unix:path=${CMAKE_CURRENT_BINARY_DIR}/no-system-bus;KOVA_FIXTURE_NO_DAEMON=1")
# A session bus that accepts the connection and never answers (the test makes it).
add_test(NAME integration.silent-secret-service
         COMMAND $<TARGET_FILE:kova_integration_tests> --gtest_filter=SilentSecretService.*)
set_tests_properties(integration.silent-secret-service PROPERTIES ENVIRONMENT
    "KOVA_FIXTURE_SILENT_BUS=1")
set_tests_properties(integration.avahi integration.secret-service integration.no-secret-service
                     integration.silent-secret-service
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS integration)
