/*
 * layout_dump.cpp - prints the game's layout table as the compiler reads it,
 * one LAYOUT_NAME=VALUE line per entry, in the table's order: the same form
 * as `game-screen.py layout`, so a test can check that the scripts read the
 * table as the game does.
 */
#include <stdio.h>

int main(void) {
#define LAYOUT(name, value) printf("LAYOUT_%s=%d\n", #name, (int)(value));
#include "layout.def"
#undef LAYOUT
  return 0;
}
