/*
 * screens.h - the game's screens: title, match with its endings, credits,
 * and the two input waits. Each returns -1 when the game is to end.
 */
#ifndef PIMORAKU_SCREENS_H
#define PIMORAKU_SCREENS_H

/* Handles the game holds for the whole run (-1 when a load failed). */
struct GameStateRecord {
  int CreditsMusic, MatchMusic, TitleMusic, Chime;
  int TitleImage, Start1, Start2, End1, End2;
  int Back, Table, Botan, Waku, Maru, Batu;
  unsigned int White;
};
extern GameStateRecord Game;

/* Opens an ".lzs" music file and loads it; -1 when it is missing (with a
 * line on standard output) or damaged. */
int LoadLzsMusicFile(const char *path);

int RunTitleScreen(void);
int PlayMatch(void);
int RollCredits(void);
int WaitPlayerCell(void);
int WaitClick(void);
int DrawBoard(void);

#endif
