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

# korvane_check_sources(<what> <listed files...> [FOLDERS <subfolders...>])
# Every source file of the calling folder (and of the named subfolders, listed as sub/File.cpp) must
# be named in its list: a file added without a list entry fails the configure step instead of
# silently not being built.
function(korvane_check_sources what)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(_globs)
  foreach(_dir IN ITEMS "." LISTS ARG_FOLDERS)
    foreach(_ext cpp h ui qrc)
      list(APPEND _globs ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.${_ext})
    endforeach()
  endforeach()
  file(GLOB _present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${_globs})
  foreach(_file IN LISTS _present)
    string(REGEX REPLACE "^\\./" "" _file "${_file}")
    list(FIND ARG_UNPARSED_ARGUMENTS ${_file} _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_file} is not listed in the sources of ${what} "
                          "(add it to ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)")
    endif()
  endforeach()
endfunction()

# The libraries that most programs and tests link (the client's folders, the platform's Qt layer,
# the local farm, the test helpers) are shared: a change to one of them relinks that library, not the
# hundred-odd test executables and programs built on it, and each test executable stays small.
# KORVANE_SHARED_LIBS=OFF builds them static.
option(KORVANE_SHARED_LIBS "Build the client's libraries as shared libraries" ON)
if(KORVANE_SHARED_LIBS)
  set(KORVANE_LIBRARY_TYPE SHARED)
  # A program takes a changed library when it starts: only a change to its own files relinks it.
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
else()
  set(KORVANE_LIBRARY_TYPE STATIC)
endif()
# Installed programs find the installed libraries in ../lib; programs in the build tree find them where
# they were built (CMake's build-tree RPATH).
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib" "$ORIGIN")

# korvane_add_library(<target> [WIDGETS] [SHARED] [FOLDERS <subfolders...>] SOURCES <files...> LIBS <libs...>)
# One library from the listed sources of the calling folder and its named subfolders (each also an
# include folder, so that a header is included by its name wherever it lives): static, or with
# SHARED of the type KORVANE_SHARED_LIBS chooses.
function(korvane_add_library target)
  cmake_parse_arguments(ARG "WIDGETS;SHARED" "" "SOURCES;LIBS;UNLISTED;FOLDERS" ${ARGN})
  korvane_check_sources(${target} ${ARG_SOURCES} ${ARG_UNLISTED} FOLDERS ${ARG_FOLDERS})
  if(ARG_SHARED)
    add_library(${target} ${KORVANE_LIBRARY_TYPE} ${ARG_SOURCES})
  else()
    add_library(${target} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(_dir IN LISTS ARG_FOLDERS)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${_dir})
  endforeach()
  # Tests that include a form header (ui_*.h) find its .ui in any of these folders.
  list(TRANSFORM ARG_FOLDERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _form_dirs)
  set_property(TARGET ${target} PROPERTY KORVANE_FORM_DIRS ${CMAKE_CURRENT_SOURCE_DIR} ${_form_dirs})
  if(ARG_FOLDERS)
    # A file may include the form header of a form in another subfolder.
    set_property(TARGET ${target} PROPERTY AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR} ${_form_dirs})
  endif()
  target_link_libraries(${target} PUBLIC korvane_options ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KORVANE_LIBRARIES ${target})
  set_property(GLOBAL APPEND PROPERTY KORVANE_PCH_LIBRARIES ${target})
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
  # A test's moc output is mostly empty (its file includes its own): loading the shared precompiled
  # headers for it would take longer than compiling it.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${name} PRIVATE korvane_options Qt5::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_property(GLOBAL APPEND PROPERTY KORVANE_TESTS ${name})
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
  # A connection Qt could not make (a missing signal or slot, a null sender, an unregistered queued
  # type, a name-based join that found nothing) fails the test even when every check passed; a test
  # that expects one says so with QTest::ignoreMessage, which keeps it out of the output. The one
  # left out is Qt's own: its tray icon asks the offscreen platform for a signal that platform lacks
  # ("No such signal QPlatformNativeInterface::systemTrayWindowChanged").
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${_timeout}
    COST ${ARG_TIMEOUT}
    FAIL_REGULAR_EXPRESSION
      "QObject::(dis)?connect\\(|QObject::(dis)?connect: ([^N]|No such slot|No such signal ([^Q]|Q[^P]))|QMetaObject::connectSlotsByName"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANE_TEST_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()

# Precompiled Qt headers: nearly every test file starts with <QtTest>, which brings the whole of
# QtCore, and reading those headers is most of a test file's compile time (and much of a library
# batch's). The tests share a few precompiled <QtTest>, the libraries a few precompiled <QtCore>,
# one for each set of the Qt macros those headers read, each built once by a small carrier target.
# A target given a macro the headers read differently would fail to compile (-Winvalid-pch with
# -Werror) rather than build slowly; KORVANE_PCH=OFF compiles every file from the headers.
option(KORVANE_PCH "Precompile the Qt headers the tests and the big libraries share" ON)
# Qt macros that leave the groups as they are: those none of the precompiled headers reads, and
# those korvane_options gives every test (and every carrier).
set(_korvane_pch_neutral QT_CORE_LIB QT_TESTLIB_LIB QT_SQL_LIB QT_SVG_LIB QT_XML_LIB
  QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)

# _korvane_qt_macros(<target> <out>): the plain QT_ macros the target compiles with (its own and
# those its libraries pass on), sorted, without the neutral ones; NONE for a target without Qt.
function(_korvane_qt_macros target out)
  get_target_property(_macros ${target} COMPILE_DEFINITIONS)
  if(NOT _macros)
    set(_macros)
  endif()
  set(_seen)
  get_target_property(_todo ${target} LINK_LIBRARIES)
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR NOT TARGET ${_t})
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_defs ${_t} INTERFACE_COMPILE_DEFINITIONS)
    if(_defs)
      list(APPEND _macros ${_defs})
    endif()
    get_target_property(_deps ${_t} INTERFACE_LINK_LIBRARIES)
    if(_deps)
      list(APPEND _todo ${_deps})
    endif()
  endwhile()
  if(NOT "QT_CORE_LIB" IN_LIST _macros)
    # Plain C++ without Qt: nothing to share.
    set(${out} NONE PARENT_SCOPE)
    return()
  endif()
  set(_result)
  foreach(_m IN LISTS _macros)
    if(_m MATCHES "^QT_[A-Za-z0-9_]+$" AND NOT _m IN_LIST _korvane_pch_neutral)
      list(APPEND _result ${_m})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _result)
  list(SORT _result)
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# _korvane_pch_key(<target> <kind> <out macros> <out key>): the target's Qt macros that the
# precompiled headers of its kind read, and a name for them (NONE without Qt). <QtCore> reads none
# of the module macros; <QtTest> adds its Gui, Widgets and Network helpers by them.
function(_korvane_pch_key target kind out_macros out)
  _korvane_qt_macros(${target} _macros)
  if(_macros STREQUAL "NONE")
    set(${out} NONE PARENT_SCOPE)
    return()
  endif()
  if(kind STREQUAL "lib")
    list(REMOVE_ITEM _macros QT_GUI_LIB QT_WIDGETS_LIB QT_NETWORK_LIB)
  endif()
  set(${out_macros} ${_macros} PARENT_SCOPE)
  set(_key core)
  foreach(_m IN LISTS _macros)
    string(REGEX REPLACE "^QT_|_LIB$" "" _m "${_m}")
    string(TOLOWER "${_m}" _m)
    string(APPEND _key "_${_m}")
  endforeach()
  set(${out} ${_key} PARENT_SCOPE)
endfunction()

# _korvane_share_pch(<kind> <header> <targets...>): the targets of each set of Qt macros reuse the
# precompiled <header> of one carrier of their kind ("test" or "lib"). Only the one module header:
# the whole of QtGui, QtWidgets or QtNetwork precompiled takes longer to load than a file takes to
# read the parts it includes. A set shared by fewer than four targets gets none: its carrier would
# cost about what it saves.
function(_korvane_share_pch kind header)
  set(_keys)
  foreach(_target IN LISTS ARGN)
    _korvane_pch_key(${_target} ${kind} _m _key)
    list(APPEND _keys ${_key})
    set(_of_${_key} ${_of_${_key}} ${_target})
    set(_macros_${_key} ${_m})
  endforeach()
  list(REMOVE_DUPLICATES _keys)
  list(REMOVE_ITEM _keys NONE)
  foreach(_key IN LISTS _keys)
    list(LENGTH _of_${_key} _count)
    if(_count LESS 4)
      continue()
    endif()
    set(_macros ${_macros_${_key}})
    set(_carrier korvane_${kind}_pch_${_key})
    if(kind STREQUAL "test")
      add_executable(${_carrier} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch_carrier.cpp)
      set_target_properties(${_carrier} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
      target_link_libraries(${_carrier} PRIVATE korvane_options Qt5::Test)
    else()
      add_library(${_carrier} STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch_carrier.cpp)
      target_link_libraries(${_carrier} PRIVATE korvane_options Qt5::Core)
    endif()
    set_target_properties(${_carrier} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF)
    foreach(_m IN LISTS _macros)
      if(_m STREQUAL "QT_WIDGETS_LIB")
        target_link_libraries(${_carrier} PRIVATE Qt5::Widgets)
      elseif(_m STREQUAL "QT_GUI_LIB")
        target_link_libraries(${_carrier} PRIVATE Qt5::Gui)
      elseif(_m STREQUAL "QT_NETWORK_LIB")
        target_link_libraries(${_carrier} PRIVATE Qt5::Network)
      else()
        target_compile_definitions(${_carrier} PRIVATE ${_m})
      endif()
    endforeach()
    target_precompile_headers(${_carrier} PRIVATE ${header})
    set_target_properties(${_of_${_key}} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${_carrier})
  endforeach()
endfunction()

# korvane_precompile_tests(): the tests registered so far share precompiled <QtTest> headers.
function(korvane_precompile_tests)
  if(KORVANE_PCH)
    get_property(_tests GLOBAL PROPERTY KORVANE_TESTS)
    _korvane_share_pch(test <QtTest> ${_tests})
  endif()
endfunction()

# korvane_precompile_libraries(): the Qt libraries (korvane_add_library's and those named in the
# global property KORVANE_PCH_LIBRARIES) share precompiled <QtCore> headers: each batch of a
# library's sources reads them once, and its moc output once more.
function(korvane_precompile_libraries)
  if(KORVANE_PCH)
    get_property(_libs GLOBAL PROPERTY KORVANE_PCH_LIBRARIES)
    _korvane_share_pch(lib <QtCore> ${_libs})
  endif()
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
