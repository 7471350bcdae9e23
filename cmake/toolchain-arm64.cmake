# Cross-compiling for Linux ARM64 with Debian's aarch64 GCC. Libraries come from
# TARVINOX_CROSS_PREFIX (environment), where scripts/cross installs SDL2, libopenmpt and
# GoogleTest built for ARM64; programs run under qemu with Debian's aarch64 C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu $ENV{TARVINOX_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/aarch64-linux-gnu)
# GCC fuses a*b+c into one rounding on ARM64 unless told not to; x86-64 rounds twice. The
# demo's pixels and its music depend on those roundings. The project's own code is compiled
# with the fusing off in every build (src/common/CMakeLists.txt); these flags carry it into
# the libraries built with this toolchain too (libopenmpt renders the music).
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
set(CMAKE_CXX_FLAGS_INIT -ffp-contract=off)
