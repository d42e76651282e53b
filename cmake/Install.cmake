# What `make install` puts on a machine and what the Debian package holds:
# the programs (each folder installs its own, see Brindle.cmake), one manual
# page per program in section 1 and the overview in section 7, both
# compressed as Debian compresses them (gzip -9n: no name or time stamp, so
# the same page always gives the same bytes), and the documentation in
# share/doc/brindle.
#
# `make install` keeps a record of what it installed (see the Makefile): the
# files from CMake's install_manifest.txt and, written by the first install
# step (cmake/InstallRecord.cmake), the directories that did not exist yet.
# `make uninstall` removes exactly those files and directories and leaves
# alone the directories that were there before.

set(BRINDLE_DOC_DIR share/doc/brindle)
set(BRINDLE_MAN_DIR share/man)

file(GLOB brindle_man_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/man/*.1 ${CMAKE_SOURCE_DIR}/man/*.7)

install(CODE "set(brindle_install_dirs bin ${BRINDLE_MAN_DIR}/man1 ${BRINDLE_MAN_DIR}/man7 ${BRINDLE_DOC_DIR})")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallRecord.cmake)

set(brindle_man_pages "")
foreach(source ${brindle_man_sources})
  get_filename_component(page ${source} NAME)
  string(REGEX REPLACE ".*\\." "" section ${page})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND gzip -9n -c ${source} > ${compressed}
                     DEPENDS ${source}
                     COMMENT "Compressing manual page ${page}")
  list(APPEND brindle_man_pages ${compressed})
  install(FILES ${compressed} DESTINATION ${BRINDLE_MAN_DIR}/man${section})
endforeach()

# The change log, compressed as the manual pages are; its first line gives the
# package's version.
set(brindle_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${brindle_changelog}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
                   COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/debian/changelog > ${brindle_changelog}
                   DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog
                   COMMENT "Compressing the change log")
add_custom_target(compressed_documents ALL DEPENDS ${brindle_man_pages} ${brindle_changelog})

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/host.md
              ${CMAKE_SOURCE_DIR}/debian/copyright ${brindle_changelog}
        DESTINATION ${BRINDLE_DOC_DIR})

# The manual pages pass mandoc's checks without a warning and describe every
# option of their programs' help screens; every program installed has its
# page, and an install followed by the uninstall leaves what was there before.
# (The Linux build's: the Windows build installs no pages.)
if(NOT WIN32)
  add_test(NAME manual_pages
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-manual-pages ${CMAKE_SOURCE_DIR}/man ${BRINDLE_BIN_DIR})
  add_test(NAME install_uninstall
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-install ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_uninstall PROPERTIES RUN_SERIAL ON)
endif()

# `make package`: a Debian package of the same files under /usr. Its
# dependencies are computed by dpkg-shlibdeps from the programs themselves:
# the C library alone; the C++ runtime, libvterm and libdeflate (SWAF's
# checksums) are linked in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindle)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog brindle_changelog_top LIMIT_COUNT 1)
string(REGEX REPLACE "^[^(]*\\(([^)]*)\\).*" "\\1" CPACK_PACKAGE_VERSION "${brindle_changelog_top}")
set(CPACK_PACKAGE_VENDOR "The Brindle Tool Suite authors")
# The MIT licence; the package states it in debian/copyright, as Debian asks.
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "The Brindle Tool Suite authors <brindle@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "DOS-style file utilities: delete, list, view ANSI, span media, print Protext")
set(CPACK_PACKAGE_DESCRIPTION
"Nine small command-line programs designed for DOS, on one shared framework:
klir (extended delete), vult (extended directory listing), glimmera (viewer
for ANSI screen files), swaf (spreads a large file over removable media),
typon (prints Protext documents), cmos (shows the CMOS RAM of a PC/AT),
kantrel and loftrim (convert between DOS EXE and COM programs) and togglary
(sets the keyboard's lock states). They share one option syntax, enhanced
wildcards and attribute filters; see brindle(7). Released under the MIT
licence.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# TOGGLARY loads the X library at run time, and only in an X session, so the
# library is no dependency of the package.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS libx11-6)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
