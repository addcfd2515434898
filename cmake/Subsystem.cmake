# Each subsystem is a static library of its core (every .cpp under its folder
# but ui/), which links Qt Core and never Widgets, and, when it has windows or
# pages, a second library <name>_ui of the .cpp under its ui/ folder. Sources
# are globbed, so adding a file needs no edit here; the build re-runs the
# configure step by itself.
function(ondi_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_core ${_all})
  list(FILTER _core EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/ui/")
  set(_ui ${_all})
  list(FILTER _ui INCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/ui/")

  if(_core)
    add_library(${name} STATIC ${_core})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()

  if(_ui)
    add_library(${name}_ui STATIC ${_ui})
    target_link_libraries(${name}_ui PUBLIC ${name} Qt6::Widgets ${ARG_UI_DEPENDS})
  endif()
endfunction()

# The CTest label of every test says what it needs, so a run can pick:
#   core   nothing but the machine (no server, no display), fast;
#   ui     pages and windows on Qt's offscreen platform;
#   peers  a server of the test kit (scripts/test-kit.sh) or one the test
#          starts itself; skips without it;
#   e2e    the program binary started on a private home.
set(ONDI_TEST_LABELS core ui peers e2e)

# Checks a test label and names the test properties that carry it.
function(ondi_test_properties out label)
  if(NOT label IN_LIST ONDI_TEST_LABELS)
    message(FATAL_ERROR "test label '${label}' is not one of: ${ONDI_TEST_LABELS}")
  endif()
  set(${out} TIMEOUT 180 LABELS ${label} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder; every .cpp in it holds suites.
#   ondi_test_suite(<name> LABEL <core|ui|peers|e2e> DEPENDS <libraries>...)
function(ondi_test_suite name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPENDS" ${ARGN})
  ondi_test_properties(_proprietes "${ARG_LABEL}")
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} ondi_testsupport)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${_proprietes})
endfunction()
