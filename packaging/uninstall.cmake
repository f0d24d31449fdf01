# Removes what `cmake --install` installed from this build folder, as
# listed in LIST, and the folders of zelcal's own that the install made and
# that are empty now. Files the programs and the user made (data files,
# settings, configuration) are not in the list and stay.
# Usage: cmake -DLIST=zelcal-installed.txt -P uninstall.cmake
if(NOT EXISTS "${LIST}")
  message(FATAL_ERROR "nothing to uninstall: ${LIST} is missing; "
                      "run cmake --install from this folder first")
endif()
file(STRINGS "${LIST}" installed)
set(removed 0)
set(folders)
foreach(path IN LISTS installed)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    math(EXPR removed "${removed} + 1")
  endif()
  # Its folders of zelcal's own, deepest first: share/doc/zelcal/examples,
  # then share/doc/zelcal.
  get_filename_component(folder "${path}" DIRECTORY)
  while(folder MATCHES "/zelcal(/|$)")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE "${LIST}")
message(STATUS "uninstalled ${removed} files")
