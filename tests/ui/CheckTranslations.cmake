# Fails when a user-visible text of the desktop program lacks a translation, as Qt's own tools
# report it: lupdate brings copies of the .ts files up to date with the sources as they are
# now (a text added in the code but not yet in a .ts file is new and unfinished there), and
# lrelease counts the unfinished and untranslated texts of each.
#
# LUPDATE, LRELEASE: the tools; SOURCES_LIST: a file naming one source per line; TS_FILES: the
# .ts files (;-separated); WORK: a scratch folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(copies "")
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name "${ts}" NAME)
  file(COPY_FILE "${ts}" "${WORK}/${name}")
  list(APPEND copies "${WORK}/${name}")
endforeach()
execute_process(COMMAND "${LUPDATE}" -no-obsolete -locations none "@${SOURCES_LIST}" -ts ${copies}
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "lupdate failed:\n${out}")
endif()
set(incomplete FALSE)
foreach(copy IN LISTS copies)
  execute_process(COMMAND "${LRELEASE}" "${copy}" -qm "${copy}.qm"
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message(STATUS "${out}")
  if(failed)
    message(FATAL_ERROR "lrelease failed on ${copy}")
  endif()
  if(NOT out MATCHES "Generated [0-9]+ translation\\(s\\) \\([0-9]+ finished and 0 unfinished\\)")
    set(incomplete TRUE)
  endif()
  if(out MATCHES "Ignored [0-9]+ untranslated source text")
    set(incomplete TRUE)
  endif()
endforeach()
if(incomplete)
  message(FATAL_ERROR "Texts without a translation (see above): run "
    "cmake --build BUILD --target update_translations and translate the unfinished entries "
    "of ui/translations/*.ts (Qt Linguist: linguist FILE.ts)")
endif()
