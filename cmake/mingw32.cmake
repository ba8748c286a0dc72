# The product's target: 32-bit Windows.
set(ZEMLO_HOST i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Floating point in SSE2 registers, as the 64-bit build computes it: the
# x87 stack's wider intermediates would place stretched, turned and text
# pixels differently from the build the tests run where no 32-bit code
# executes. The system calls 32-bit code with a 4-byte aligned stack, so
# functions that spill vector registers realign it, and the assembler
# turns aligned vector moves into unaligned ones.
set(_zemlo_sse2 "-msse2 -mfpmath=sse -mstackrealign -Wa,-muse-unaligned-vector-move")
set(CMAKE_C_FLAGS_INIT "${_zemlo_sse2}")
set(CMAKE_CXX_FLAGS_INIT "${_zemlo_sse2}")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
