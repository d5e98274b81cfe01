# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS). CPack's
# Installed-Size adds up what stat says of every entry: a program counts again
# through its link in /usr/bin, and a directory counts 4 KiB. Here each .deb
# gets dpkg's own reckoning instead, as dpkg-gencontrol gives it: each file and
# symbolic link in KiB rounded up, 1 KiB for a directory; dpkg-deb rebuilds it.
find_program(DPKG_DEB dpkg-deb)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  if(NOT DPKG_DEB)
    message(WARNING "No dpkg-deb: ${package} keeps CPack's Installed-Size")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  set(kib 1)  # the root directory
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    elseif(IS_SYMLINK ${tree}/${entry})
      file(READ_SYMLINK ${tree}/${entry} target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY ${tree}/${entry})
      set(bytes 1)
    else()
      file(SIZE ${tree}/${entry} bytes)
    endif()
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
  endforeach()

  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
         "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  # dpkg-deb made these two under the builder's umask; the package states its own modes.
  file(CHMOD ${tree} ${tree}/DEBIAN DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
