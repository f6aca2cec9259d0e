# The libFuzzer targets of tests/fuzz, only in a KOVA_FUZZ build (clang++).
if(KOVA_FUZZ)
    add_subdirectory(fuzz)
endif()
