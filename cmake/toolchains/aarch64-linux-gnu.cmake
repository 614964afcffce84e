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

# The tests run under qemu-user with the target's loader and libraries from the :arm64 packages (Debian multiarch:
# /lib/ld-linux-aarch64.so.1, /usr/lib/aarch64-linux-gnu), found at their usual paths without a prefix. (With the
# cross toolchain's own C library as prefix, qemu-aarch64 7.2 hangs in the first pthread_create.)
find_program(SYMBRA_QEMU_AARCH64 qemu-aarch64)
if(SYMBRA_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SYMBRA_QEMU_AARCH64}")
endif()
