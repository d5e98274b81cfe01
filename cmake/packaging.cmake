# Installation and packages. linecue reads initsrt.txt from the folder of its
# executable, so every layout puts the settings there, as a file or as a link.
#
# Windows: `cmake --install` and the .zip, one folder that works where it is
# unpacked, with a read-me for drag-and-drop use. Linux: `cmake --install`
# gives Debian's layout, which the source package (debian/) installs as it
# is; the .tar.gz, from CPack, packs the portable layout of the component
# portable (bin/ with initsrt.txt beside the programs, compressed man pages).
set(package_texts ${CMAKE_BINARY_DIR}/package)
# Every directory's mode is set, not taken from the builder's umask; install()
# sets those of the files (0644, programs 0755).
set(dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${dir_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${dir_permissions})

if(WIN32)
  install(TARGETS ${SRTKIT_TOOLS} RUNTIME DESTINATION .)
  # In CR LF, for the editors of older Windows.
  list(JOIN SRTKIT_TOOLS ", " tool_names)
  string(REGEX REPLACE ", ([^,]*)$" " and \\1" tool_names "${tool_names}")
  set(readme_title "${PROJECT_NAME} ${PROJECT_VERSION}: ${tool_names}")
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
  set(man_sources)
  # What every page says alike is written once: the names on the console
  # (@MAN_NAMES@) and the exit status with the output's rule (@MAN_OUTPUT@).
  foreach(part names output)
    string(TOUPPER ${part} upper)
    file(READ man/${part}.man MAN_${upper})
    string(STRIP "${MAN_${upper}}" MAN_${upper})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS man/${part}.man)
  endforeach()
  foreach(tool ${SRTKIT_TOOLS})
    configure_file(man/${tool}.1.in ${package_texts}/${tool}.1 @ONLY)
    list(APPEND man_sources ${package_texts}/${tool}.1)
    list(APPEND man_pages ${package_texts}/${tool}.1.gz)
  endforeach()

  add_custom_command(
    OUTPUT ${man_pages}
    COMMAND ${GZIP} -9nkf ${man_sources}
    DEPENDS ${man_sources}
    WORKING_DIRECTORY ${package_texts}
    COMMENT "Compressing the man pages")
  add_custom_target(package_texts ALL DEPENDS ${man_pages})

  # Debian's layout, the one `cmake --install` gives (GNUInstallDirs; with the
  # prefix /usr the settings go to /etc): the settings are a conffile, which
  # dpkg keeps when edited. linecue looks in the folder of its resolved
  # executable, so the programs live in lib/srtkit, where initsrt.txt is a link
  # to the settings, and bin/ holds links to the programs.
  set(libexec lib/${PROJECT_NAME})
  set(settings_dir ${CMAKE_INSTALL_FULL_SYSCONFDIR}/${PROJECT_NAME})
  set(links ${package_texts}/links)
  file(MAKE_DIRECTORY ${links}/bin ${links}/lib)
  file(CREATE_LINK ${settings_dir}/initsrt.txt ${links}/lib/initsrt.txt SYMBOLIC)
  set(desktop_entries)
  foreach(tool ${SRTKIT_TOOLS})
    file(CREATE_LINK ../${libexec}/${tool} ${links}/bin/${tool} SYMBOLIC)
    install(FILES ${links}/bin/${tool} DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND desktop_entries packaging/${tool}.desktop)
  endforeach()
  install(TARGETS ${SRTKIT_TOOLS} RUNTIME DESTINATION ${libexec})
  install(FILES ${links}/lib/initsrt.txt DESTINATION ${libexec})
  install(FILES examples/initsrt.txt DESTINATION ${settings_dir})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # "Open With" in the file managers and launchers take a file to a tool in a
  # terminal, as a drop onto the .exe does on Windows. The entries list no
  # types: GLib makes the first entry listed for a type its default, so any
  # MimeType line could take a double-click on a text file from the editor.
  install(FILES ${desktop_entries} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/srtkit.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The .tar.gz's portable layout: bin/ with initsrt.txt beside the programs.
  install(TARGETS ${SRTKIT_TOOLS} RUNTIME DESTINATION bin COMPONENT portable
          EXCLUDE_FROM_ALL)
  install(FILES examples/initsrt.txt DESTINATION bin COMPONENT portable EXCLUDE_FROM_ALL)
  install(FILES ${man_pages} DESTINATION share/man/man1 COMPONENT portable EXCLUDE_FROM_ALL)
  install(FILES LICENSE DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR morrowick)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  # The .deb is the source package's (debian/), built by dpkg-buildpackage.
  set(CPACK_GENERATOR TGZ)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
include(CPack)
