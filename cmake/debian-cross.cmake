# Cross build for a Debian multiarch target: the cross compiler of the triplet, the
# target's libraries and headers from its multiarch directories (qtbase5-dev:ARCH),
# the build tools (moc, uic, rcc, cmake itself) from the build machine. Debian's
# target Qt packages already point at the build machine's moc, uic and rcc.
#
# Not used directly: armhf.cmake and arm64.cmake set VORN_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR, then include this file.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${VORN_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VORN_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VORN_TRIPLET})

# The target's files live in the same tree as the build machine's, below
# lib/<triplet> and include/<triplet>; what a search finds there must be the
# target's, and programs it finds must run here.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
