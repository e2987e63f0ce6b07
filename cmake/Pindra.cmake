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

# One test executable per area, from every .cpp in tests/<area>/.
function(pindra_add_tests area)
  cmake_parse_arguments(ARG "" "FILTER" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${area}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${area})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE pindra_test_support ${ARG_LINK})
  pindra_unoptimized_test_code(${target})
  # Test discovery runs every case through this prefix.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PINDRA_PRIVATE_SESSION})
  if(NOT ARG_FILTER)
    set(ARG_FILTER "*")
  endif()
  # A case's ctest name is its suite, test and case name; its parameter's
  # bytes, which change from build to build, stay out. Its label is the area
  # (`ctest -L`), so a build of a few areas runs their cases alone.
  gtest_discover_tests(${target}
    TEST_FILTER "${ARG_FILTER}"
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 LABELS ${area})
endfunction()
