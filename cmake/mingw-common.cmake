# Shared part of the Windows cross toolchains; ZEMLO_HOST names the triplet.
# The posix thread model is required: GCC 12's win32 model has no std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ZEMLO_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEMLO_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEMLO_HOST}-windres)
get_filename_component(_zemlo_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(ZEMLO_CODEC_PREFIX "${_zemlo_root}/build/codecs/${ZEMLO_HOST}" CACHE PATH "codec libraries")
set(CMAKE_FIND_ROOT_PATH /usr/${ZEMLO_HOST} ${ZEMLO_CODEC_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# CTest runs the test programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${_zemlo_root}/scripts/lib/wine-run")
