// PLAY MODSAMPLE: one of the playing module's own instrument samples as a sound effect
// on one of four channels over the music. Each sample is cut out of the module file once
// and kept as a mono 8-bit WAV image.
#include <cstdio>
#include <unordered_map>

#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "language/number_format.h"
#include "platform/audio/sound_out.h"

namespace tav {

namespace {

// Larger files are no 4-channel module of 31 samples.
constexpr int64_t kMaxModuleBytes = int64_t(16) << 20;
constexpr int64_t kPatternsStart = 1084;

// Module path + "," + sample number -> its sound; kept until Tavrino ends.
std::unordered_map<Text, int> ModSampleCache;

// The whole file, or nothing when it cannot be read or is larger than a module can be.
std::vector<uint8_t> ReadModuleFile(const Text& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(TextToUtf8(path).c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (int64_t(bytes.size()) > kMaxModuleBytes) {
      bytes.clear();
      break;
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) bytes.clear();
  return bytes;
}

int ModSampleSound(int n) {
  const Text key = ModulePath + u"," + FormatNumber(n);
  if (auto it = ModSampleCache.find(key); it != ModSampleCache.end()) {
    if (SoundValid(it->second)) return it->second;
    ModSampleCache.erase(it);
  }
  const std::vector<uint8_t> image = ModSampleWav(ReadModuleFile(ModulePath), n);
  if (image.empty()) return 0;
  const int sound = MakeSoundFromWav(image.data(), image.size());
  if (sound) ModSampleCache[key] = sound;
  return sound;
}

} // namespace

std::vector<uint8_t> ModSampleWav(const std::vector<uint8_t>& module, int n) {
  const int64_t size = int64_t(module.size());
  if (size < kPatternsStart || n < 1 || n > 31) return {};
  int highest = 0;
  for (int i = 952; i < 1080; ++i) highest = std::max<int>(highest, module[size_t(i)]);
  int64_t start = kPatternsStart + 1024 * int64_t(highest + 1);
  int64_t len = 0;
  for (int k = 1; k <= n; ++k) {
    const size_t at = size_t(20 + 30 * (k - 1) + 22);
    len = 2 * (256 * int64_t(module[at]) + module[at + 1]);
    if (k < n) start += len;
  }
  if (len < 2 || start + len > size) return {};
  std::vector<uint8_t> image(size_t(44 + len));
  WriteWavHeader(image, 1, 8363, 8, uint32_t(len));
  for (int64_t i = 0; i < len; ++i) image[size_t(44 + i)] = uint8_t(module[size_t(start + i)] + 128);
  return image;
}

// PLAY MODSAMPLE sample, channel [, volume]
void PlayModSample() {
  const int64_t sample = RoundToInt64(EvaluateNumber());
  if (ErrorPending) return;
  if (!AcceptToken(u",")) {
    RaiseError(u"Use PLAY MODSAMPLE sample, channel [, volume]");
    return;
  }
  const int64_t channel = RoundToInt64(EvaluateNumber());
  int64_t volume = 64;
  if (!ErrorPending && AcceptToken(u",")) volume = RoundToInt64(EvaluateNumber());
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (ModulePath.empty()) {
    RaiseError(u"PLAY MODSAMPLE needs a PLAY MODFILE playing");
  } else if (sample < 1 || sample > 31) {
    RaiseError(u"PLAY MODSAMPLE: sample must be 1 to 31");
  } else if (channel < 1 || channel > 4) {
    RaiseError(u"PLAY MODSAMPLE: channel must be 1 to 4");
  } else if (volume < 0 || volume > 64) {
    RaiseError(u"PLAY MODSAMPLE: volume must be 0 to 64");
  }
  if (ErrorPending || !SoundReady) return;
  const int sound = ModSampleSound(int(sample));
  if (!sound) {
    RaiseError(u"PLAY MODSAMPLE: sample " + FormatNumber(double(sample)) +
               u" is empty or can't be read");
    return;
  }
  int& held = ModSampleChannels[channel];
  if (held && SoundValid(held)) StopSound(held);
  held = sound;
  PlaySound(sound, false, int(RoundToInt64(double(volume) * MasterVolume() / 64.0)));
}

} // namespace tav
