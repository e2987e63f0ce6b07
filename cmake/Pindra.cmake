# The headers nearly every file of a target includes, parsed once per
# target rather than once per file: Qt's core, RapidJSON and the standard
# library below everything; Qt's widgets for the views; GoogleTest and
# QtTest for the tests. A header a file uses is still included by the file:
# a build with CMAKE_DISABLE_PRECOMPILE_HEADERS=ON compiles the same.
set(PINDRA_PCH_CORE <algorithm> <functional> <memory> <optional> <vector> <QByteArray> <QDateTime>
  <QHash> <QList> <QObject> <QString> <QStringList> <QUuid> <rapidjson/document.h> <rapidjson/writer.h>)
set(PINDRA_PCH_WIDGETS ${PINDRA_PCH_CORE} <QHBoxLayout> <QPainter> <QVBoxLayout> <QWidget>)
set(PINDRA_PCH_TESTS ${PINDRA_PCH_WIDGETS} <gtest/gtest.h> <QTest>)
#
# With GCC, the targets of a set share one precompiled header, made by a
# target of its own: a header costs as much as compiling a few files, and
# there are dozens of targets. GCC takes a shared header only if each macro
# defined when it was made is defined alike where it is used (CMake adds
# -Winvalid-pch, so a mismatch fails the build), so the maker links only the
# Qt modules every target of its set links. OWN gives a target whose flags
# differ (OpenMP) a header of its own. Clang refuses a header made under
# other command-line macros, so there each target makes its own.
set(PINDRA_PCH_LINK_CORE Qt6::Core)
set(PINDRA_PCH_LINK_WIDGETS Qt6::Widgets)
set(PINDRA_PCH_LINK_TESTS Qt6::Widgets Qt6::Network Qt6::Test GTest::gtest GTest::gmock)
function(pindra_precompile target set)
  cmake_parse_arguments(ARG "OWN" "" "" ${ARGN})
  if(ARG_OWN OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} PRIVATE ${PINDRA_PCH_${set}})
    return()
  endif()
  set(maker pindra_pch_${set})
  if(NOT TARGET ${maker})
    add_library(${maker} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
    target_link_libraries(${maker} PRIVATE ${PINDRA_PCH_LINK_${set}})
    target_precompile_headers(${maker} PRIVATE ${PINDRA_PCH_${set}})
    if(set STREQUAL "TESTS")
      # As the test code (tests/CMakeLists.txt).
      pindra_unoptimized_test_code(${maker})
      target_compile_options(${maker} PRIVATE -pthread)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${maker})
endfunction()

# One static library per area: every .cpp/.h directly in the folder
# (plus the listed sub-folders) belongs to it.
function(pindra_add_library name dir)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LINK;PUBLIC_LINK" ${ARGN})
  set(globs ${dir}/*.cpp ${dir}/*.h)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND globs ${dir}/${sub}/*.cpp ${dir}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(NOT sources)
    # An area whose code has not landed yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LINK})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINK} PRIVATE ${ARG_LINK})
  pindra_unity_build(${name})
  set(own)
  if(OpenMP::OpenMP_CXX IN_LIST ARG_LINK)
    set(own OWN)
  endif()
  if(pindra_ui IN_LIST ARG_PUBLIC_LINK OR Qt6::Widgets IN_LIST ARG_PUBLIC_LINK)
    pindra_precompile(${name} WIDGETS ${own})
  else()
    pindra_precompile(${name} CORE ${own})
  endif()
endfunction()

# Several files of a target compiled as one: the templates and inline code
# they share (GoogleTest's, Qt's, the standard library's) are instantiated
# and generated once per batch rather than once per file, which more than
# halves the time the test code takes to compile. A name at file scope must
# therefore be distinct across the target's files. Xlib's headers define
# macros (None, Bool, Status) that break Qt's, so a file including them is
# compiled alone.
set(PINDRA_UNITY_BATCH 16 CACHE STRING "Files of a target compiled together (0: all)")
function(pindra_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PINDRA_UNITY_BATCH})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A fixture in a file's anonymous namespace is no longer in the main file
    # once included in a batch; GCC warns about that, harmlessly.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      # C sources (the Wayland protocols' glue) and headers stay alone.
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    file(STRINGS ${source} xlib REGEX "^#include <X11/")
    if(xlib)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# A test's own code runs for milliseconds: compiling it without optimisation
# takes a third less time, and the libraries under test keep theirs.
function(pindra_unoptimized_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# Every test runs in a session of its own: a temporary home and XDG folders,
# a private session bus, no display of the caller's.
set(PINDRA_PRIVATE_SESSION ${PROJECT_SOURCE_DIR}/tests/support/private-session.sh)
# The rules of that bus, and of any other a test or benchmark starts: no
# service installed on the machine (a desktop portal, a keyring) is started
# through it in place of a test's own fake.
set(PINDRA_TEST_BUS_CONFIG ${PROJECT_SOURCE_DIR}/tests/support/session-bus.conf)

# One test executable per area, from every .cpp in tests/<area>/. Its cases
# run in shards: each shard is one ctest test, one process in one private
# session, so the session and Qt start once per shard rather than once per
# case; cases sharing a process must pass in any order. A shard is named
# <area>.<index>of<count> and labelled with the area (`ctest -L`), so a build
# of a few areas runs their cases alone; a failing, crashing or hanging case
# is named in its output (tests/support/TestMain.cpp). A case is stopped
# after 120 s there; the shard's own limit only catches a stuck start.
function(pindra_add_tests area)
  cmake_parse_arguments(ARG "" "FILTER" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${area}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${area})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE pindra_test_main pindra_test_support ${ARG_LINK})
  pindra_unoptimized_test_code(${target})
  pindra_precompile(${target} TESTS)
  pindra_unity_build(${target})
  if(NOT ARG_FILTER)
    set(ARG_FILTER "*")
  endif()
  # About five files' cases to a shard: enough shards to keep the cores
  # busy, few enough that start-up stays small.
  list(LENGTH sources files)
  math(EXPR shards "(${files} + 4) / 5")
  if(shards LESS 2)
    set(shards 2)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name ${area}.${index}of${shards})
    add_test(NAME ${name} COMMAND ${PINDRA_PRIVATE_SESSION} $<TARGET_FILE:${target}> --gtest_filter=${ARG_FILTER})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      TIMEOUT 600 LABELS ${area}
      FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
  endforeach()
endfunction()

