# Removes what `cmake --install` installed from this build folder, as
# listed in LIST, and the folders that install made and that are empty now.
# Files the programs and the user made (data files, settings, configuration)
# are not in the list and stay. A file that cannot be removed (a user who
# may not) ends it with the reason and a status other than 0; the list is
# kept then, for a second try.
# Usage: cmake -DLIST=zelcal-installed.txt -P uninstall.cmake
if(NOT EXISTS "${LIST}")
  message(FATAL_ERROR "nothing to uninstall: ${LIST} is missing; "
                      "run cmake --install from this folder first")
endif()
file(STRINGS "${LIST}" installed)
set(removed 0)
set(folders)
set(refused)
foreach(path IN LISTS installed)
  if(path MATCHES "^folder:(.*)$")
    list(APPEND folders "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    # rm says why, where CMake's own removal would say nothing.
    execute_process(COMMAND rm -f -- "${path}" RESULT_VARIABLE failed ERROR_VARIABLE why
                    ERROR_STRIP_TRAILING_WHITESPACE)
    if(failed OR EXISTS "${path}" OR IS_SYMLINK "${path}")
      list(APPEND refused "${why}")
    else()
      math(EXPR removed "${removed} + 1")
    endif()
  endif()
  # Its folders of zelcal's own, which are no one else's.
  get_filename_component(folder "${path}" DIRECTORY)
  while(folder MATCHES "/zelcal(/|$)")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
if(refused)
  string(REPLACE ";" "\n" refused "${refused}")
  message(FATAL_ERROR "uninstalled ${removed} files, and could not remove the rest:\n${refused}")
endif()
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
