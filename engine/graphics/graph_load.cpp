/*
 * graph_load.cpp - graphs from image files: LoadImageFile, and reloading
 * their pixels from the same files after the display lost its surfaces.
 *
 * A graph remembers the file name and the working folder it was loaded
 * with, and where its top-left pixel lies in that file's picture, so a
 * picture cut into derived graphs is reloaded piece by piece; consecutive
 * graphs of one file share one decode.
 */
#include <string.h>

#include "../core/log.h"
#include "../file/byte_source.h"
#include "../file/folder.h"
#include "../file/input_file.h"
#include "../window/window.h"
#include "font.h"
#include "graph_module.h"

enum {
  RELOAD_FOLDER_MAX = 128, /* longer stored folders are not reloaded */
  RELOAD_NAME_MAX = 64,
};

int32_t LoadImageToGraph(const char *path, int noTexture) {
  WaitWhileInactive();
  if (!path) return WriteLogFormat("グラフィックファイル %s がありません", "");
  GraphImage image, alpha;
  memset(&image, 0, sizeof(image));
  memset(&alpha, 0, sizeof(alpha));
  int loaded = LoadGraphImageWithAlpha(path, &image, &alpha);
  if (loaded >= 0) {
    int32_t handle = BuildGraphFromImage(&image, loaded == 0 ? &alpha : NULL, !noTexture);
    if (handle >= 0) SetGraphSourceName(handle, path);
    ReleaseGraphImage(&image);
    ReleaseGraphImage(&alpha);
    if (handle < 0)
      return WriteLogFormat(
          "右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：%s", path);
    return handle;
  }
  uint32_t file = OpenInputFile(path, 0, 0);
  if (!file) return WriteLogFormat("グラフィックファイル %s がありません", path);
  CloseInputFile(file);
  /* Not an image: this engine plays no movies, so the file is refused. */
  return WriteLogFormat("右記のグラフィックファイルのロードに失敗しました：%s \n", path);
}

/* A whole image file held in memory goes through the same decoders over a
 * memory source. Its graph has no file to come back from: like the graphs
 * made by code, its pixels are kept across a rebuild of the display. */
int32_t Graph_LoadFromMemory(const void *data, int32_t size, int noTexture) {
  WaitWhileInactive();
  if (!data || size <= 0) return WriteLog("メモリ上のグラフィックファイルがありません\n");
  MemorySource *m = OpenMemorySource(data, size);
  if (!m) return WriteLog("メモリ上のグラフィックファイルを読むためのメモリの確保に失敗しました\n");
  ByteSource source = {GetMemoryByteSourceOps(), m};
  GraphImage image;
  const int decoded = DecodeImageSource(&source, &image);
  CloseMemorySource(m);
  if (decoded < 0) return WriteLog("メモリ上のグラフィックファイルのロードに失敗しました\n");
  const int32_t handle = BuildGraphFromImage(&image, NULL, !noTexture);
  ReleaseGraphImage(&image);
  if (handle < 0)
    return WriteLog("メモリ上のグラフィックファイルの格納用グラフィック領域の作成に失敗しました\n");
  return handle;
}

/* ---- reloading ----------------------------------------------------------- */

int SetGraphReloadHandler(GraphReloadHandler handler) {
  GraphModule.ReloadHandler = handler;
  return 0;
}

int FlagGraphsForReload(void) {
  HandleTable *t = &GraphModule.Graphs;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    GraphRecord *g = (GraphRecord *)t->Slots[slot];
    if (g) g->ReloadPending = 1;
  }
  GraphReloadHandler handler =
      GraphModule.ReloadHandler ? GraphModule.ReloadHandler : ReloadGraphsFromFiles;
  handler();
  RebuildFonts();
  /* Graphs made by code had no file to come back from: the game redraws
   * them now. */
  if (GraphModule.RestoreCallback) GraphModule.RestoreCallback();
  return 0;
}

void Graph_SetRestoreCallback(void (*callback)(void)) { GraphModule.RestoreCallback = callback; }

int ReloadGraphsFromFiles(void) {
  WriteLog("グラフィックを復帰します\n");
  char saved[GRAPH_FOLDER_SIZE] = "";
  GetWorkingFolder(saved);
  GraphImage image, alpha;
  memset(&image, 0, sizeof(image));
  memset(&alpha, 0, sizeof(alpha));
  int loaded = -1; /* LoadGraphImageWithAlpha's result for lastName in lastFolder */
  char lastName[GRAPH_NAME_SIZE] = "", lastFolder[GRAPH_FOLDER_SIZE] = "";

  HandleTable *t = &GraphModule.Graphs;
  for (int32_t slot = 0; slot < t->SlotsInUse; slot++) {
    GraphRecord *g = (GraphRecord *)t->Slots[slot];
    if (!g || !g->ReloadPending || !g->FileName[0]) continue;
    if (strlen(g->FileFolder) > RELOAD_FOLDER_MAX || strlen(g->FileName) > RELOAD_NAME_MAX) {
      g->ReloadPending = 0;
      continue;
    }
    if (loaded < 0 || strcmp(lastName, g->FileName) != 0 ||
        strcmp(lastFolder, g->FileFolder) != 0) {
      ReleaseGraphImage(&image);
      ReleaseGraphImage(&alpha);
      memcpy(lastName, g->FileName, sizeof(lastName));
      memcpy(lastFolder, g->FileFolder, sizeof(lastFolder));
      loaded = SetWorkingFolder(g->FileFolder) == 0
                   ? LoadGraphImageWithAlpha(g->FileName, &image, &alpha)
                   : -1;
      if (loaded < 0) {
        g->ReloadPending = 0;
        continue;
      }
    }
    SetGraphImage(&image, loaded == 0 ? &alpha : NULL, g->SourceX, g->SourceY, g->Handle,
                  g->FileName);
    g->ReloadPending = 0;
  }
  ReleaseGraphImage(&image);
  ReleaseGraphImage(&alpha);
  SetWorkingFolder(saved);
  return 0;
}
