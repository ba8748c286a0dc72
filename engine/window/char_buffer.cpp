/*
 * char_buffer.cpp - the character-code ring filled by the window procedure.
 *
 * Typed characters and a few editing keys are stored as single bytes in a
 * ring of CHAR_BUFFER_SIZE bytes; one slot always stays free so that a full
 * ring can be told from an empty one, so at most 1024 codes are pending and
 * what is typed while the ring is full is dropped (the oldest codes stay).
 * GetTypedChar reads the ring one byte at a time; code 0 is never stored,
 * so 0 can mean "empty".
 */
#include <string.h>

#include "window.h"

CharBufferRecord CharBuffer;

/* ---- key tables --------------------------------------------------------- */
struct KeyMapEntry {
  int virtualKey, code;
};
enum { KEY_MAP_SIZE = 5 };
static const KeyMapEntry kKeyMap[KEY_MAP_SIZE] = {
    {46, 16}, /* Delete */
    {37, 29}, /* Left */
    {39, 28}, /* Right */
    {38, 30}, /* Up */
    {40, 31}, /* Down */
};

int Win_MapKeyDown(int virtualKey) {
  for (int i = 0; i < KEY_MAP_SIZE; i++)
    if (kKeyMap[i].virtualKey == virtualKey) return kKeyMap[i].code;
  return -1;
}

int Win_MapCharCode(int code) {
  if (code == 10) return 13; /* a line feed is stored as a return */
  if (code >= 32) return code;
  switch (code) {
    case 8:
    case 9:
    case 13:
    case 16:
    case 27:
      return code;
    default:
      return -1;
  }
}

/* ---- ring --------------------------------------------------------------- */
void ClearInputCharBuffer(void) { memset(&CharBuffer, 0, sizeof(CharBuffer)); }

int IsInputCharBufferFull(void) {
  int w = CharBuffer.WriteIndex, r = CharBuffer.ReadIndex;
  return w + 1 == r || (r == 0 && w == CHAR_BUFFER_SIZE - 1);
}

int StoreInputChar(int code) {
  if (IsInputCharBufferFull()) return -1;
  CharBuffer.Data[CharBuffer.WriteIndex] = (unsigned char)code;
  CharBuffer.WriteIndex = (CharBuffer.WriteIndex + 1) % CHAR_BUFFER_SIZE;
  return 0;
}

int Win_ReadInputChar(void) {
  if (CharBuffer.ReadIndex == CharBuffer.WriteIndex) return 0;
  int code = CharBuffer.Data[CharBuffer.ReadIndex];
  CharBuffer.ReadIndex = (CharBuffer.ReadIndex + 1) % CHAR_BUFFER_SIZE;
  return code;
}
