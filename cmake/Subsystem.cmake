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

# One GoogleTest executable per test folder; every .cpp in it holds suites.
function(ondi_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} ondi_testsupport)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 180)
endfunction()
