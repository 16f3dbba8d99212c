# After an install to a prefix (or an uninstall from one), the caches that GIO, the desktop's
# menus and the icon themes read are brought up to date, as a Debian package's triggers do:
# without update-mime-database a file manager knows no table type at all. Nothing is done for
# a staged install (DESTDIR, or cpack's staging folder), whose caches belong to the system that
# unpacks it; a tool that is not installed is skipped with a note.
#
# BRIMSOL_CACHE_DATADIR: the installed data folder, e.g. /usr/local/share.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR BRIMSOL_CACHE_DATADIR MATCHES "/_CPack_Packages/")
  return()
endif()
if(NOT IS_DIRECTORY "${BRIMSOL_CACHE_DATADIR}")
  return()
endif()
set(steps
  "update-mime-database|mime|${BRIMSOL_CACHE_DATADIR}/mime"
  "update-desktop-database|applications|-q;${BRIMSOL_CACHE_DATADIR}/applications"
  "gtk-update-icon-cache|icons/hicolor|-q;-t;-f;${BRIMSOL_CACHE_DATADIR}/icons/hicolor")
foreach(step IN LISTS steps)
  string(REPLACE "|" ";" parts "${step}")
  list(GET parts 0 tool)
  list(GET parts 1 folder)
  list(SUBLIST parts 2 -1 arguments)
  if(NOT IS_DIRECTORY "${BRIMSOL_CACHE_DATADIR}/${folder}")
    continue()
  endif()
  find_program(program NAMES ${tool} NO_CACHE)
  if(NOT program)
    message(STATUS "${tool} is not installed: the cache of ${BRIMSOL_CACHE_DATADIR}/${folder} is left as it is")
    continue()
  endif()
  message(STATUS "Updating ${BRIMSOL_CACHE_DATADIR}/${folder} (${tool})")
  execute_process(COMMAND "${program}" ${arguments} RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "${tool} failed (${failed}); the cache of ${BRIMSOL_CACHE_DATADIR}/${folder} may be stale")
  endif()
  unset(program)
endforeach()
