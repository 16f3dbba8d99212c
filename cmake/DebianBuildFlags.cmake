# The hardening part of Debian's build flags: what dpkg-buildflags gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all (as a Debian package build asks for it), or the same
# flags as Debian 12 gives them where dpkg-buildflags is not installed. Optimisation (-O) and
# debug information (-g) are left to CMAKE_BUILD_TYPE.
#
# File names in the debug information and in __FILE__ are mapped to "." for the source tree
# and to "build" for the build tree (-ffile-prefix-map), so that two builds of one commit in
# different folders make the same program files.
function(brimsol_debian_build_flags compile_out link_out)
  find_program(BRIMSOL_DPKG_BUILDFLAGS dpkg-buildflags)
  set(compile "")
  set(link "")
  if(BRIMSOL_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${BRIMSOL_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      if(kind STREQUAL "LDFLAGS")
        list(APPEND link ${flags})
      else()
        list(APPEND compile ${flags})
      endif()
    endforeach()
    list(FILTER compile EXCLUDE REGEX "^-O|^-g$|^-ffile-prefix-map=")
    list(REMOVE_DUPLICATES compile)
  else()
    set(compile -Wdate-time -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
                -Werror=format-security)
    set(link -Wl,-z,relro -Wl,-z,now)
  endif()
  list(APPEND compile "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
  message(STATUS "Hardening: ${compile} ${link}")
  set(${compile_out} ${compile} PARENT_SCOPE)
  set(${link_out} ${link} PARENT_SCOPE)
endfunction()
