/*
 * music.h - the game's compressed music files, loaded as engine sounds.
 */
#ifndef PIMORAKU_MUSIC_H
#define PIMORAKU_MUSIC_H

#include <stdio.h>

/* Reads a whole ".lzs" file from an open "rb" stream, closes it, expands it
 * and hands the sound file image to the engine. A sound handle, or -1. */
int LoadCompressedMusic(FILE *file);

#endif
