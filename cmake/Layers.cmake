# The layers of the core, held by the build.
#
# Sources include headers by their path from the source root
# ("points/TGeoTable.h"). A library does not get the source root as include
# folder; it gets a folder of its own under build/include-roots that links to
# its own source folder and to the folders below it, and nothing else. An
# include that runs up the layers ("generator/..." from points/) therefore
# fails to compile with "No such file or directory", and a call into a higher
# layer fails to link because the library does not link that layer.
#
#   satrove_layer(<target> <own folder> [<folders below>...])
function(satrove_layer target)
  set(_root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(MAKE_DIRECTORY ${_root})
  # A folder no longer listed (a layer moved) leaves the root, so that a
  # build folder configured before holds the layers exactly as declared.
  file(GLOB _present RELATIVE ${_root} ${_root}/*)
  foreach(_folder IN LISTS _present)
    if(NOT _folder IN_LIST ARGN)
      file(REMOVE ${_root}/${_folder})
    endif()
  endforeach()
  foreach(_folder IN LISTS ARGN)
    if(NOT IS_SYMLINK ${_root}/${_folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${_folder} ${_root}/${_folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${_root})
endfunction()
