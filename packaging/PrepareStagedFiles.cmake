# Run by cpack once the files are installed into its staging folder and before they are
# packed (CPACK_PRE_BUILD_SCRIPTS): the programs stripped as Debian's dh_strip strips them, and
# every file and folder dated SOURCE_DATE_EPOCH, so that two builds of one commit pack the same
# bytes. Without SOURCE_DATE_EPOCH the time of the last commit is taken, as Debian's tools take
# the changelog's date.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "No staging folder: ${root}")
endif()

# dh_strip on an executable: everything the program does not need to run, and the compiler's
# .comment and .note sections too.
# With components (the Python module's package), each component has a root of its own below it.
file(GLOB programs "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*"
  "${root}/*${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program ${programs})
  execute_process(
    COMMAND "${CPACK_BRIMSOL_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${program}")
  endif()
endforeach()

# dh_strip on a shared object (the Python module): --strip-unneeded keeps the symbols that
# loading it needs.
file(GLOB_RECURSE modules "${root}/*.so")
foreach(module ${modules})
  execute_process(
    COMMAND "${CPACK_BRIMSOL_STRIP}" --remove-section=.comment --remove-section=.note
      --strip-unneeded "${module}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${module}")
  endif()
endforeach()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "" AND CPACK_BRIMSOL_GIT)
  execute_process(
    COMMAND "${CPACK_BRIMSOL_GIT}" -C "${CPACK_BRIMSOL_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(STATUS "Neither SOURCE_DATE_EPOCH nor a git commit: the packed files keep their times")
  return()
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
execute_process(COMMAND touch --no-dereference --date=@${epoch} ${entries} "${root}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Cannot set the times of the staged files")
endif()
