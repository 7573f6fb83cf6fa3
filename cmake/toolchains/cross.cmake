# Cross-compiling for a Debian architecture with its multiarch packages: the
# toolchain files for each architecture set TUMBLE_CROSS_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR and include this file.
#
# Compilers are Debian's cross compilers (crossbuild-essential-ARCH); headers and
# libraries are the :ARCH packages under /usr/include and /usr/lib/TRIPLET, so the
# sysroot is the build machine itself and find_package looks only in the target's
# multiarch directories. Programs built here run on the build machine under
# qemu-user: build-time generators, test discovery and the tests themselves.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${TUMBLE_CROSS_TRIPLET})

set(CMAKE_C_COMPILER ${TUMBLE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TUMBLE_CROSS_TRIPLET}-g++)

# CMAKE_LIBRARY_ARCHITECTURE makes find_package look in /usr/lib/TRIPLET only;
# pkg-config must do the same.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TUMBLE_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# The target's dynamic loader and libraries are the multiarch ones under /, so the
# emulator needs no separate root.
set(CMAKE_CROSSCOMPILING_EMULATOR ${TUMBLE_CROSS_QEMU};-L;/)
