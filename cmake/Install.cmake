# What `cmake --install` adds beside the programs (whose own rules sit with their
# targets): the desktop entry, the AppStream metadata, the scene file type and its
# thumbnailer, the icons, the man pages, the README, the copyright file and the example
# scenes. Everything lands under share/ beside bin/, where tumble looks for the
# examples when it makes a new user's scene directory.

include(${CMAKE_SOURCE_DIR}/cmake/Icons.cmake)
tumble_icons(icons 48 64 128)
foreach(size 48 64 128)
  install(FILES ${CMAKE_BINARY_DIR}/data/tumble-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME tumble.png)
endforeach()

# Man pages are installed compressed, as Debian keeps them.
set(man_pages man/tumble.6 man/tumble-replay.1 man/tumble-thumbnailer.1)
set(man_gz)
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(gz ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/${page} ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/${page}
    VERBATIM)
  list(APPEND man_gz ${gz})
  install(FILES ${gz} DESTINATION share/man/man${section})
endforeach()

add_custom_target(install-data ALL DEPENDS ${icons} ${man_gz})

install(FILES ${CMAKE_SOURCE_DIR}/data/tumble.desktop DESTINATION share/applications)
# What software centres show of the program (AppStream).
install(FILES ${CMAKE_SOURCE_DIR}/data/org.tumble_sandbox.Tumble.metainfo.xml DESTINATION share/metainfo)
# Scene files for the file manager: their type (by name, and by their first bytes),
# and the program that draws their thumbnails. Debian's shared-mime-info rebuilds its
# database when a package adds to share/mime/packages.
install(FILES ${CMAKE_SOURCE_DIR}/data/tumble.xml DESTINATION share/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/data/tumble.thumbnailer DESTINATION share/thumbnailers)
# The copyright file: the licence and the libraries linked, where Debian looks for it.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION share/doc/tumble)
# The README's pictures, kept at the same relative places.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION share/doc/tumble/docs OPTIONAL
        FILES_MATCHING PATTERN "*.png")
file(GLOB example_shots CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.png ${CMAKE_SOURCE_DIR}/examples/*.gif)
install(FILES ${example_shots} DESTINATION share/doc/tumble/examples)

# The example scenes, and the scripts that built them.
file(GLOB example_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/Scene*.scn
                                          ${CMAKE_SOURCE_DIR}/examples/*.replay)
install(FILES ${example_files} DESTINATION share/tumble/examples)
# The further examples, beside their pictures: opened by name, never copied into a new
# user's scene directory, which starts with the four above.
file(GLOB example_more CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.scn)
list(FILTER example_more EXCLUDE REGEX "/Scene[0-9]+\\.scn$")
install(FILES ${example_more} DESTINATION share/doc/tumble/examples)
