# 64-bit ARM (Debian arm64): phones, handheld consoles, Raspberry Pi 3 and later.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TUMBLE_CROSS_TRIPLET aarch64-linux-gnu)
set(TUMBLE_CROSS_DEB_ARCH arm64)
set(TUMBLE_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
