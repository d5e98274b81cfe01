# Installation and packages. linecue reads initsrt.txt from the folder of its
# executable, so every layout puts the settings there, as a file or as a link.
#
# Windows: the .zip, one folder that works where it is unpacked, with a read-me
# for drag-and-drop use. Linux: `cmake --install` and the .tar.gz have the
# portable layout (bin/ with initsrt.txt beside the programs, compressed man
# pages); the .deb has Debian's (below). All three come from CPack: install
# components tell which files go where, cmake/package_options.cmake which
# components each generator packs.
set(package_texts ${CMAKE_BINARY_DIR}/package)
# Every directory's mode is set, not taken from the builder's umask; install()
# sets those of the files (0644, programs 0755).
set(dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${dir_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${dir_permissions})

if(WIN32)
  install(TARGETS linecue cueflat cuenodeco RUNTIME DESTINATION .)
  # In CR LF, for the editors of older Windows.
  set(readme_title "${PROJECT_NAME} ${PROJECT_VERSION}: linecue, cueflat and cuenodeco")
  string(LENGTH "${readme_title}" title_length)
  string(REPEAT "=" ${title_length} readme_rule)
  configure_file(examples/initsrt.txt ${package_texts}/initsrt.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/README-Windows.txt ${package_texts}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${package_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/NOTICES-Windows.txt ${package_texts}/NOTICES.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${package_texts}/initsrt.txt ${package_texts}/README.txt
                ${package_texts}/LICENSE.txt ${package_texts}/NOTICES.txt DESTINATION .)
else()
  # Files are compressed with -n, so that no name or time stamp makes two
  # builds of the same sources differ.
  find_program(GZIP gzip REQUIRED)
  set(man_pages)
  # The output's rule, the same in every page, is written once.
  file(READ man/output.man MAN_OUTPUT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS man/output.man)
  string(STRIP "${MAN_OUTPUT}" MAN_OUTPUT)
  foreach(tool linecue cueflat cuenodeco)
    configure_file(man/${tool}.1.in ${package_texts}/${tool}.1 @ONLY)
    list(APPEND man_pages ${package_texts}/${tool}.1.gz)
  endforeach()

  # The Debian changelog of a package made from these sources: its one entry
  # carries the project's version. The date is the build's, or SOURCE_DATE_EPOCH.
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(packaging/changelog.in ${package_texts}/changelog @ONLY)

  add_custom_command(
    OUTPUT ${man_pages} ${package_texts}/changelog.gz
    COMMAND ${GZIP} -9nkf linecue.1 cueflat.1 cuenodeco.1 changelog
    DEPENDS ${package_texts}/linecue.1 ${package_texts}/cueflat.1 ${package_texts}/cuenodeco.1
            ${package_texts}/changelog
    WORKING_DIRECTORY ${package_texts}
    COMMENT "Compressing the man pages and the changelog")
  add_custom_target(package_texts ALL DEPENDS ${man_pages} ${package_texts}/changelog.gz)

  # The portable layout, the one `cmake --install` gives.
  install(TARGETS linecue cueflat cuenodeco RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT portable)
  install(FILES examples/initsrt.txt DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT portable)
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT portable)
  install(FILES LICENSE DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)

  # Debian's layout, from the root: the settings are a conffile in /etc, which
  # dpkg keeps when edited. linecue looks in the folder of its resolved
  # executable, so the programs live in /usr/lib/srtkit, where initsrt.txt is a
  # link to the conffile, and /usr/bin holds links to the programs.
  set(deb_links ${package_texts}/deb)
  set(deb_settings /etc/${PROJECT_NAME}/initsrt.txt)
  set(deb_libexec usr/lib/${PROJECT_NAME})
  file(MAKE_DIRECTORY ${deb_links}/bin ${deb_links}/lib)
  file(CREATE_LINK ${deb_settings} ${deb_links}/lib/initsrt.txt SYMBOLIC)
  foreach(tool linecue cueflat cuenodeco)
    file(CREATE_LINK ../lib/${PROJECT_NAME}/${tool} ${deb_links}/bin/${tool} SYMBOLIC)
    install(FILES ${deb_links}/bin/${tool} DESTINATION usr/bin COMPONENT deb EXCLUDE_FROM_ALL)
  endforeach()
  install(TARGETS linecue cueflat cuenodeco RUNTIME DESTINATION ${deb_libexec}
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${deb_links}/lib/initsrt.txt DESTINATION ${deb_libexec}
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES examples/initsrt.txt DESTINATION etc/${PROJECT_NAME}
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${man_pages} DESTINATION usr/share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
  # "Open With" in the file managers and launchers take a file to a tool in a
  # terminal, as a drop onto the .exe does on Windows. The entries list no
  # types: GLib makes the first entry listed for a type its default, so any
  # MimeType line could take a double-click on a text file from the editor.
  install(FILES packaging/linecue.desktop packaging/cueflat.desktop packaging/cuenodeco.desktop
          DESTINATION usr/share/applications COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES packaging/srtkit.svg DESTINATION usr/share/icons/hicolor/scalable/apps
          COMPONENT deb EXCLUDE_FROM_ALL)

  # The copyright file in Debian's machine-readable format, its licence text
  # taken from LICENSE: the paragraphs after the copyright line, indented, an
  # empty line written as " .".
  file(READ LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])" _ "${license}")
  set(copyright_holder "${CMAKE_MATCH_1}")
  string(REPLACE "\n\n" "\n.\n" expat_text "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " expat_text " ${expat_text}")
  configure_file(packaging/copyright.in ${package_texts}/copyright @ONLY)
  install(FILES ${package_texts}/copyright ${package_texts}/changelog.gz
          DESTINATION usr/share/doc/${PROJECT_NAME} COMPONENT deb EXCLUDE_FROM_ALL)
  file(WRITE ${package_texts}/conffiles "${deb_settings}\n")
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR morrowick)
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${MAKER_URL}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_options.cmake)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${package_texts}/conffiles)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_installed_size.cmake)
  # The lines after the summary, each within 80 columns.
  file(READ packaging/description.txt description)
  string(STRIP "${description}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
endif()
include(CPack)
