/*
 * folder.h - the working folder, read and set in 256-byte texts.
 */
#ifndef ZEMLO_FILE_FOLDER_H
#define ZEMLO_FILE_FOLDER_H

int GetWorkingFolder(char *buf256);
int SetWorkingFolder(const char *path);
/* Start step of the file layer: remembers the working folder in StartFolder. */
int StartFileLayer(void);
/* End step: returns to StartFolder. */
int EndFileLayer(void);

#endif
