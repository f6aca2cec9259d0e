# The deck editor's widgets on the offscreen platform against the phones in memory
# (editor/FakeDeckSync.h), every change checked as what the editor pushed; and, in
# *EndToEndTest.cpp, the editor against a real listener on a loopback port with a real phone
# connection, or with the built kovahub-phone as the phone in another process.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test)
file(GLOB kova_editor_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp)
add_executable(kova_editor_tests ${kova_editor_test_sources}
                                 ${CMAKE_CURRENT_SOURCE_DIR}/support/widgets/WidgetTestMain.cpp)
target_link_libraries(kova_editor_tests PRIVATE kova_editor kova_app kova_client kova_actions
                                                kova_test_support Qt6::Widgets Qt6::Test
                                                GTest::gtest GTest::gmock kova_warnings)
target_compile_definitions(kova_editor_tests PRIVATE
    KOVAHUB_PHONE_PATH="$<TARGET_FILE:kovahub-phone>")
add_dependencies(kova_editor_tests kovahub-phone)
gtest_discover_tests(kova_editor_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS editor)
