# Cross build for Linux on another of Debian's architectures, with Debian's
# cross compiler (g++-TRIPLET); every test runs its program under qemu-user,
# which finds the target's libraries in /usr/TRIPLET (QEMU_LD_PREFIX). The architecture is
# Debian's name for it: -DSRTKIT_CROSS_ARCH=s390x.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SRTKIT_CROSS_ARCH)
# Debian's name: the GNU triplet, the processor, qemu's name.
set(cross_i386 i686-linux-gnu i686 i386)
set(cross_armhf arm-linux-gnueabihf armv7l arm)
set(cross_arm64 aarch64-linux-gnu aarch64 aarch64)
set(cross_ppc64el powerpc64le-linux-gnu ppc64le ppc64le)
set(cross_s390x s390x-linux-gnu s390x s390x)
if(NOT DEFINED cross_${SRTKIT_CROSS_ARCH})
  message(FATAL_ERROR "SRTKIT_CROSS_ARCH: one of i386, armhf, arm64, ppc64el, s390x")
endif()
list(GET cross_${SRTKIT_CROSS_ARCH} 0 cross_triplet)
list(GET cross_${SRTKIT_CROSS_ARCH} 1 CMAKE_SYSTEM_PROCESSOR)
list(GET cross_${SRTKIT_CROSS_ARCH} 2 cross_qemu)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QEMU qemu-${cross_qemu} REQUIRED)
# The prefix in qemu's own variable, so that a test can tell it runs under qemu;
# cached, for the scripts that run the built tools (tests/cross.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR env QEMU_LD_PREFIX=/usr/${cross_triplet} ${QEMU}
    CACHE STRING "What runs the target's programs")
