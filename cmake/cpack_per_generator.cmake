# Read by cpack once per generator.

# The tarball is a relocatable folder named after the version, holding bin/
# and share/ at its top; the .deb installs under /usr.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_SET_DESTDIR OFF)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}")
  set(CPACK_INSTALL_SCRIPTS "${CPACK_VELMORA_CMAKE_DIR}/tarball_licence.cmake")
endif()

# Files stripped before the DEB generator sees them leave it no debug
# information to put into the dbgsym package; it strips them itself.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_DEBUGINFO_PACKAGE)
  set(CPACK_STRIP_FILES OFF)
endif()
