# The Debian package: `cpack -G DEB` in the build directory (or `cmake --build BUILD
# --target package`) writes tumble_VERSION_ARCH.deb. Its dependencies come from the
# shared libraries the programs link (dpkg-shlibdeps), so they follow the machine's
# libbox2d, libgif, libsdl2 and libpng packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumble)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-dimensional rigid-body physics sandbox")
# A placeholder address until the project has one: the reserved .invalid domain
# never delivers (data/changelog names the same).
set(CPACK_PACKAGE_CONTACT "Tumble developers <tumble@tumble-sandbox.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A game: its programs go to /usr/games (TUMBLE_PROGRAM_DIR), as Debian's rule for
# the section has it.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build (cmake/toolchains) packages for its target, whose :ARCH libraries
# dpkg-shlibdeps then reads the dependencies from.
if(TUMBLE_CROSS_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TUMBLE_CROSS_DEB_ARCH})
endif()
# The long description: one paragraph a block, wrapped and indented by CPack.
set(CPACK_PACKAGE_DESCRIPTION [[Draw boxes and circles with the mouse or a finger, static or dynamic, pin them
together or to the background and link them with rods, move, turn, clone and
delete them, set gravity, play and pause the world, save scenes and load them
again through pages of miniatures. Four example scenes come with it.

Scene files open from the file manager, which shows each one's picture
through tumble-thumbnailer. tumble-replay runs the sandbox without a window,
driven by a script.]])

include(CPack)
