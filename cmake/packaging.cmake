# What an install brings besides the programs and their texts, and the
# packages CPack makes of it: `cpack --config build/default/CPackConfig.cmake`
# writes a .deb, its -dbgsym package and a .tar.gz into
# build/default/packages/, never into the source tree.

set(VELMORA_DESKTOP_ID io.github.velmora.Velmora)
set(VELMORA_DOC_BUILD_DIR "${CMAKE_BINARY_DIR}/doc")

# Man pages and the changelog are installed gzip-compressed, as Debian wants
# them; -n leaves out the name and time, so the same text gives the same
# bytes in every build.
set(velmora_gzipped)
function(velmora_gzip source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${source}" "${output}"
    DEPENDS "${source}"
    VERBATIM)
  set(velmora_gzipped ${velmora_gzipped} "${output}" PARENT_SCOPE)
endfunction()

velmora_gzip("${PROJECT_SOURCE_DIR}/resources/cli/velmora-cli.1"
             "${VELMORA_DOC_BUILD_DIR}/velmora-cli.1.gz")
velmora_gzip("${PROJECT_SOURCE_DIR}/resources/package/changelog"
             "${VELMORA_DOC_BUILD_DIR}/changelog.gz")
if(VELMORA_GUI)
  velmora_gzip("${PROJECT_SOURCE_DIR}/resources/man/velmora.1"
               "${VELMORA_DOC_BUILD_DIR}/velmora.1.gz")
endif()
add_custom_target(velmora_compressed_docs ALL DEPENDS ${velmora_gzipped})

install(FILES "${VELMORA_DOC_BUILD_DIR}/velmora-cli.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/resources/cli/velmora-cli.bash"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME velmora-cli)
install(FILES "${PROJECT_SOURCE_DIR}/resources/package/copyright"
              "${VELMORA_DOC_BUILD_DIR}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/velmora")

if(VELMORA_GUI)
  install(FILES "${VELMORA_DOC_BUILD_DIR}/velmora.1.gz"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/${VELMORA_DESKTOP_ID}.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/${VELMORA_DESKTOP_ID}.metainfo.xml"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  foreach(size 16 32 48 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/icons/velmora-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME velmora.png)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remove the sound from video files without re-encoding")
set(CPACK_PACKAGE_DESCRIPTION
  "Velmora copies video files into new files of the same container with the
video packets unchanged and the audio left out. Nothing is decoded or
re-encoded, so the copy is lossless and runs at the speed of the disk.
Existing files are never overwritten, and a copy is only reported as done
when all its video was copied.

The package holds two programs over one engine: velmora, a window with a
list of videos to check and process, and velmora-cli, a command-line front
end for scripts and batches (parallel jobs, skipping finished outputs,
JSON reports).")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@users.noreply.github.com>")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR "DEB;TGZ")
# Packages and CPack's staging folders go into the build tree.
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
# Packaged programs are stripped. A build with debug information
# (RelWithDebInfo, Debug) also gives velmora-dbgsym (a .ddeb) with the
# symbols under the programs' build IDs; the DEB generator then strips the
# programs itself (see cpack_per_generator.cmake).
set(CPACK_STRIP_FILES ON)
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages are read off the programs. The CJK font (91 MB)
# only draws the Chinese texts of the window and Qt's translations only
# serve its own dialogs: both are recommended, not required.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(VELMORA_GUI)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
endif()
# The tarball is relocatable: it unpacks to velmora-VERSION/bin and share.
set(CPACK_VELMORA_CMAKE_DIR "${PROJECT_SOURCE_DIR}/cmake")
set(CPACK_VELMORA_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack_per_generator.cmake")
include(CPack)
