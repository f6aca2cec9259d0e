# The visual style (colours, wordmark, section label, symbols) drawn by real Qt widgets on the
# offscreen platform.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test)
file(GLOB kova_style_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/style/*.cpp)
add_executable(kova_style_tests ${kova_style_test_sources}
                                ${CMAKE_CURRENT_SOURCE_DIR}/support/widgets/WidgetTestMain.cpp)
target_link_libraries(kova_style_tests PRIVATE kova_style kova_model kova_test_support
                                               Qt6::Widgets Qt6::Test GTest::gtest kova_warnings)
gtest_discover_tests(kova_style_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS style)
