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
# Runs `tool` with `arguments` when `folder` (below the data folder) exists.
function(brimsol_update_cache tool folder)
  set(path "${BRIMSOL_CACHE_DATADIR}/${folder}")
  if(NOT IS_DIRECTORY "${path}")
    return()
  endif()
  find_program(program NAMES ${tool} NO_CACHE)
  if(NOT program)
    message(STATUS "${tool} is not installed: the cache of ${path} is left as it is")
    return()
  endif()
  message(STATUS "Updating ${path} (${tool})")
  execute_process(COMMAND "${program}" ${ARGN} "${path}" RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "${tool} failed (${failed}); the cache of ${path} may be stale")
  endif()
endfunction()

brimsol_update_cache(update-mime-database mime)
brimsol_update_cache(update-desktop-database applications -q)
brimsol_update_cache(gtk-update-icon-cache icons/hicolor -q -t -f)
