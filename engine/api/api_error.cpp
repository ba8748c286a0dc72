/*
 * api_error.cpp - the engine's version and the reason for the last failure.
 *
 * Api_Leave ends every public call of this folder. A failed call's reason is
 * the last line it wrote to the log (kept per thread by core/error_text,
 * also with the log off); a call refused without a line (a wrong handle, a
 * value out of range, the engine not started) gets a line naming the call,
 * which the log does not carry: refusals of a caller's mistakes are not
 * logged.
 */
#include <stdio.h>

#include "../core/apilock.h"
#include "../core/error_text.h"
#include "api.h"
#include "zemlo.h"

int Api_Leave(int result, const char *call) {
  /* A public function that the engine calls from inside another one fails
   * for that one, which decides what its caller hears. */
  if (result == -1 && ApiLock.depth == 1) {
    char fallback[128];
    snprintf(fallback, sizeof(fallback),
             Api_EngineRunning() ? "%s：引数が正しくないか、いまはできない操作です"
                                 : "%s：ＺＥＭＬＯが初期化されていません",
             call);
    Err_RecordFailure(fallback);
  }
  LeaveApiLock();
  return result;
}

int GetLastErrorText(char *buffer, int size) {
  if (size < 0 || (!buffer && size > 0)) return -1;
  EnterApiLock();
  const int r = Err_CopyText(buffer, size);
  LeaveApiLock(); /* reading the text never changes it */
  return r;
}

int GetEngineVersion(void) {
  EnterApiLock();
  LeaveApiLock();
  return ZEMLO_VERSION;
}
