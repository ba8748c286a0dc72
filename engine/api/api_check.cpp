/*
 * api_check.cpp - the shared argument checks of the public layer.
 */
#include "../core/engine.h"
#include "api.h"

int Api_EngineRunning(void) { return EngineReadyFlag == 1; }

int Api_CoordsOk(int count, const int *values) {
  for (int i = 0; i < count; i++)
    if (values[i] < -API_COORD_MAX || values[i] > API_COORD_MAX) return 0;
  return 1;
}
