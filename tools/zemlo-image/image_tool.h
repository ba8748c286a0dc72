/*
 * image_tool.h - the work behind the zemlo-image command, callable from
 * tests: describe an image file, or decode it (with its "_a" alpha
 * companion) into an 8-bit RGBA PNG.
 */
#ifndef ZEMLO_TOOLS_IMAGE_TOOL_H
#define ZEMLO_TOOLS_IMAGE_TOOL_H

#include <stdio.h>

/* Both return 0, or -1 after printing one line to `messages`. */
int ImageToolInfo(const char *path, FILE *out, FILE *messages);
int ImageToolConvert(const char *path, const char *outPath, FILE *messages);

#endif
