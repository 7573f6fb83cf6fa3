# 32-bit ARM with hardware floating point (Debian armhf: ARMv7, VFPv3-D16): older
# boards and handhelds.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TUMBLE_CROSS_TRIPLET arm-linux-gnueabihf)
set(TUMBLE_CROSS_DEB_ARCH armhf)
set(TUMBLE_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
