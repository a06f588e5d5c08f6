# GoogleTest for every build, and the two ways a test runs: natively, or under Wine.
if(YZ_WINDOWS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  add_library(yz_gtest ALIAS gtest)
  add_library(yz_gtest_main ALIAS gtest_main)
else()
  find_package(GTest REQUIRED)
  add_library(yz_gtest ALIAS GTest::gtest)
  add_library(yz_gtest_main ALIAS GTest::gtest_main)
endif()

set(YZ_WINE_RUN ${CMAKE_SOURCE_DIR}/tests/harness/wine_run.sh)

# yz_add_native_test(NAME n SOURCES a.cpp ... [LIBS l ...]): host build only.
function(yz_add_native_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(YZ_WINDOWS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} yz_gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
endfunction()

# yz_windows_test_executable(name SOURCES ... [LIBS ...]): a console test program for Wine.
function(yz_windows_test_executable name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(NOT YZ_WINDOWS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} $<IF:$<BOOL:${T_OWN_MAIN}>,yz_gtest,yz_gtest_main>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# yz_add_wine_test(NAME n TARGET exe [ARGS ...] [WINVER win7|winxp64] [CODEPAGE 936|950] [BITS 32|64]
#                  [SMALL_DISK folder=size])
# Runs the target once in a fresh prefix under Xvfb; the 32-bit build only compiles tests.
# SMALL_DISK mounts a tmpfs of that size on C:\folder for the run (wine_run.sh --small-disk).
function(yz_add_wine_test)
  cmake_parse_arguments(T "" "NAME;TARGET;WINVER;CODEPAGE;BITS;SMALL_DISK" "ARGS" ${ARGN})
  if(NOT YZ_WINDOWS OR NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    return()
  endif()
  if(NOT T_WINVER)
    set(T_WINVER win7)
  endif()
  if(NOT T_CODEPAGE)
    set(T_CODEPAGE 936)
  endif()
  if(NOT T_BITS)
    set(T_BITS 64)
  endif()
  set(small_disk)
  if(T_SMALL_DISK)
    set(small_disk --small-disk ${T_SMALL_DISK})
  endif()
  add_test(NAME ${T_NAME}
           COMMAND ${YZ_WINE_RUN} --build-dir ${CMAKE_BINARY_DIR} --winver ${T_WINVER}
                   --codepage ${T_CODEPAGE} --bits ${T_BITS} ${small_disk}
                   -- $<TARGET_FILE:${T_TARGET}> ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300 LABELS wine)
endfunction()
