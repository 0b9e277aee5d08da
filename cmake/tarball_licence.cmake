# Run by cpack for the tarball only: a folder unpacked anywhere cannot point
# at Debian's /usr/share/common-licenses, so it carries the licence's text.
file(INSTALL "${CPACK_VELMORA_LICENSE}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/velmora")
