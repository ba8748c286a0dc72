#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#if defined(__SANITIZE_ADDRESS__)
/* Every native test program checks for leaks at its exit and stops at the
 * first report, whatever the caller's ASAN_OPTIONS leave out (options given
 * there still win). */
extern "C" const char *__asan_default_options(void) { return "detect_leaks=1:halt_on_error=1"; }
#endif
