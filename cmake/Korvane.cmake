# Shared build settings and the two helpers every folder uses.

# korvane_cxx: plain C++ (standard and warnings) for code without Qt (the plug-in, the accelerator
# cores, the platform store). korvane_options: korvane_cxx plus the Qt defines.
add_library(korvane_cxx INTERFACE)
target_compile_features(korvane_cxx INTERFACE cxx_std_17)
target_compile_options(korvane_cxx INTERFACE -Wall -Wextra)

add_library(korvane_options INTERFACE)
target_link_libraries(korvane_options INTERFACE korvane_cxx)
target_compile_definitions(korvane_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)

# korvane_add_library(<target> [WIDGETS] LIBS <libs...>)
# Builds every source of the calling folder (non-recursive) into one static library.
function(korvane_add_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${target} STATIC ${_src})
    set(_scope PUBLIC)
  else()
    # A folder whose sources are still to come.
    add_library(${target} INTERFACE)
    set(_scope INTERFACE)
  endif()
  target_include_directories(${target} ${_scope} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} ${_scope} korvane_options ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KORVANE_LIBRARIES ${target})
  if(ARG_WIDGETS)
    set_property(TARGET ${target} PROPERTY KORVANE_USES_WIDGETS ON)
  endif()
endfunction()

# korvane_add_test(<name> SOURCES <files...> LIBS <libs...> [GUI])
# One Qt Test executable registered with CTest; every test runs offscreen.
function(korvane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE korvane_options Qt5::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANE_TEST_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()

# Only client/View may use Qt Widgets: fail the configure step when another client library links it.
function(korvane_check_widgets_split)
  get_property(_libs GLOBAL PROPERTY KORVANE_LIBRARIES)
  foreach(_lib IN LISTS _libs)
    get_target_property(_uses ${_lib} KORVANE_USES_WIDGETS)
    if(_uses)
      continue()
    endif()
    get_target_property(_deps ${_lib} LINK_LIBRARIES)
    foreach(_dep IN LISTS _deps)
      if(_dep STREQUAL "Qt5::Widgets")
        message(FATAL_ERROR "${_lib} links Qt5::Widgets; only the View library may")
      endif()
      if(TARGET ${_dep})
        get_target_property(_depw ${_dep} KORVANE_USES_WIDGETS)
        if(_depw)
          message(FATAL_ERROR "${_lib} links ${_dep}, which uses Qt Widgets")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
