# trelvix_plugin(YEAR): the plug-in for one 3ds Max version, Trelvix<YEAR>.gup, from the one source.
# 2009-2012 are multibyte builds, 2013 on Unicode; 2009 holds only the menu, the actions and the
# texts (its submit action says the 3ds Max is too old). Each build also gives a static library
# trelvix<YEAR>_core (everything but the exports) for the in-process tests.
#
# The files go where the client's plug-in installer takes them from:
#   <build>/bin/plugins/1/<YEAR>/plugins/Trelvix<YEAR>.gup

set(TRELVIX_YEARS 2009 2010 2011 2012 2013 2014 2015 2016)
set(_trelvix_dir ${CMAKE_CURRENT_LIST_DIR})
# Everything but the exports, which only the .gup itself is built from.
set(TRELVIX_SOURCES
  JobDocument.cpp
  PriceDisplay.cpp
  RendererSettings.cpp
  RendererSettings.h
  SceneCommit.cpp
  SceneInfo.cpp
  SceneInfo.h
  SubmitDialog.cpp
  TextConvert.cpp
  TextConvert.h
  Trelvix.cpp
  Trelvix.h
  TrelvixActionCallback.cpp
  TrelvixActionCallback.h
  TrelvixClassDesc.cpp
  TrelvixClassDesc.h
  TrelvixGlobals.cpp
  TrelvixGlobals.h
  TrelvixMessageTable.cpp
  TrelvixMessageTable.h
  TrelvixNet.cpp
  TrelvixNet.h
  TrelvixResources.cpp
  TrelvixResources.h
)

function(trelvix_plugin YEAR)
  math(EXPR _release "(${YEAR} - 2009) * 1000 + 11000")
  list(TRANSFORM TRELVIX_SOURCES PREPEND ${_trelvix_dir}/ OUTPUT_VARIABLE _all)
  if(YEAR EQUAL 2009)
    set(_src)
    foreach(_name Trelvix TrelvixClassDesc TrelvixActionCallback TrelvixGlobals TrelvixMessageTable TextConvert)
      list(APPEND _src ${_trelvix_dir}/${_name}.cpp ${_trelvix_dir}/${_name}.h)
    endforeach()
  else()
    set(_src ${_all})
  endif()

  set(_core trelvix${YEAR}_core)
  add_library(${_core} STATIC ${_src})
  set_target_properties(${_core} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_include_directories(${_core} PUBLIC ${_trelvix_dir})
  target_compile_definitions(${_core} PUBLIC MAX_RELEASE=${_release} TRELVIX_YEAR=${YEAR})
  if(YEAR GREATER_EQUAL 2013)
    target_compile_definitions(${_core} PUBLIC UNICODE _UNICODE)
  endif()
  target_link_libraries(${_core} PUBLIC korvane_cxx korvane_platform korvane_maxsdk korvane_win32 JsonCpp::JsonCpp)

  set(_gup Trelvix${YEAR})
  add_library(${_gup} MODULE ${_trelvix_dir}/TrelvixExports.cpp)
  set_target_properties(${_gup} PROPERTIES
    PREFIX "" SUFFIX ".gup" OUTPUT_NAME Trelvix${YEAR}
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/plugins/1/${YEAR}/plugins
    LINK_DEPENDS ${_trelvix_dir}/exports.map)
  target_link_libraries(${_gup} PRIVATE ${_core})
  # The export directory names every build "Trelvix.gup"; only the exports 3ds Max calls leave it.
  target_link_options(${_gup} PRIVATE -Wl,-soname,Trelvix.gup -Wl,--version-script=${_trelvix_dir}/exports.map
    -Wl,--no-undefined)
endfunction()
