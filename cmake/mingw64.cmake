# 64-bit Windows: the same program for Wine on machines that cannot execute
# 32-bit code.
set(ZEMLO_HOST x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
