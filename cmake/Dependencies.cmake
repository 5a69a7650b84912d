# Third-party libraries, all from Debian packages (scripts/install-deps.sh).
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
# 7.87: CURLOPT_QUICK_EXIT, which lets a cancelled transfer leave its resolver thread behind.
find_package(CURL 7.87 REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
find_package(PkgConfig REQUIRED)

# Standalone Asio ships neither a CMake config nor a .pc file.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(zentavo_asio INTERFACE)
target_include_directories(zentavo_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
# ASIO_DISABLE_STD_ALIGNED_ALLOC: asio picks aligned_alloc or operator new per translation unit
# depending on which standard header came first; one fixed choice keeps allocation and release
# of its recycled memory consistent across the project.
target_compile_definitions(zentavo_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED
                                                  ASIO_DISABLE_STD_ALIGNED_ALLOC)
target_link_libraries(zentavo_asio INTERFACE Threads::Threads)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_definitions(zentavo_asio INTERFACE ASIO_HAS_CO_AWAIT=1)
  # Clang 14 cannot emit UBSan's function-type check for a coroutine ("Cannot represent a
  # difference across sections"), so the code that uses asio's coroutines goes without that check.
  target_compile_options(zentavo_asio INTERFACE -fno-sanitize=function)
endif()

if(ZENTAVO_BUILD_TESTS)
  find_package(GTest REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
