/*
 * The game's own title and match screens with the engine running under
 * Wine, in the folder that holds the game's DATA/ (ZEMLO_GAME_FOLDER). The
 * end of message processing is requested first, as when the window is
 * closed, so each screen loads what it needs and returns at its first
 * message check: a round is the title's loading and the match's. Rounds
 * after the first must keep the same graphs and hold no more tracked blocks.
 */
#include <doctest/doctest.h>

#include "core/apilock.h"
#include "core/engine.h"
#include "core/memory.h"
#include "core/sys.h"
#include "engine_fixture.h"
#include "layout.h"
#include "screens.h"
#include "zemlo.h"

namespace {

enum { GAME_IMAGES = 11, ROUNDS = 4 };

/* The engine started as the game starts it, in the game's folder. */
EngineOptions AsTheGame(void) {
  EngineOptions o;
  o.Folder = "Z:" ZEMLO_GAME_FOLDER;
  o.Log = 0;
  o.Title = "ZemloGameScreens";
  o.Width = SCREEN_W, o.Height = SCREEN_H;
  o.BackScreen = 1;
  return o;
}

void Round(void) {
  CHECK(RunTitleScreen() == 0);
  CHECK(PlayMatch() == -1);
}

}  // namespace

TEST_CASE("title and match load their images once: later rounds add no graph and no block") {
  EngineFixture engine(AsTheGame());
  int *const images[GAME_IMAGES] = {&Game.TitleImage, &Game.Start1, &Game.Start2, &Game.End1,
                                    &Game.End2,       &Game.Back,   &Game.Table,  &Game.Botan,
                                    &Game.Waku,       &Game.Maru,   &Game.Batu};
  Game.CreditsMusic = Game.MatchMusic = Game.TitleMusic = Game.Chime = -1;
  QuitRequested = 1;

  Round();
  int first[GAME_IMAGES];
  for (int i = 0; i < GAME_IMAGES; i++) {
    CAPTURE(i);
    first[i] = *images[i];
    int w = 0, h = 0;
    CHECK(GetGraphSize(first[i], &w, &h) == 0);
    CHECK(w > 0);
  }
  const int32_t blocks = TrackedMemory.blockCount, bytes = TrackedMemory.totalSize;

  for (int round = 2; round <= ROUNDS; round++) {
    CAPTURE(round);
    Round();
    for (int i = 0; i < GAME_IMAGES; i++) {
      CAPTURE(i);
      CHECK(*images[i] == first[i]);
    }
    CHECK(TrackedMemory.blockCount == blocks);
    CHECK(TrackedMemory.totalSize == bytes);
  }
}
