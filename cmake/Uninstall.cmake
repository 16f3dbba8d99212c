# Removes every file that the last "cmake --install" of this build folder installed, as
# listed in install_manifest.txt: cmake --build build --target uninstall
set(manifest "${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} is missing (install first).")
endif()
file(STRINGS "${manifest}" files)
foreach(file IN LISTS files)
  if(IS_SYMLINK "$ENV{DESTDIR}${file}" OR EXISTS "$ENV{DESTDIR}${file}")
    message(STATUS "Removing $ENV{DESTDIR}${file}")
    file(REMOVE "$ENV{DESTDIR}${file}")
  endif()
endforeach()

# The MIME, desktop and icon caches of the data folder the manifest named, updated without the
# files just removed.
foreach(file IN LISTS files)
  if(file MATCHES "^(.*)/mime/packages/org\\.brimsol\\.Brimsol\\.xml$")
    set(BRIMSOL_CACHE_DATADIR "$ENV{DESTDIR}${CMAKE_MATCH_1}")
    include("${CMAKE_CURRENT_LIST_DIR}/UpdateDesktopCaches.cmake")
    break()
  endif()
endforeach()
