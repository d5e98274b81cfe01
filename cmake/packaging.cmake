# Installation and packages. linecue reads initsrt.txt from its own folder, so
# the sample settings file goes beside the executables. Linux gets a man page
# per tool, and CPack makes a .tar.gz and a .deb; Windows gets a .zip that is
# one folder to unpack anywhere, with a read-me for drag-and-drop use.
if(WIN32)
  set(cuetools_bin_dir .)
else()
  set(cuetools_bin_dir ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS linecue cueflat cuenodeco RUNTIME DESTINATION ${cuetools_bin_dir})

if(WIN32)
  # In CR LF, for the editors of older Windows.
  set(texts ${CMAKE_BINARY_DIR}/package)
  configure_file(examples/initsrt.txt ${texts}/initsrt.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/README-Windows.txt ${texts}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${texts}/initsrt.txt ${texts}/README.txt DESTINATION .)
else()
  install(FILES examples/initsrt.txt DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/linecue.1 man/cueflat.1 man/cuenodeco.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME cuetools)
set(CPACK_PACKAGE_VENDOR morrowick)
set(CPACK_PACKAGE_CONTACT "morrowick <${MAKER_URL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "linecue makes a SubRip file out of a text file, cueflat makes text out of a SubRip file, and cuenodeco copies a SubRip file without its markup.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${MAKER_URL}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
