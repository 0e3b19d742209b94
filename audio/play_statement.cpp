// The PLAY statement: its dispatch, and the forms that drive the synthesised sounds
// directly (TONE, SOUND, STOP, PAUSE, RESUME, VOLUME).
#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"

namespace tav {

namespace {

// Routes a PLAY statement to its handler by the sub-command word, and carries out tones, channel
// sounds, stop, pause and volume itself. CmdPlay sets the statement text for the shared parser and
// reads the word, so a handler starts at its own arguments. The handlers here parse to the end of
// the statement and check their values before they change any sound state. AudioMode names what
// holds the output: TONE and SOUND stop a different mode before they start, except that SOUND may
// play along with a MODFILE.
constexpr const char* kPlayUsage =
    "Use PLAY TONE | SOUND | SAMPLE | RELEASE | STOP | PAUSE | RESUME | VOLUME | WAV | FLAC | "
    "MP3 | MIDIFILE | MODFILE | MODSAMPLE | NEXT | PREVIOUS | TTS | MIDI | NOTE | HALT | "
    "CONTINUE | LOAD SOUND";
constexpr const char* kSoundUsage =
    "Use PLAY SOUND channel, L|R|B, S|Q|T|W|P|N|U|O [, frequency [, volume]]";

// Looks at slots 0 to 7, the two slots of each of the four PLAY SOUND channels; PLAY SAMPLE uses
// slots 8 and 9, which don't count here.
bool AnyChannelSlotPlaying() {
  for (int slot = 0; slot < 8; ++slot)
    if (SoundSlots[slot]) return true;
  return false;
}

// PLAY STOP
void PlayStop() {
  ExpectEndOfStatement();
  if (!ErrorPending) StopAllSound();
}

// PLAY PAUSE | PLAY RESUME
void PlayPauseOrResume(bool pause) {
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (AudioMode == u"OFF") {
    RaiseError(Text(pause ? u"PLAY PAUSE" : u"PLAY RESUME") + u": nothing is playing");
    return;
  }
  SetAudioPaused(pause ? 1 : 0);
}

// PLAY VOLUME left, right
void PlayVolume() {
  const double left = EvaluateNumber();
  if (ErrorPending) return;
  if (!AcceptToken(u",")) {
    RaiseError(u"Use PLAY VOLUME left, right (0 to 100)");
    return;
  }
  const double right = EvaluateNumber();
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Written as a negated in-range test so that a NaN, which fails every comparison, is refused
  // too.
  if (!(left >= 0 && left <= 100 && right >= 0 && right <= 100)) {
    RaiseError(u"PLAY VOLUME: 0 to 100");
    return;
  }
  PlayVolumeLeft = int(RoundHalfEvenToInt64(left));
  PlayVolumeRight = int(RoundHalfEvenToInt64(right));
  RefreshSoundVolumes();
}

} // namespace

// PLAY sub-command ...
void CmdPlay(std::u16string_view text) {
  // Tested before EnsureSoundEngine, so a program without OPTION AUDIO gets the error and the
  // engine is not called on.
  if (!AudioEnabled()) {
    RaiseError(u"Audio not enabled");
    return;
  }
  EnsureSoundEngine();
  SetStatementText(text);
  const Text word = ParseIdentifier();
  if (word == u"TONE") PlayTone();
  else if (word == u"SOUND") PlaySoundCommand();
  else if (word == u"STOP") PlayStop();
  else if (word == u"PAUSE") PlayPauseOrResume(true);
  else if (word == u"RESUME") PlayPauseOrResume(false);
  else if (word == u"VOLUME") PlayVolume();
  else if (word == u"SAMPLE") PlaySample();
  else if (word == u"RELEASE") PlayRelease();
  else if (word == u"LOAD") PlayLoadSound();
  else if (word == u"WAV" || word == u"FLAC" || word == u"MP3" || word == u"MIDIFILE" ||
           word == u"MODFILE")
    PlayFile(word);
  else if (word == u"NEXT") PlayNextOrPrevious(true);
  else if (word == u"PREVIOUS") PlayNextOrPrevious(false);
  else if (word == u"HALT") PlayHalt();
  else if (word == u"CONTINUE") PlayContinue();
  else if (word == u"MODSAMPLE") PlayModSample();
  else if (word == u"MIDI") PlayMidi();
  else if (word == u"NOTE") PlayNote();
  else if (word == u"TTS") PlayTts();
  else if (word == u"STREAM")
    RaiseError(u"PLAY STREAM sends data to a VS1053 board, which Tavrino doesn't simulate");
  else
    RaiseError(kPlayUsage);
}

// PLAY TONE left, right [, duration [, interrupt]]
void PlayTone() {
  const double left = EvaluateNumber();
  if (ErrorPending) return;
  if (!AcceptToken(u",")) {
    RaiseError(u"Use PLAY TONE left, right [, duration [, interrupt]]");
    return;
  }
  const double right = EvaluateNumber();
  int64_t duration = 0;
  Text interrupt;
  if (!ErrorPending && AcceptToken(u",")) {
    SkipBlanks();
    // The duration may be left empty, as in PLAY TONE 440, 440, , Done: it stays 0 and the
    // interrupt name is still parsed.
    if (CurrentChar() != u',') duration = RoundToInt64(EvaluateNumber());
    if (!ErrorPending && AcceptToken(u",")) interrupt = FindPlayInterrupt();
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (!(left >= 0 && left <= 22050 && right >= 0 && right <= 22050)) {
    RaiseError(u"PLAY TONE: frequency must be 0 to 22050 Hz");
    return;
  }
  // A tone already playing is not stopped here; the new frequencies go straight to PlayToneSide
  // for each side.
  if (AudioMode != u"TONE" && AudioMode != u"OFF") StopAllSound();
  AudioPaused = 0;
  PlayToneSide(0, left);
  PlayToneSide(1, right);
  AudioMode = u"TONE";
  // A new tone times itself afresh: what a PLAY PAUSE kept of an earlier one is gone.
  TonePauseRemainder = 0;
  // A duration that is omitted, zero or negative sets no end time, and an interrupt given with it
  // is dropped.
  if (duration >= 1) {
    ToneEndTime = DeadlineAfter(NowMs(), duration);
    ToneInterruptSub = interrupt;
  } else {
    ToneEndTime = 0;
    ToneInterruptSub.clear();
  }
  AudioStatus(u"PLAY TONE " + StatusNumber(left) + u" Hz, " + StatusNumber(right) + u" Hz");
}

// PLAY SOUND channel, position, type [, frequency [, volume]]
void PlaySoundCommand() {
  const int64_t channel = RoundToInt64(EvaluateNumber());
  if (ErrorPending) return;
  if (!AcceptToken(u",")) {
    RaiseError(kSoundUsage);
    return;
  }
  const Text position = ParseIdentifier();
  if (!AcceptToken(u",")) {
    RaiseError(kSoundUsage);
    return;
  }
  const Text type = ParseIdentifier();
  double frequency = 0;
  int64_t volume = 25;
  if (AcceptToken(u",")) {
    frequency = EvaluateNumber();
    if (!ErrorPending && AcceptToken(u",")) volume = RoundToInt64(EvaluateNumber());
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // The size test comes first, so type[0] is not read from an empty name.
  const bool typeKnown = type.size() == 1 && Text(u"SQTWPNUO").find(type[0]) != Text::npos;
  if (channel < 1 || channel > 4) {
    RaiseError(u"PLAY SOUND: channel must be 1 to 4");
  } else if (position != u"L" && position != u"R" && position != u"B" && position != u"M") {
    RaiseError(u"PLAY SOUND: position must be L, R or B");
  } else if (!typeKnown) {
    RaiseError(u"PLAY SOUND: type must be S (sine), Q (square), T (triangle), W (sawtooth), P "
               u"(periodic noise), N (noise), U (PLAY LOAD SOUND) or O (off)");
  } else if (type != u"O" && type != u"N" && !(frequency >= 1 && frequency <= 20000)) {
    RaiseError(u"PLAY SOUND: frequency must be 1 to 20000 Hz");
  } else if (volume < 0 || volume > 25) {
    RaiseError(u"PLAY SOUND: volume must be 0 to 25");
  } else if (type == u"U" && UserWaveId == 0) {
    RaiseError(u"PLAY SOUND: type U needs PLAY LOAD SOUND first");
  }
  if (ErrorPending) return;
  if (AudioMode != u"SOUND" && AudioMode != u"OFF" && AudioMode != u"MODFILE") StopAllSound();
  AudioPaused = 0;
  // Each channel has two slots: channel 3 gives 2 * 2 = 4, so slots 4 and 5. L and B sounds use
  // the first, R sounds the second.
  int slot = 2 * int(channel - 1);
  if (type == u"O") {
    if (position != u"R") StopSlot(slot);
    if (position != u"L") StopSlot(slot + 1);
    // The output is given up only when the last channel slot falls silent, and only if SOUND holds
    // it; a MODFILE keeps its mode.
    if (!AnyChannelSlotPlaying() && AudioMode == u"SOUND") AudioMode = u"OFF";
  } else {
    int side = 2;
    if (position == u"L") {
      side = 0;
    } else if (position == u"R") {
      side = 1;
      slot += 1;
    } else {
      // A sound for both sides plays from the first slot alone, so an R sound left in the second
      // would otherwise go on beneath it.
      StopSlot(slot + 1);
    }
    SlotLevel[slot] = int(volume);
    SlotSide[slot] = side;
    SlotGain[slot] = 1.0;
    PlayInSlot(slot, SynthesiseSound(slot, type[0], frequency, side, 0.3));
    // Over a module the mode stays MODFILE, so the next PLAY SOUND still finds it and doesn't stop
    // the music.
    if (AudioMode != u"MODFILE") AudioMode = u"SOUND";
  }
  AudioStatus(u"PLAY SOUND " + StatusNumber(double(channel)) + u", " + position + u", " + type +
              u", " + StatusNumber(frequency) + u" Hz");
}

} // namespace tav
