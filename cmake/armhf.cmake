# Debian armhf (32-bit ARM, hard float): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/armhf.cmake
set(VORN_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
