# Helpers that keep every folder's CMakeLists.txt to a few lines: a folder is one static library made
# of all its .cpp files, and a test folder is one GoogleTest executable registered with CTest.

# unit_library(NAME [DEPS target...]) — the library of the current folder.
function(unit_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        # A folder whose units are all headers so far.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY ALL_UNIT_LIBS ${name})
endfunction()

# Every library built so far, for the executables that reach the whole library (iecli, fuzz, bench).
function(all_unit_libs out)
    get_property(libs GLOBAL PROPERTY ALL_UNIT_LIBS)
    set(${out} ${libs} PARENT_SCOPE)
endfunction()

# unit_tests(NAME [SHARDS n] [DEPS target...]) — one test executable from the current folder's *.cpp, run
# by CTest on Qt's offscreen platform; it finds the source tree, the build's bin folder and its data/ folder
# through tests/TestPaths.h.
# With SHARDS, CTest runs it as n tests (NAME_0 ...), each a share of its cases, so that a long suite runs
# on several cores and each share has a timeout of its own.
function(unit_tests name)
    cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    test_paths(${name})
    set(environment "QT_QPA_PLATFORM=offscreen")
    if(NOT ARG_SHARDS)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
        sanitizer_environment(${name})
        return()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
        add_test(NAME ${name}_${i} COMMAND ${name})
        set_tests_properties(${name}_${i} PROPERTIES ENVIRONMENT
            "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
        sanitizer_environment(${name}_${i})
    endforeach()
endfunction()

# test_paths(TARGET) — the paths of tests/TestPaths.h, fixed when the build is configured, so that a test
# binary needs no environment and no particular working folder.
function(test_paths target)
    target_compile_definitions(${target} PRIVATE
        TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
        TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
endfunction()

# In a sanitizer build every finding fails the test (undefined behaviour included, which would otherwise
# only print); reports about system libraries are skipped through scripts/lsan.supp and scripts/tsan.supp.
function(sanitizer_environment test)
    if(SANITIZE)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
            "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0"
            "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/scripts/tsan.supp")
    endif()
endfunction()
