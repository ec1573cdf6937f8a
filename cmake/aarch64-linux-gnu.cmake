# Cross build for 64-bit ARM (aarch64) with Debian's cross compiler; the
# tests run under qemu-user. scripts/cross-test-arm64.sh sets everything up
# and passes TANDOREL_ARM64_SYSROOT: the arm64 Qt libraries and headers
# unpacked into a folder of their own, and GoogleTest built for arm64 there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The compiler checks run in other CMake processes that see only these.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TANDOREL_ARM64_SYSROOT)

# The C library and libstdc++ come with the cross compiler.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${TANDOREL_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc) are the machine's own.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

# The unpacked libraries, for the linker (the libraries Qt Core needs) and
# for the tests, which run under the emulator.
set(_tandorel_arm64_libs
  "${TANDOREL_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu:${TANDOREL_ARM64_SYSROOT}/lib/aarch64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${_tandorel_arm64_libs}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,-rpath-link,${_tandorel_arm64_libs}")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E "LD_LIBRARY_PATH=${_tandorel_arm64_libs}")
