// PLAY SAMPLE (a waveform from two arrays, with an envelope on each side), PLAY RELEASE
// and PLAY LOAD SOUND (the user wave of PLAY SOUND type U).
#include <algorithm>

#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"

namespace tav {

namespace {

constexpr const char* kSampleUsage =
    "Use PLAY SAMPLE left%(), right%(), freq, attack, decay, sustain, release [, interrupt]";
constexpr const char* kSampleFullUsage =
    "Use PLAY SAMPLE left%(), right%(), freq, attack, decay, sustain, release [, freqR, "
    "attackR, decayR, sustainR, releaseR] [, interrupt]";

struct ArrayRef {
  int64_t level = 0;
  Text name;
};

// NAME() at the cursor; false after an error.
bool ParseArrayRef(ArrayRef& ref) {
  int64_t level = 0;
  if (!ParseArrayArgument(level) || ErrorPending) return false;
  ref.level = level;
  ref.name = LastArrayArgument;
  return true;
}

// The numeric value of flat element i of the array (0 for one never given a value).
double ElementNumber(const ArrayRef& ref, const Variable& d, int64_t i) {
  const VarRef e = FindRefAt(ref.level, ArrayElementKey(ref.name, d.ndims, d.ub1, i), false);
  return e ? e.Number() : 0;
}

const Variable* Descriptor(const ArrayRef& ref) {
  const Variable* d = FindVariableAt(ref.level, ref.name + u"()");
  if (!d || d->ndims < 1) RaiseError(u"Array " + ref.name + u" is not declared");
  return d;
}

// One side's table from its array: the number of values, 0 after an error.
int LoadSampleSide(int side, const ArrayRef& ref) {
  const Variable* d = Descriptor(ref);
  if (!d) return 0;
  int64_t count = ArrayElementCount(d->ndims, d->ub1, d->ub2);
  if (count < 2) {
    RaiseError(u"PLAY SAMPLE: the arrays need 2 or more elements");
    return 0;
  }
  count = std::min<int64_t>(count, kSampleTableSize);
  for (int64_t i = 0; i < count; ++i) SampleWave[side][i] = ElementNumber(ref, *d, i);
  SampleLength[side] = int(count);
  return int(count);
}

} // namespace

double SampleEnvelope(int side, int64_t now, int& done) {
  const SampleVoice& v = SampleVoices[side];
  const double a = double(v.Attack), d = double(v.Decay), r = double(v.Release);
  if (v.ReleaseTime != 0) {
    const double e = double(now - v.ReleaseTime);
    if (r == 0 || e >= r) {
      done = 1;
      return 0;
    }
    return v.LevelAtRelease * (1 - e / r);
  }
  const double g = double(now - v.StartTime);
  if (g < a) return g / a;
  if (g < a + d) return 1 - (1 - v.Sustain) * (g - a) / d;
  if (v.Sustain <= 0) done = 1;
  return v.Sustain;
}

// PLAY SAMPLE left%(), right%(), freq, attack, decay, sustain, release
//   [, freqR, attackR, decayR, sustainR, releaseR] [, interrupt]
void PlaySample() {
  ArrayRef left, right;
  if (!ParseArrayRef(left)) return;
  if (!AcceptToken(u",")) {
    RaiseError(kSampleUsage);
    return;
  }
  if (!ParseArrayRef(right)) return;
  double numbers[10] = {};
  int count = 0;
  Text interrupt;
  while (!ErrorPending && AcceptToken(u",")) {
    SkipBlanks();
    const int64_t mark = ParsePosition;
    const Text name = ParseIdentifier();
    if (!name.empty() && (RoutineLines.Contains(name) || LabelMap.Contains(name))) {
      interrupt = name;
      break;
    }
    ParsePosition = mark;
    if (count == 10) {
      RaiseError(u"PLAY SAMPLE: too many numbers");
      return;
    }
    numbers[count++] = EvaluateNumber();
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (count != 5 && count != 10) {
    RaiseError(kSampleFullUsage);
    return;
  }
  if (count == 5) std::copy_n(numbers, 5, numbers + 5);
  for (int s = 0; s < 2; ++s) {
    const double* n = numbers + 5 * s;
    if (!(n[0] >= 10 && n[0] <= 48000)) {
      RaiseError(u"PLAY SAMPLE: frequency must be 10 to 48000 Hz");
    } else if (!(n[1] >= 0 && n[1] <= 30000 && n[2] >= 0 && n[2] <= 30000 && n[4] >= 0 &&
                 n[4] <= 30000)) {
      RaiseError(u"PLAY SAMPLE: attack, decay and release must be 0 to 30000 ms");
    } else if (!(n[3] >= 0 && n[3] <= 100)) {
      RaiseError(u"PLAY SAMPLE: sustain must be 0 to 100 %");
    }
    if (ErrorPending) return;
  }
  if (AudioMode != u"OFF" && AudioMode != u"SAMPLE") {
    RaiseError(u"Sound output in use (PLAY STOP first)");
    return;
  }
  const int leftCount = LoadSampleSide(0, left);
  if (ErrorPending) return;
  const int rightCount = LoadSampleSide(1, right);
  if (ErrorPending) return;
  if (leftCount != rightCount) {
    RaiseError(u"PLAY SAMPLE: the two arrays must be the same size");
    return;
  }
  ++SampleWaveId;
  AudioPaused = 0;
  const int64_t now = NowMs();
  for (int s = 0; s < 2; ++s) {
    const double* n = numbers + 5 * s;
    SampleVoice& v = SampleVoices[s];
    v.Attack = RoundHalfEvenToInt64(n[1]);
    v.Decay = RoundHalfEvenToInt64(n[2]);
    v.Sustain = n[3] / 100;
    v.Release = RoundHalfEvenToInt64(n[4]);
    v.StartTime = now;
    v.ReleaseTime = 0;
    v.LevelAtRelease = 0;
    v.Done = 0;
    const int slot = 8 + s;
    SlotGain[slot] = v.Attack == 0 ? 1.0 : 0.0;
    SlotSide[slot] = s;
    StopSlot(slot);
    PlayInSlot(slot, SynthesiseSound(slot, u'A', n[0], s, 0.8));
  }
  AudioMode = u"SAMPLE";
  SampleInterruptSub = interrupt;
  AudioStatus(u"PLAY SAMPLE " + StatusNumber(numbers[0]) + u" Hz");
}

// PLAY RELEASE
void PlayRelease() {
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (AudioMode != u"SAMPLE") {
    RaiseError(u"PLAY RELEASE: no PLAY SAMPLE note is playing");
    return;
  }
  // 0 means "not released", so a release at clock 0 is taken as 1.
  const int64_t now = std::max<int64_t>(1, NowMs());
  for (int s = 0; s < 2; ++s) {
    SampleVoice& v = SampleVoices[s];
    if (v.Done || v.ReleaseTime != 0) continue;
    v.LevelAtRelease = SlotGain[8 + s];
    v.ReleaseTime = now;
  }
}

// PLAY LOAD SOUND array%()
void PlayLoadSound() {
  if (!MatchKeyword(u"SOUND")) {
    RaiseError(u"Use PLAY LOAD SOUND array%()");
    return;
  }
  ArrayRef ref;
  if (!ParseArrayRef(ref)) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  const Variable* d = Descriptor(ref);
  if (!d) return;
  const int64_t count = ArrayElementCount(d->ndims, d->ub1, d->ub2);
  // An array that reaches element OPTION BASE + 4095 holds the values one per element;
  // a smaller one holds them packed, four 12-bit values in 16-bit fields per element.
  if (count >= kUserWaveSize) {
    for (int64_t i = 0; i < kUserWaveSize; ++i)
      UserWave[i] = int(TruncToInt64(ElementNumber(ref, *d, i)) & 0xFFF);
  } else {
    for (int64_t i = 0; i < kUserWaveSize / 4; ++i) {
      const int64_t packed = i < count ? TruncToInt64(ElementNumber(ref, *d, i)) : 0;
      for (int j = 0; j < 4; ++j) UserWave[4 * i + j] = int((packed >> (16 * j)) & 0xFFF);
    }
  }
  ++UserWaveId;
}

} // namespace tav
