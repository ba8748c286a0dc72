/*
 * layout.h - the game's screen layout as constants: one enum entry per line
 * of layout.def (SCREEN_W, CELL_COL1_LEFT, BUTTON_X...). The game and
 * make-game-data include this; the scripts read layout.def itself.
 */
#ifndef PIMORAKU_LAYOUT_H
#define PIMORAKU_LAYOUT_H

enum {
#define LAYOUT(name, value) name = (value),
#include "layout.def"
#undef LAYOUT
};

#endif
