/*
 * fuzz_mp3_frames.cpp - reaches the MPEG audio frame scanner of the sound
 * module: ID3 version 2 and 1 tags, the frame-sync search, frame headers
 * (Mp3_DecodeHeader) and the walk from frame to frame, over a memory source.
 * What the scan reports must lie inside the file.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "file/byte_source.h"
#include "sound/mp3_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  if (size >= 4) {
    Mp3FrameInfo f;
    if (Mp3_DecodeHeader(data, &f) == 0 &&
        (f.frameLength <= 0 || f.samplesPerFrame <= 0 || f.sampleRate <= 0))
      abort(); /* a header that decodes describes a frame */
  }
  MemorySource *m = OpenMemorySource(data, (int32_t)size);
  ByteSource s = {GetMemoryByteSourceOps(), m};
  Mp3Stream stream;
  memset(&stream, 0, sizeof(stream));
  if (Mp3_ScanStream(&s, &stream) == 0) {
    if (stream.audioStart < 0 || stream.audioSize <= 0 ||
        (int64_t)stream.audioStart + stream.audioSize > (int64_t)size || stream.totalSamples <= 0)
      abort(); /* the audio lies in the file and holds a frame */
  }
  CloseMemorySource(m);
  return 0;
}
