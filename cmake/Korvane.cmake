# Shared build settings and the helpers every folder uses.

# korvane_cxx: plain C++ (standard and warnings) for code without Qt (the plug-in, the accelerator
# cores, the platform store); CI turns warnings into errors with -DKORVANE_WERROR=ON.
option(KORVANE_WERROR "Treat compiler warnings as errors" OFF)
add_library(korvane_cxx INTERFACE)
target_compile_features(korvane_cxx INTERFACE cxx_std_17)
target_compile_options(korvane_cxx INTERFACE -Wall -Wextra $<$<BOOL:${KORVANE_WERROR}>:-Werror>)
# korvane_choice(<variable> <default> <description> <values...>): a cache setting that takes one of
# the values; any other stops the configure step.
function(korvane_choice variable default description)
  set(${variable} "${default}" CACHE STRING "${description}")
  set_property(CACHE ${variable} PROPERTY STRINGS ${ARGN})
  if(NOT "${${variable}}" IN_LIST ARGN)
    string(REPLACE ";" ", " _values "${ARGN}")
    message(FATAL_ERROR "${variable} must be one of ${_values}, not '${${variable}}'")
  endif()
endfunction()

# How much debug information optimised builds carry: "full" (-g, the default), "lines" (-g1: line
# tables, enough for gdb and sanitizer stack traces at a fraction of the disk) or "none". The test run
# uses "lines": some CI machines have little disk, and full debug information in every test binary
# comes to several gigabytes.
korvane_choice(KORVANE_DEBUG_INFO full "Debug information: full, lines or none" full lines none)
if(NOT KORVANE_DEBUG_INFO STREQUAL "full")
  set(_g "")
  if(KORVANE_DEBUG_INFO STREQUAL "lines")
    set(_g "-g1")
  endif()
  foreach(_lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1${_g}\\2" CMAKE_${_lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${_lang}_FLAGS_RELWITHDEBINFO}")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1${_g}\\2" CMAKE_${_lang}_FLAGS_DEBUG "${CMAKE_${_lang}_FLAGS_DEBUG}")
  endforeach()
endif()

# The linker: lld links the two hundred programs and test executables in less than half the time of
# ld.bfd, which matters on a machine with few cores. KORVANE_LINKER=default keeps the compiler's own.
korvane_choice(KORVANE_LINKER auto "Linker: auto (lld when it works), lld or default" auto lld default)
if(NOT KORVANE_LINKER STREQUAL "default")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld)
  check_cxx_source_compiles("int main() { return 0; }" KORVANE_HAVE_LLD)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(KORVANE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  elseif(KORVANE_LINKER STREQUAL "lld")
    message(FATAL_ERROR "KORVANE_LINKER=lld, but the compiler cannot link with lld (install lld)")
  else()
    message(STATUS "lld not found: linking with the compiler's default linker")
  endif()
endif()

# The sanitizer build (CI): AddressSanitizer and UndefinedBehaviorSanitizer, every finding fatal.
option(KORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KORVANE_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # -O1, as the sanitizers advise: every check stays, the build takes less time than at -O2, and
  # fewer accesses are optimised away before they are checked.
  foreach(_lang C CXX)
    string(REGEX REPLACE "(^| )-O[23s]( |$)" "\\1-O1\\2" CMAKE_${_lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${_lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
  target_compile_options(korvane_cxx INTERFACE ${_san})
  target_link_options(korvane_cxx INTERFACE ${_san})
endif()

# Qt options on top of the plain ones: every Qt target links this.
add_library(korvane_options INTERFACE)
target_link_libraries(korvane_options INTERFACE korvane_cxx)
target_compile_definitions(korvane_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)

# korvane_check_sources(<what> <listed files...>)
# Every source file of the calling folder must be named in its list: a file added without a list
# entry fails the configure step instead of silently not being built.
function(korvane_check_sources what)
  file(GLOB _present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(_file IN LISTS _present)
    list(FIND ARGN ${_file} _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_file} is not listed in the sources of ${what} "
                          "(add it to ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)")
    endif()
  endforeach()
endfunction()

# korvane_add_library(<target> [WIDGETS] SOURCES <files...> LIBS <libs...>)
# One static library from the listed sources of the calling folder.
function(korvane_add_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS;UNLISTED" ${ARGN})
  korvane_check_sources(${target} ${ARG_SOURCES} ${ARG_UNLISTED})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC korvane_options ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KORVANE_LIBRARIES ${target})
  if(ARG_WIDGETS)
    set_property(TARGET ${target} PROPERTY KORVANE_USES_WIDGETS ON)
  endif()
endfunction()

# korvane_shared_resources(<out> <sources...>)
# The sources with every resource file (.qrc) replaced by the objects of one library built from it:
# dozens of tests name the client's pictures, and each would run rcc and compile its output again.
function(korvane_shared_resources out)
  set(_result)
  foreach(_src IN LISTS ARGN)
    if(_src MATCHES "\\.qrc$")
      get_filename_component(_abs ${_src} ABSOLUTE)
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
      string(MAKE_C_IDENTIFIER "korvane_rcc_${_rel}" _lib)
      if(NOT TARGET ${_lib})
        add_library(${_lib} OBJECT ${_abs})
        set_target_properties(${_lib} PROPERTIES AUTORCC ON AUTOMOC OFF AUTOUIC OFF UNITY_BUILD OFF)
        target_link_libraries(${_lib} PRIVATE korvane_options Qt5::Core)
      endif()
      list(APPEND _result $<TARGET_OBJECTS:${_lib}>)
    else()
      list(APPEND _result ${_src})
    endif()
  endforeach()
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# korvane_add_test(<name> SOURCES <files...> LIBS <libs...> [TIMEOUT <s>])
# One Qt Test executable registered with CTest; every test runs offscreen.
function(korvane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  korvane_shared_resources(ARG_SOURCES ${ARG_SOURCES})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE korvane_options Qt5::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The sanitizer build runs several times slower, on a busy machine slower again: its bound on a
  # test (only there against a hang) is wider.
  set(_timeout ${ARG_TIMEOUT})
  if(KORVANE_SANITIZE)
    math(EXPR _timeout "${ARG_TIMEOUT} * 5")
  endif()
  # A test given a longer time is a long one: CTest starts those first (a fresh build has no timings
  # of its own), so that none of them runs alone at the end while the other cores idle.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${_timeout}
    COST ${ARG_TIMEOUT}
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
