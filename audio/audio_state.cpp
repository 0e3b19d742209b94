// What every PLAY form shares: silencing everything, pausing and resuming, re-levelling
// after PLAY VOLUME or Mute Sound, the reset around every run, and the interrupt
// argument.
#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/clock.h"
#include "core/parse_state.h"
#include "interpreter/block_linking.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "language/number_format.h"
#include "platform/audio/sound_out.h"
#include "platform/midi/midi_synth.h"
#include "platform/speech/speech_process.h"
#include "core/settings_record.h"
#include "core/host.h"

namespace tav {

// Silencing, pausing and re-levelling work on the shared handles of audio.h, where 0 means nothing
// is loaded; sound, module and music handles are checked for validity before a call here uses
// them. StopAllSound is the common way to silence: ResetSoundState adds full volume and drops a
// pending PLAY interrupt, and StopSoundEngine goes on to close the output. Pausing turns end times
// into remainders and resuming turns them back, so paused time does not count.
bool SoundMutedSetting() { return Settings.Board.SoundMuted; }

void AudioStatus(const Text& text) { Host.SetStatusText(text); }

Text StatusNumber(double x) { return FormatNumber(x); }

Text FindPlayInterrupt() {
  SkipBlanks();
  Text name = ParseIdentifier();
  // An empty name fails like an unknown one. The caller then gets an empty text with the error
  // raised.
  if (name.empty() || !(RoutineLines.Contains(name) || LabelMap.Contains(name))) {
    RaiseError(u"PLAY: interrupt routine " + name + u" not found");
    return Text();
  }
  return name;
}

namespace {
bool SoundDeferred = false; // start-up left the output closed until the first PLAY
} // namespace

void StartSoundEngine() {
  SoundDeferred = false;
  SoundReady = OpenSoundOutput() ? 1 : 0;
  ResetSoundState();
}

void DeferSoundEngine() {
  SoundDeferred = true;
  SoundReady = 0;
  ResetSoundState();
}

void EnsureSoundEngine() {
  if (!SoundDeferred) return;
  // Cleared before the attempt, so an output that fails to open is not tried again at the next
  // call. Unlike StartSoundEngine, no reset follows, so volumes set before the first sound are
  // kept.
  SoundDeferred = false;
  SoundReady = OpenSoundOutput() ? 1 : 0;
}

void StopSoundEngine() {
  SoundDeferred = false;
  // Comes before the closes because it still stops and frees sounds through the output.
  StopAllSound();
  CloseMidiSynth();
  CloseSoundOutput();
  SoundReady = 0;
}

void StopFilePlayers() {
  if (FileSound && SoundValid(FileSound)) FreeSound(FileSound);
  if (ModuleMusic && ModuleValid(ModuleMusic)) FreeModule(ModuleMusic);
  if (FileMovie && MusicValid(FileMovie)) FreeMusic(FileMovie);
  FileSound = ModuleMusic = FileMovie = 0;
  for (int c = 1; c <= 4; ++c) {
    // Stopped but not freed: the sample cache of PLAY MODSAMPLE keeps these handles and hands them
    // out again.
    if (ModSampleChannels[c] && SoundValid(ModSampleChannels[c])) StopSound(ModSampleChannels[c]);
    ModSampleChannels[c] = 0;
  }
}

void StopAllSound() {
  for (int slot = 0; slot < kSoundSlots; ++slot) {
    StopSlot(slot);
    // A finished sample envelope leaves its last gain in slot 8 or 9, which must not carry over to
    // the next sound.
    SlotGain[slot] = 1.0;
  }
  StopFilePlayers();
  if (MidiOutHandle) CloseMidiOut();
  if (SpeechProcess) {
    StopSpeechProcess(SpeechProcess);
    SpeechProcess = 0;
  }
  ToneEndTime = 0;
  // What a PLAY PAUSE kept of a silenced tone or file must not end a later sound.
  TonePauseRemainder = MoviePauseRemainder = 0;
  ToneInterruptSub.clear();
  FileInterruptSub.clear();
  SampleInterruptSub.clear();
  SpeechInterruptSub.clear();
  ModuleInterruptSub.clear();
  FolderFiles.clear();
  ModulePath.clear();
  FolderCount = FolderIndex = 0;
  AudioMode = u"OFF";
  AudioPaused = 0;
}

void SetAudioPaused(int paused) {
  const int64_t now = NowMs();
  for (int s : SoundSlots)
    if (s && SoundValid(s)) paused ? PauseSound(s) : ResumeSound(s);
  if (FileSound && SoundValid(FileSound)) paused ? PauseSound(FileSound) : ResumeSound(FileSound);
  if (FileMovie && MusicValid(FileMovie)) {
    if (paused) {
      PauseMusic(FileMovie);
      // An end time of 0 means the length is unknown, so there is no remainder to keep.
      if (MovieEndTime > 0) {
        MoviePauseRemainder = MovieEndTime - now;
        MovieEndTime = 0;
      }
    } else {
      ResumeMusic(FileMovie);
      if (MoviePauseRemainder >= 1) {
        MovieEndTime = now + MoviePauseRemainder;
        MoviePauseRemainder = 0;
      }
    }
  }
  if (ModuleMusic && ModuleValid(ModuleMusic)) {
    if (paused) {
      // A module is stopped and later played afresh, so its position is saved here and set again
      // after PlayModule.
      ModulePausePosition = ModulePosition(ModuleMusic);
      StopModule(ModuleMusic);
    } else {
      PlayModule(ModuleMusic, MasterVolume());
      SetModulePosition(ModuleMusic, ModulePausePosition);
    }
  }
  if (paused && MidiOutHandle) ResetMidiOut();
  // A tone due at 5000 and paused at 4200 keeps 800 ms; resumed at 9000 it ends at 9800. The
  // zeroed end time keeps AudioTick from ending it meanwhile.
  if (paused && ToneEndTime != 0) {
    TonePauseRemainder = ToneEndTime - now;
    ToneEndTime = 0;
  } else if (!paused && TonePauseRemainder >= 1) {
    ToneEndTime = now + TonePauseRemainder;
    TonePauseRemainder = 0;
  }
  AudioPaused = paused;
}

void RefreshSoundVolumes() {
  for (int slot = 0; slot < kSoundSlots; ++slot)
    if (SoundSlots[slot] && SoundValid(SoundSlots[slot]))
      SetSoundVolume(SoundSlots[slot], SlotVolume(slot));
  if (FileSound && SoundValid(FileSound)) SetSoundVolume(FileSound, MasterVolume());
  if (ModuleMusic && ModuleValid(ModuleMusic)) SetModuleVolume(ModuleMusic, MasterVolume());
  if (FileMovie && MusicValid(FileMovie)) SetMusicVolume(FileMovie, MasterVolume());
}

void ResetSoundState() {
  StopAllSound();
  PlayVolumeLeft = PlayVolumeRight = 100;
  // StopAllSound leaves an interrupt that is already due; only this reset drops it.
  PlayInterruptPending = 0;
  PlayInterruptSub.clear();
}

} // namespace tav
