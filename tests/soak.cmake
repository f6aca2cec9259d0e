# The soak test: one running companion under load for a while, the paired phone pinging it
# throughout. The short form runs with the tests; the full one by hand (tests/soak/README.md).
file(GLOB kova_soak_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/soak/*.cpp)
add_executable(kova_soak ${kova_soak_sources} ${CMAKE_CURRENT_SOURCE_DIR}/app/CompanionProcess.cpp)
target_include_directories(kova_soak PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kova_soak PRIVATE kova_client Qt6::Core Qt6::Network kova_warnings)
target_compile_definitions(kova_soak PRIVATE
    KOVA_COMPANION_PATH="$<TARGET_FILE:kovahub-companion>"
    KOVA_PHONE_PATH="$<TARGET_FILE:kovahub-phone>")
add_dependencies(kova_soak kovahub-companion kovahub-phone)

# Sanitizer allocators keep freed memory, so there the memory is reported, not checked.
set(kova_soak_short_arguments --scale 0.1)
if(KOVA_SANITIZE)
    list(APPEND kova_soak_short_arguments --no-memory-check)
endif()
add_test(NAME soak.short COMMAND kova_soak ${kova_soak_short_arguments})
set_tests_properties(soak.short PROPERTIES LABELS soak RUN_SERIAL TRUE TIMEOUT 300)
