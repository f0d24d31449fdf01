# Removes what `cmake --install` installed from this build folder, as
# listed in LIST, and the folders that install made and that are empty now.
# Files the programs and the user made (data files, settings, configuration)
# are not in the list and stay. The list notes every file where it went,
# DESTDIR included, and the DESTDIR it went to: an uninstall with another
# DESTDIR removes nothing. Wherever nothing could be removed, or a file
# could not be (a user who may not), it ends with the reason and a status
# other than 0, and the list is kept, for a second try.
# Usage: cmake -DLIST=zelcal-installed.txt -P uninstall.cmake
if(NOT EXISTS "${LIST}")
  message(FATAL_ERROR "nothing to uninstall: ${LIST} is missing; "
                      "run cmake --install from this folder first")
endif()
file(STRINGS "${LIST}" installed)

# A list written before DESTDIR was noted holds the paths without it: the
# DESTDIR given now is taken as the install's.
set(given "$ENV{DESTDIR}")
if(given)
  get_filename_component(given "${given}" ABSOLUTE)
endif()
set(noted "${installed}")
list(FILTER noted INCLUDE REGEX "^destdir:")
list(FILTER installed EXCLUDE REGEX "^destdir:")
if(noted)
  list(GET noted 0 recorded)
  string(REGEX REPLACE "^destdir:" "" recorded "${recorded}")
  if(given AND NOT given STREQUAL recorded)
    if(recorded)
      set(went "into DESTDIR ${recorded}")
    else()
      set(went "without a DESTDIR")
    endif()
    message(FATAL_ERROR "nothing uninstalled: cmake --install from this folder installed ${went}, "
                        "not into ${given}; run the uninstall without DESTDIR, which removes the "
                        "files where they went")
  endif()
  set(prefix "")
else()
  set(prefix "${given}")
endif()

set(removed 0)
set(gone 0)
set(folders)
set(refused)
foreach(entry IN LISTS installed)
  if(entry MATCHES "^folder:(.*)$")
    list(APPEND folders "${prefix}${CMAKE_MATCH_1}")
    continue()
  endif()
  set(path "${prefix}${entry}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    # rm says why, where CMake's own removal would say nothing.
    execute_process(COMMAND rm -f -- "${path}" RESULT_VARIABLE failed ERROR_VARIABLE why
                    ERROR_STRIP_TRAILING_WHITESPACE)
    if(failed OR EXISTS "${path}" OR IS_SYMLINK "${path}")
      list(APPEND refused "${why}")
    else()
      math(EXPR removed "${removed} + 1")
    endif()
  else()
    math(EXPR gone "${gone} + 1")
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
if(removed EQUAL 0)
  list(GET installed 0 first)
  message(FATAL_ERROR "nothing uninstalled: none of the ${gone} files cmake --install put there "
                      "is there any more (the first: ${prefix}${first}); ${LIST} stays, "
                      "remove it to forget them")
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
if(gone GREATER 0)
  message(STATUS "uninstalled ${removed} files; ${gone} more were gone already")
else()
  message(STATUS "uninstalled ${removed} files")
endif()
