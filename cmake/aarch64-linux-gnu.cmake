# Cross-build for arm64 (the CPU of current phones) with Debian's cross compiler against the
# arm64 multiarch packages; the programs run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: arm64 libraries sit in /usr/lib/aarch64-linux-gnu, shared headers in /usr/include.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Packages found by pkg-config (libcurl) and by their CMake files (pugixml) must be the arm64
# ones, never this machine's own x86-64 copies beside them.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_IGNORE_PREFIX_PATH /usr/lib/x86_64-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake /usr/lib/x86_64-linux-gnu/cmake/pugixml
    /usr/include/x86_64-linux-gnu)
set(pugixml_DIR /usr/lib/aarch64-linux-gnu/cmake/pugixml CACHE PATH "arm64 pugixml")
# Test discovery and the tests that start the executable run arm64 programs through this. The
# programs run against the arm64 multiarch C library (libc6:arm64, which libcurl and GoogleTest
# bring), loader and library from one package. No -L /usr/aarch64-linux-gnu: that pairs the
# cross toolchain's older loader with the multiarch libc, and a program that starts a thread
# then spins forever before main.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
