/*
 * audio.cpp - the game's sounds and music, synthesised from note lists with
 * a few additive voices (sums of sine partials under simple envelopes),
 * then written as WAV or encoded to Ogg Vorbis with libvorbisenc.
 *
 * A track is a loop: note tails that run past its end wrap round to its
 * start, so the game's looped playback has no seam. Noise comes from a
 * fixed LCG, so every run renders the same samples.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vorbis/vorbisenc.h>

#include "game_data.h"

enum {
  VORBIS_SERIAL = 0x5A4D4C4F, /* fixed stream serial: same bytes every run */
  VORBIS_CHUNK = 1024,        /* samples handed to the encoder at a time */
  MAX_PARTIALS = 4,
};

static const float kTwoPi = 6.28318530718f;

enum Voice { VOICE_BELL, VOICE_PLUCK, VOICE_PAD, VOICE_BASS, VOICE_HAT, VOICE_KICK };

struct Note {
  float beat, length; /* in beats */
  int midi;
  Voice voice;
  float velocity;
};

/* ---- voices ------------------------------------------------------------- */
struct VoiceShape {
  float ratio[MAX_PARTIALS], amp[MAX_PARTIALS];
  float attack, decay, release; /* seconds; decay 0 = sustained */
};

static const VoiceShape kShapes[] = {
    /* bell */ {{1, 2, 3, 4.2f}, {1, 0.45f, 0.2f, 0.1f}, 0.004f, 0.55f, 0.6f},
    /* pluck */ {{1, 2, 3, 4}, {0.8f, 0.35f, 0.18f, 0.08f}, 0.003f, 0.22f, 0.15f},
    /* pad */ {{1, 1.004f, 2, 3}, {0.45f, 0.45f, 0.2f, 0.06f}, 0.18f, 0, 0.45f},
    /* bass */ {{1, 2, 3, 0}, {1, 0.35f, 0.12f, 0}, 0.008f, 0.6f, 0.08f},
};

static unsigned sNoiseState = 12345;
static float Audio_Noise(void) {
  sNoiseState = sNoiseState * 1103515245u + 12345u;
  return (float)((sNoiseState >> 9) & 0xFFFF) / 32768.0f - 1.0f;
}

static float MidiHz(int midi) { return 440.0f * powf(2.0f, (midi - 69) / 12.0f); }

/* Adds one note into a loop buffer (wrapping past its end). */
static void Audio_Render(std::vector<float> *buf, const Note &n, float secondsPerBeat) {
  const int rate = GAME_SAMPLE_RATE;
  size_t total = buf->size();
  size_t start = (size_t)(n.beat * secondsPerBeat * rate);
  float held = n.length * secondsPerBeat;
  if (n.voice == VOICE_HAT || n.voice == VOICE_KICK) {
    float len = n.voice == VOICE_HAT ? 0.06f : 0.3f;
    float phase = 0, last = 0;
    for (int i = 0; i < (int)(len * rate); i++) {
      float t = (float)i / rate, s;
      if (n.voice == VOICE_HAT) {
        float w = Audio_Noise();
        s = (w - last) * 0.5f * expf(-t / 0.018f); /* differenced noise: bright */
        last = w;
      } else {
        phase += kTwoPi * (45 + 80 * expf(-t / 0.04f)) / rate;
        s = sinf(phase) * expf(-t / 0.12f);
      }
      (*buf)[(start + i) % total] += s * n.velocity;
    }
    return;
  }
  const VoiceShape &v = kShapes[n.voice];
  float f = MidiHz(n.midi);
  float tail = held + v.release;
  for (int i = 0; i < (int)(tail * rate); i++) {
    float t = (float)i / rate;
    float env = t < v.attack ? t / v.attack : 1;
    if (v.decay > 0) env *= expf(-(t - v.attack > 0 ? t - v.attack : 0) / v.decay);
    if (t > held) env *= 1 - (t - held) / v.release;
    float s = 0;
    for (int p = 0; p < MAX_PARTIALS; p++)
      if (v.amp[p] > 0) s += v.amp[p] * sinf(kTwoPi * f * v.ratio[p] * t) * (p ? expf(-t * p) : 1);
    (*buf)[(start + i) % total] += s * env * n.velocity;
  }
}

/* Scales to a peak of 85 % of full scale. */
static std::vector<int16_t> Audio_ToPcm(const std::vector<float> &buf) {
  float peak = 1e-6f;
  for (float s : buf) peak = fmaxf(peak, fabsf(s));
  std::vector<int16_t> pcm(buf.size());
  for (size_t i = 0; i < buf.size(); i++) pcm[i] = (int16_t)lrintf(buf[i] / peak * 0.85f * 32767);
  return pcm;
}

/* ---- note lists --------------------------------------------------------- */
/* "C5", "Bb4", "G#5" -> MIDI number (C4 = 60); -1 for a rest "r". */
static int Seq_Pitch(const char *s, const char **end) {
  static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7}; /* A B C D E F G */
  if (*s == 'r') {
    *end = s + 1;
    return -1;
  }
  int pitch = kSteps[*s++ - 'A'];
  if (*s == '#') pitch++, s++;
  if (*s == 'b') pitch--, s++;
  int octave = 4;
  if (*s >= '0' && *s <= '9') octave = *s++ - '0';
  *end = s;
  return 12 * (octave + 1) + pitch;
}

/* A melody "E5:1 G5:0.5 r:1 ..." ('|' marks bars and is skipped); returns
 * the beat after its last note. */
static float Seq_Melody(std::vector<Note> *notes, float beat, const char *text, Voice voice,
                        float velocity) {
  const char *s = text;
  while (*s) {
    if (*s == ' ' || *s == '|') {
      s++;
      continue;
    }
    int midi = Seq_Pitch(s, &s);
    float length = 1;
    if (*s == ':') length = strtof(s + 1, (char **)&s);
    if (midi >= 0) notes->push_back({beat, length * 0.92f, midi, voice, velocity});
    beat += length;
  }
  return beat;
}

/* Chords, one per two beats ("Am F C G ..."): a pad triad, a bass line
 * (root, then fifth) and, when arpeggio is set, eighth-note broken chords. */
static void Seq_Chords(std::vector<Note> *notes, const char *text, bool arpeggio) {
  const char *s = text;
  float beat = 0;
  while (*s) {
    if (*s == ' ') {
      s++;
      continue;
    }
    int root = Seq_Pitch(s, &s) - 12; /* octave 3 */
    bool minor = *s == 'm';
    if (minor) s++;
    int third = root + (minor ? 3 : 4), fifth = root + 7;
    for (int t : {root + 12, third + 12, fifth + 12})
      notes->push_back({beat, 2, t, VOICE_PAD, 0.16f});
    notes->push_back({beat, 0.9f, root - 12, VOICE_BASS, 0.55f});
    notes->push_back({beat + 1, 0.9f, fifth - 12, VOICE_BASS, 0.45f});
    if (arpeggio) {
      static const int kOrder[4] = {0, 1, 2, 1};
      int tones[3] = {root + 12, third + 12, fifth + 12};
      for (int i = 0; i < 4; i++)
        notes->push_back(
            {beat + i * 0.5f, 0.45f, tones[kOrder[i]] + (i == 2 ? 12 : 0), VOICE_PLUCK, 0.22f});
    }
    beat += 2;
  }
}

static void Seq_Drums(std::vector<Note> *notes, int beats) {
  for (int b = 0; b < beats; b++) {
    if (b % 2 == 0) notes->push_back({(float)b, 0.5f, 0, VOICE_KICK, 0.5f});
    notes->push_back({b + 0.5f, 0.25f, 0, VOICE_HAT, 0.25f});
  }
}

static std::vector<int16_t> Seq_Track(const std::vector<Note> &notes, float bpm, int beats) {
  float spb = 60.0f / bpm;
  std::vector<float> buf((size_t)(beats * spb * GAME_SAMPLE_RATE));
  for (const Note &n : notes) Audio_Render(&buf, n, spb);
  return Audio_ToPcm(buf);
}

/* ---- the game's tracks -------------------------------------------------- */
static std::vector<int16_t> Track_Title(void) {
  std::vector<Note> n;
  Seq_Melody(&n, 0,
             "E5:1 G5:1 C6:2 | A5:1 G5:1 E5:2 | F5:1 A5:1 C6:1 A5:1 | G5:3 r:1 |"
             "E5:1 G5:1 C6:1 E6:1 | D6:1 C6:1 A5:2 | F5:1 A5:1 G5:1 F5:1 | E5:2 C5:2",
             VOICE_BELL, 0.5f);
  Seq_Chords(&n, "C C Am Am F F G G C C Am Am Dm G C C", false);
  return Seq_Track(n, 104, 32);
}

static std::vector<int16_t> Track_Match(void) {
  std::vector<Note> n;
  Seq_Melody(&n, 0,
             "A5:1.5 C6:0.5 B5:1 A5:1 | F5:2 A5:2 | G5:1.5 E5:0.5 G5:1 C6:1 | B5:3 r:1 |"
             "A5:1.5 C6:0.5 E6:1 D6:1 | C6:2 A5:2 | G5:1 A5:1 B5:1 C6:1 | B5:2 G#5:2",
             VOICE_BELL, 0.4f);
  Seq_Chords(&n, "Am Am F F C C G G Am Am F F C C E E", true);
  Seq_Drums(&n, 32);
  return Seq_Track(n, 132, 32);
}

static std::vector<int16_t> Track_Credits(void) {
  std::vector<Note> n;
  Seq_Melody(&n, 0,
             "A5:2 C6:2 | G5:2 E5:2 | F5:1 A5:1 D6:2 | D6:1 C6:1 Bb5:2 |"
             "A5:2 F5:1 A5:1 | G5:2 C6:2 | Bb5:1 A5:1 G5:1 F5:1 | E5:2 G5:2",
             VOICE_BELL, 0.5f);
  Seq_Chords(&n, "F F C C Dm Dm Bb Bb F F C C Bb Bb C C", false);
  return Seq_Track(n, 84, 32);
}

/* The start chime: two bell strokes, a falling third. */
static std::vector<int16_t> Sound_Chime(void) {
  std::vector<Note> n = {{0, 0.3f, 88, VOICE_BELL, 0.8f}, {0.5f, 0.5f, 84, VOICE_BELL, 0.8f}};
  std::vector<float> buf((size_t)(0.95f * GAME_SAMPLE_RATE));
  for (const Note &note : n) Audio_Render(&buf, note, 0.3f);
  /* fade the last 50 ms so the wrapped tail is silent */
  size_t fade = GAME_SAMPLE_RATE / 20;
  for (size_t i = 0; i < fade; i++) buf[buf.size() - fade + i] *= 1 - (float)i / fade;
  return Audio_ToPcm(buf);
}

/* The button: a short falling blip. */
static std::vector<int16_t> Sound_Button(void) {
  std::vector<float> buf((size_t)(0.09f * GAME_SAMPLE_RATE));
  float phase = 0;
  for (size_t i = 0; i < buf.size(); i++) {
    float t = (float)i / GAME_SAMPLE_RATE;
    phase += kTwoPi * (1200 - 5000 * t) / GAME_SAMPLE_RATE;
    buf[i] = sinf(phase) * (t < 0.003f ? t / 0.003f : expf(-(t - 0.003f) / 0.025f));
  }
  return Audio_ToPcm(buf);
}

/* ---- files -------------------------------------------------------------- */
static void Put32(Bytes *b, uint32_t v) {
  for (int i = 0; i < 4; i++) b->push_back((unsigned char)(v >> (8 * i)));
}

static void Put16(Bytes *b, uint16_t v) {
  b->push_back((unsigned char)v);
  b->push_back((unsigned char)(v >> 8));
}

Bytes EncodeWav(const std::vector<int16_t> &samples, int rate) {
  uint32_t dataSize = (uint32_t)samples.size() * 2;
  Bytes b;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  Put32(&b, 36 + dataSize);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(&b, 16);
  Put16(&b, 1); /* PCM */
  Put16(&b, 1); /* mono */
  Put32(&b, (uint32_t)rate);
  Put32(&b, (uint32_t)rate * 2);
  Put16(&b, 2);
  Put16(&b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(&b, dataSize);
  for (int16_t s : samples) Put16(&b, (uint16_t)s);
  return b;
}

static void Vorbis_Pages(ogg_stream_state *os, Bytes *out, bool flush) {
  ogg_page og;
  while (flush ? ogg_stream_flush(os, &og) : ogg_stream_pageout(os, &og)) {
    out->insert(out->end(), og.header, og.header + og.header_len);
    out->insert(out->end(), og.body, og.body + og.body_len);
  }
}

Bytes EncodeVorbis(const std::vector<int16_t> &samples, int rate) {
  Bytes out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.2f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ARTIST", "Zemlo");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, VORBIS_SERIAL);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  Vorbis_Pages(&os, &out, true); /* audio starts on a fresh page */

  size_t done = 0;
  for (;;) {
    size_t n = samples.size() - done;
    if (n > (size_t)VORBIS_CHUNK) n = VORBIS_CHUNK;
    if (n > 0) {
      float **in = vorbis_analysis_buffer(&vd, (int)n);
      for (size_t i = 0; i < n; i++) in[0][i] = samples[done + i] / 32768.0f;
    }
    vorbis_analysis_wrote(&vd, (int)n); /* 0 marks the end */
    done += n;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, NULL);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        Vorbis_Pages(&os, &out, false);
      }
    }
    if (n == 0) break;
  }
  Vorbis_Pages(&os, &out, true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

void MakeGameSounds(std::vector<NamedFile> *files) {
  sNoiseState = 12345; /* the same noise on every call */
  files->push_back({"DATA/chime2.wav", EncodeWav(Sound_Chime(), GAME_SAMPLE_RATE)});
  files->push_back({"MUSIC/botan.wav", EncodeWav(Sound_Button(), GAME_SAMPLE_RATE)});
  files->push_back({"MUSIC/BFI00002.ogg", EncodeVorbis(Track_Credits(), GAME_SAMPLE_RATE)});
  files->push_back({"MUSIC/Z02BFI0008.ogg", EncodeVorbis(Track_Match(), GAME_SAMPLE_RATE)});
  files->push_back({"MUSIC/AYK00005.ogg", EncodeVorbis(Track_Title(), GAME_SAMPLE_RATE)});
}
