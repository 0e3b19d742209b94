// Sound slots, their volumes, and the synthesiser with its cache: every distinct sound
// is rendered once into a WAV image of whole cycles (about a quarter of a second) and
// looped by the sound output.
#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/rounding.h"
#include "language/number_format.h"
#include "platform/audio/sound_out.h"

namespace tav {

namespace {

// A request for a tone runs from PlayToneSide through SynthesiseSound, which returns a cached
// sound or has BuildSynthWav render one, to PlayInSlot, which loops it in its slot. SoundSlots
// records what each slot plays, and PurgeIdleSounds uses it to decide which cached sounds may be
// freed. SlotSide and SlotGain must be set before PlayInSlot, because SlotVolume reads them there.
// A sound number of 0 means no sound.
constexpr int kRate = 44100;
constexpr size_t kCachePurgeSize = 200;

// Synthesis key -> the sound made from it. The sound output copies the image, so the
// image need not outlive the call.
std::unordered_map<Text, int> SynthCache;

// The seed is fixed and the generator is shared, so each noise render carries on the sequence
// where the last one stopped.
std::mt19937& NoiseGenerator() {
  static std::mt19937 generator(12345);
  return generator;
}

// (r - 10000) / 10000 with r a whole number 0..20000.
double NoiseValue() {
  std::uniform_int_distribution<int> draw(0, 20000);
  return (draw(NoiseGenerator()) - 10000) / 10000.0;
}

void PutLe16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

bool SoundInAnySlot(int sound) {
  for (int s : SoundSlots)
    if (s == sound) return true;
  return false;
}

// Drops every cached sound that no slot plays.
void PurgeIdleSounds() {
  for (auto it = SynthCache.begin(); it != SynthCache.end();) {
    if (SoundInAnySlot(it->second)) {
      ++it;
      continue;
    }
    FreeSound(it->second);
    it = SynthCache.erase(it);
  }
}

} // namespace

void WriteWavHeader(std::vector<uint8_t>& image, int channels, int rate, int bitsPerSample,
                    uint32_t dataSize) {
  if (image.size() < 44) image.resize(44);
  const int frameBytes = channels * bitsPerSample / 8;
  std::copy_n("RIFF", 4, image.begin());
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 header bytes plus the
  // samples.
  PutLe32(image, 4, 36 + dataSize);
  std::copy_n("WAVEfmt ", 8, image.begin() + 8);
  PutLe32(image, 16, 16);
  PutLe16(image, 20, 1);
  PutLe16(image, 22, uint32_t(channels));
  PutLe32(image, 24, uint32_t(rate));
  PutLe32(image, 28, uint32_t(rate * frameBytes));
  PutLe16(image, 32, uint32_t(frameBytes));
  PutLe16(image, 34, uint32_t(bitsPerSample));
  std::copy_n("data", 4, image.begin() + 36);
  PutLe32(image, 40, dataSize);
}

int SlotVolume(int slot) {
  if (SoundMutedSetting()) return 0;
  const int side = SlotSide[slot];
  const int base = side == 0   ? PlayVolumeLeft
                   : side == 1 ? PlayVolumeRight
                               : (PlayVolumeLeft + PlayVolumeRight) / 2;
  const int level = slot < 8 ? 4 * SlotLevel[slot] : 100;
  // With SlotLevel 20, a base of 50 and a gain of 1, the level is 80 and the volume 80 * 50 / 100
  // = 40. Fractions are cut off.
  return int(TruncToInt64(double(level) * base / 100.0 * SlotGain[slot]));
}

int MasterVolume() {
  if (SoundMutedSetting()) return 0;
  return (PlayVolumeLeft + PlayVolumeRight) / 2;
}

void PlayInSlot(int slot, int sound) {
  // A failed synthesis leaves whatever the slot was playing untouched.
  if (sound == 0) return;
  if (SoundSlots[slot] == sound && AudioPaused == 0) {
    // A sound left paused by PLAY PAUSE plays on once a form starts it again.
    ResumeSound(sound);
    SetSoundVolume(sound, SlotVolume(slot));
    return;
  }
  StopSlot(slot);
  SoundSlots[slot] = sound;
  PlaySound(sound, true, SlotVolume(slot));
}

void StopSlot(int slot) {
  // The number may belong to an output closed since, so it is checked first. The sound is stopped
  // but not freed: it stays cached for reuse until a purge.
  if (SoundSlots[slot] != 0 && SoundValid(SoundSlots[slot])) StopSound(SoundSlots[slot]);
  SoundSlots[slot] = 0;
}

void PlayToneSide(int side, double frequency) {
  const int slot = 8 + side;
  SlotGain[slot] = 1.0;
  if (frequency < 1) {
    StopSlot(slot);
    return;
  }
  SlotSide[slot] = side;
  PlayInSlot(slot, SynthesiseSound(slot, u'S', frequency, side, 0.8));
}

std::vector<uint8_t> BuildSynthWav(char16_t wave, double frequency, int side, double amplitude) {
  if (frequency < 1) frequency = 1;
  int64_t n = 0, t = 1, p = 0;
  std::vector<double> periodic;
  if (wave == u'N') {
    n = kRate / 2;
  } else if (wave == u'P') {
    // One block of p random values is repeated t times: at 440 Hz p is 100, t is 110 and n is
    // 11,000 frames.
    p = std::max<int64_t>(2, RoundToInt64(kRate / frequency));
    t = std::max<int64_t>(1, RoundToInt64(frequency * 0.25));
    n = t * p;
    periodic.resize(size_t(p));
    for (double& v : periodic) v = NoiseValue();
  } else {
    t = std::max<int64_t>(1, RoundToInt64(frequency * 0.25));
    // Fitting n to t whole cycles lets the loop's end meet its start: 440 Hz gives t = 110 and n =
    // 11,025. At 1 Hz t is raised to 1, so the image lasts a full second.
    n = std::max<int64_t>(2, RoundToInt64(double(t) * kRate / frequency));
  }
  std::vector<uint8_t> image(size_t(44 + 4 * n));
  WriteWavHeader(image, 2, kRate, 16, uint32_t(4 * n));
  const int table = side == 1 ? 1 : 0;
  const int tableLength = SampleLength[table];
  for (int64_t i = 0; i < n; ++i) {
    const double x = double(i) * double(t) / double(n);
    const double ph = x - std::floor(x);
    double v = 0;
    switch (wave) {
    case u'S': v = std::sin(2 * M_PI * ph); break;
    case u'Q': v = ph < 0.5 ? 1 : -1; break;
    case u'T': v = 1 - 4 * std::fabs(ph - 0.5); break;
    case u'W': v = 2 * ph - 1; break;
    case u'U': v = (UserWave[std::min<int64_t>(4095, FloorToInt64(ph * 4096))] - 2048) / 2048.0; break;
    case u'A':
      if (tableLength > 0) {
        const int64_t k = std::min<int64_t>(tableLength - 1, FloorToInt64(ph * tableLength));
        v = std::clamp(SampleWave[table][k] / 32000.0, -1.0, 1.0);
      }
      break;
    case u'N': v = NoiseValue(); break;
    case u'P': v = periodic[size_t(i % p)]; break;
    default: break;
    }
    const int32_t s = TruncToInt32(v * amplitude * 32767);
    // The mask keeps the low 16 bits of a negative sample in two's complement: -26213 becomes
    // 39323. The amplitude must not pass 1, or loud samples wrap.
    const uint32_t left = side == 1 ? 0 : uint32_t(s) & 0xFFFF;
    const uint32_t right = side == 0 ? 0 : uint32_t(s) & 0xFFFF;
    PutLe16(image, size_t(44 + 4 * i), left);
    PutLe16(image, size_t(46 + 4 * i), right);
  }
  return image;
}

int SynthesiseSound(int slot, char16_t wave, double frequency, int side, double amplitude) {
  if (!SoundReady) return 0;
  // The slot is part of the key, so the same tone in two slots gives two sounds, and stopping one
  // does not silence the other.
  Text key = FormatNumber(slot) + u"," + Text(1, wave) + u"," + FixedText(frequency, 3) + u"," +
             FormatNumber(side) + u"," + FixedText(amplitude, 2);
  // The key holds only the table's id, not its contents, so whoever changes the table must change
  // the id too, or the old sound is returned.
  if (wave == u'U') key += u"," + FormatNumber(double(UserWaveId));
  if (wave == u'A') key += u"," + FormatNumber(double(SampleWaveId));
  // A sound of an output closed since (the engine restarted) is made again.
  if (auto it = SynthCache.find(key); it != SynthCache.end()) {
    if (SoundValid(it->second)) return it->second;
    SynthCache.erase(it);
  }
  // Purging comes before the new sound is made: that one is in no slot until the caller plays it,
  // so a later purge would free it.
  if (SynthCache.size() > kCachePurgeSize) PurgeIdleSounds();
  const std::vector<uint8_t> image = BuildSynthWav(wave, frequency, side, amplitude);
  const int sound = MakeSoundFromWav(image.data(), image.size());
  if (sound == 0) return 0;
  SynthCache[key] = sound;
  return sound;
}

int SynthCacheSize() { return int(SynthCache.size()); }

} // namespace tav
