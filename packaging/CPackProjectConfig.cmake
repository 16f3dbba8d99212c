# Read by cpack before each generator. The Debian packages of the components (brimsol and
# python3-brimsol) each begin their own description with their own synopsis, so the
# project's summary is not put in front of them.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEB_COMPONENT_INSTALL)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
endif()
