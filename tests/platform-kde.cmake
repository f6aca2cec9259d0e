# The KWin front-application source against a real headless KWin: with-kwin.sh (see
# kde.cmake) runs the program, as-session-user.sh runs it as the compositor's user, the
# way a desktop's programs share their session's user (KWin reads the source's private
# script with its own rights). PrivateBus gives the tests a bus without KWin.
if(DEFINED KOVA_WITH_KWIN)
    file(GLOB kova_kde_platform_test_sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/platform/kde/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/platform/kde/*.h)
    add_executable(kova_kde_platform_tests ${kova_kde_platform_test_sources})
    target_include_directories(kova_kde_platform_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(kova_kde_platform_tests PRIVATE kova_platform_kde kova_wayland_test_support kova_test_support
                                                          Qt6::DBus Qt6::Test GTest::gtest
                                                          kova_warnings)
    add_test(NAME kde.frontApp
             COMMAND ${KOVA_WITH_KWIN} ${KOVA_AS_SESSION_USER}
                     $<TARGET_FILE:kova_kde_platform_tests>)
    set_tests_properties(kde.frontApp PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS kde)
endif()
