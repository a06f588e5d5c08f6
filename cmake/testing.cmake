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
# Runs the target once in a fresh prefix under Xvfb, in the 64-bit tree (the win32 tree runs
# its programs through yz_add_shipped_tests).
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

# The shipped build: the win32 tree's test programs, siblings of the shipped setup.exe, run
# as the 32-bit programs they are on each system of this list (winver:codepage:bits:version;
# bits 32 is a real 32-bit prefix, 64 a 64-bit prefix under WOW64). Where the machine runs
# no 32-bit code, wine_run.sh says why and CTest reports the run as skipped.
set(YZ_SHIPPED_SYSTEMS win7:936:32:6.1 winxp:950:32:5.1 win7:936:64:6.1 winxp64:950:64:5.2)
set(YZ_SHIPPED_SKIP_REGEX "wine_run.sh: skipped:")
# The trees share wine_run.sh's templates and locales when pointed at one folder.
set(YZ_WINE_BUILD_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "the build folder whose wine/ keeps the prefix templates")

# yz_add_shipped_tests(NAME n TARGET exe [ARGS ...] [SMALL_DISK folder=size] [WITH_CODEPAGE])
# In the win32 tree: the target on every system of YZ_SHIPPED_SYSTEMS, as n_WINVER_CODEPAGE_BITS,
# with the arguments "VERSION BITS ARGS..." ("VERSION CODEPAGE BITS ARGS..." WITH_CODEPAGE).
function(yz_add_shipped_tests)
  cmake_parse_arguments(T "WITH_CODEPAGE" "NAME;TARGET;SMALL_DISK" "ARGS" ${ARGN})
  if(NOT YZ_WINDOWS OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    return()
  endif()
  set(small_disk)
  if(T_SMALL_DISK)
    set(small_disk --small-disk ${T_SMALL_DISK})
  endif()
  foreach(system IN LISTS YZ_SHIPPED_SYSTEMS)
    string(REPLACE ":" ";" fields ${system})
    list(GET fields 0 winver)
    list(GET fields 1 codepage)
    list(GET fields 2 bits)
    list(GET fields 3 version)
    set(name ${T_NAME}_${winver}_${codepage}_${bits})
    set(system_args ${version} ${bits})
    if(T_WITH_CODEPAGE)
      set(system_args ${version} ${codepage} ${bits})
    endif()
    add_test(NAME ${name}
             COMMAND ${YZ_WINE_RUN} --build-dir ${YZ_WINE_BUILD_DIR} --winver ${winver}
                     --codepage ${codepage} --bits ${bits} ${small_disk}
                     -- $<TARGET_FILE:${T_TARGET}> ${system_args} ${T_ARGS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "wine;shipped"
                         SKIP_REGULAR_EXPRESSION "${YZ_SHIPPED_SKIP_REGEX}")
  endforeach()
endfunction()
