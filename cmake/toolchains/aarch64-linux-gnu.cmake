# Cross-compiles for 64-bit Arm Linux with Debian's aarch64-linux-gnu toolchain (g++-aarch64-linux-gnu) against the
# :arm64 development packages of the multiarch tree (/usr/lib/aarch64-linux-gnu). Test executables run under
# qemu-user through CTest (CMAKE_CROSSCOMPILING_EMULATOR), so `ctest` works in the build tree as on a native build.
# `bash .ci/deps aarch64` installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(SYMBRA_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${SYMBRA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SYMBRA_CROSS_TRIPLE}-g++)
# find_library and find_package look in /usr/lib/aarch64-linux-gnu (Debian multiarch) and never in the host's
# /usr/lib/x86_64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE ${SYMBRA_CROSS_TRIPLE})

# The target's C library and loader from the cross toolchain (libc6-arm64-cross); the :arm64 packages' libraries
# (libpng, libjpeg) are found by that loader in /usr/lib/aarch64-linux-gnu.
set(SYMBRA_CROSS_SYSROOT /usr/${SYMBRA_CROSS_TRIPLE} CACHE PATH "Run-time root of the target (qemu -L)")
find_program(SYMBRA_QEMU_AARCH64 qemu-aarch64)
if(SYMBRA_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SYMBRA_QEMU_AARCH64};-L;${SYMBRA_CROSS_SYSROOT}")
endif()
