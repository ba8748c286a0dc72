/*
 * picture_script.h - one test picture drawn through the public drawing
 * calls, shared by the headless reference program and the program that
 * shows it in a real window, so both compose the same frame.
 */
#ifndef ZEMLO_TESTS_PICTURE_SCRIPT_H
#define ZEMLO_TESTS_PICTURE_SCRIPT_H

/* Writes the picture's image files into folder (which must exist). */
int WritePictureFiles(const char *folder);
/* With the engine started: loads the files from folder and draws the
 * picture into the back screen. 0, or -1 when a file did not load. */
int DrawTestPicture(const char *folder);
/* Writes the back screen (the MEMIMG in software mode, the back surface in
 * hardware mode) as a binary PPM, each channel widened from the
 * screen's bits by shifting (the low bits 0). */
int WriteBackScreenPpm(const char *path);

#endif
