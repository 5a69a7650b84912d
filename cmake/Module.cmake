# Warnings for the project's own code only.
add_library(zentavo_warnings INTERFACE)
target_compile_options(zentavo_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)

# Tests that listen on or connect to the instrumentation server's fixed port, 127.0.0.1:27042,
# carry "Port27042" in their name (suite or test). They share one ctest resource lock, so that
# `ctest -j` never runs two of them at once. A test added with add_test that uses the port (an
# end-to-end run of the host, say) takes the same lock:
#   set_tests_properties(<test> PROPERTIES RESOURCE_LOCK ${ZENTAVO_PORT_27042_LOCK})
set(ZENTAVO_PORT_27042_LOCK "zentavo_port_27042")

# zentavo_test_program(<target>): a test program's sources are compiled in batches (one translation
# unit per eight files) when ZENTAVO_UNITY_TESTS is on. Each test file keeps its helpers in its own
# named or anonymous namespace and defines no macros that outlive it, so that batching stays sound.
function(zentavo_test_program target)
  if(ZENTAVO_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # g++ takes a batched test file for a header and would warn of every template instance that
    # holds one of the file's own (anonymous-namespace) types; each such type is used in its own
    # file only.
    # It also reports asio's coroutine frames, which asio allocates and frees with its own matching
    # pair, as freed by a mismatched operator delete when a batch inlines them at -O1 (a false
    # report of g++ 12 that depends on inlining).
    target_compile_options(${target} PRIVATE
      $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage -Wno-mismatched-new-delete>)
  endif()
endfunction()

# zentavo_module(<target> [DEPS <targets...>] [PRIVATE_DEPS <targets...>]
#                [TEST_DEPS <targets...>] [LINUX_SOURCES <files under src/...>])
# A module is a static library built from the sources under src/. Its public headers, under
# include/, are those that other modules, tools, benchmarks or other modules' tests include; every
# other header lives beside its sources under src/, on the PRIVATE include path, so that an include
# of it from another module does not compile. The module's own tests see src/ too. Its tests (every *_test.cpp under tests/) form one test program.
# The Linux implementations (src/**/*_linux.cpp) are not picked up by the search: the module names
# them in LINUX_SOURCES, the one place that says what the module runs on Linux. A *_linux.cpp file
# that is not listed stops the configuration.
function(zentavo_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;LINUX_SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  file(GLOB_RECURSE linux_found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*_linux.cpp)
  list(TRANSFORM ARG_LINUX_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/src/)
  foreach(file IN LISTS linux_found)
    if(NOT file IN_LIST ARG_LINUX_SOURCES)
      message(FATAL_ERROR "${file} is a Linux implementation that ${target} does not list: add it "
                          "to LINUX_SOURCES in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  if(linux_found)
    list(REMOVE_ITEM sources ${linux_found})
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND sources ${ARG_LINUX_SOURCES})
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE zentavo_warnings ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  if(ZENTAVO_BUILD_TESTS)
    # Fakes and test helpers that other modules' tests may use too: testing/include (headers) and
    # testing/src (sources), as the target <target>_testing.
    set(testing_target)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
      set(testing_target ${target}_testing)
      file(GLOB_RECURSE testing_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/src/*.cpp)
      if(testing_sources)
        add_library(${testing_target} STATIC ${testing_sources})
        # Its sources, like the module's tests, may use the module's internal headers; its headers
        # may not, so that the tests of other modules can include them.
        target_include_directories(${testing_target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/testing/include
                                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
        target_link_libraries(${testing_target} PUBLIC ${target} ${ARG_TEST_DEPS} PRIVATE zentavo_warnings)
      else()
        add_library(${testing_target} INTERFACE)
        target_include_directories(${testing_target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/testing/include)
        target_link_libraries(${testing_target} INTERFACE ${target} ${ARG_TEST_DEPS})
      endif()
    endif()

    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    if(tests)
      add_executable(${target}_tests ${tests})
      zentavo_test_program(${target}_tests)
      target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                         ${CMAKE_CURRENT_SOURCE_DIR})
      target_link_libraries(${target}_tests PRIVATE ${target} ${testing_target} ${ARG_TEST_DEPS}
                                                    zentavo_warnings GTest::gmock GTest::gtest_main)
      gtest_discover_tests(${target}_tests TEST_FILTER "-*Port27042*"
                           DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
      gtest_discover_tests(${target}_tests TEST_FILTER "*Port27042*"
                           DISCOVERY_TIMEOUT 60
                           PROPERTIES TIMEOUT 120 RESOURCE_LOCK ${ZENTAVO_PORT_27042_LOCK})
    endif()
  endif()
endfunction()
