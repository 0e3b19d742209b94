// The audio tick, once per run slice: notices the ends of timed tones, samples, speech,
// modules and files, moves on through a folder, and makes the PLAY interrupt due.
#include <algorithm>
#include <cstdint>

#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/clock.h"
#include "interpreter/interrupt_sources.h"
#include "platform/audio/sound_out.h"
#include "platform/speech/speech_process.h"
#include "core/run_state.h"

namespace tav {

namespace {

// Each pass compares the shared playing state with the clock and the players, tidies up what has
// ended, sets AudioMode to OFF and hands the routine to MakeDue. Timed tones are checked on every
// call, while the other checks wait for AudioPollDue and stop during a pause. Only one PLAY
// interrupt can be pending, so a later end replaces the routine of an earlier one.
void MakeDue(const Text& routine) {
  if (routine.empty()) return;
  PlayInterruptSub = routine;
  PlayInterruptPending = 1;
  SignalInterrupt();
}

void StepSampleEnvelopes(int64_t now) {
  for (int side = 0; side < 2; ++side) {
    SampleVoice& v = SampleVoices[side];
    if (v.Done) continue;
    const int slot = 8 + side;
    int done = 0;
    // The gain is stored before SlotVolume is asked for the slot's new level.
    SlotGain[slot] = SampleEnvelope(side, now, done);
    if (done) {
      v.Done = 1;
      StopSlot(slot);
    } else if (SoundSlots[slot] && SoundValid(SoundSlots[slot])) {
      SetSoundVolume(SoundSlots[slot], SlotVolume(slot));
    }
  }
  // Both sides must finish before the sample counts as ended. The mode then leaves SAMPLE, so
  // AudioTick does not come here again for it.
  if (SampleVoices[0].Done && SampleVoices[1].Done) {
    AudioMode = u"OFF";
    MakeDue(SampleInterruptSub);
    SampleInterruptSub.clear();
  }
}

// A file, module or movie that has ended: 1.
int FilePlayersEnded(int64_t now) {
  int ended = 0;
  if (FileSound && SoundValid(FileSound) && !SoundPlaying(FileSound)) {
    FreeSound(FileSound);
    FileSound = 0;
    ended = 1;
  }
  if (FileMovie && MusicValid(FileMovie)) {
    const bool playing = MusicPlaying(FileMovie);
    if (playing) MovieStarted = 1;
    // A known length ends the movie by the clock. With none, silence counts only after it has been
    // heard playing, so a slow start is not taken for the end.
    if ((MovieEndTime >= 1 && now >= MovieEndTime) ||
        (MovieEndTime == 0 && !playing && MovieStarted)) {
      FreeMusic(FileMovie);
      FileMovie = 0;
      ended = 1;
    }
  }
  return ended;
}

} // namespace

int64_t AudioTickDue(int64_t now) {
  int64_t due = ToneEndTime != 0 ? ToneEndTime : INT64_MAX;
  const bool playing = AudioMode == u"SAMPLE" || SpeechProcess || ModuleMusic || FileSound ||
                       FileMovie;
  // With a file playing, a check due at 4010 and a tone ending at 5000, the answer is 4010; an
  // overdue check gives now.
  if (playing && AudioPaused != 1) due = std::min(due, std::max(AudioPollDue, now));
  return due;
}

void AudioTick() {
  const int64_t now = NowMs();
  if (ToneEndTime != 0 && now >= ToneEndTime) {
    ToneEndTime = 0;
    StopSlot(8);
    StopSlot(9);
    AudioMode = u"OFF";
    MakeDue(ToneInterruptSub);
  }
  if (AudioPaused == 1 || now < AudioPollDue) return;
  AudioPollDue = now + 10;

  if (AudioMode == u"SAMPLE") StepSampleEnvelopes(now);

  if (SpeechProcess && !SpeechProcessRunning(SpeechProcess)) {
    SpeechProcess = 0;
    AudioMode = u"OFF";
    MakeDue(SpeechInterruptSub);
    SpeechInterruptSub.clear();
  }

  // A position that falls back, say from 12 to 0, means the module has wrapped round. Without an
  // interrupt routine it is not watched and plays on.
  if (ModuleMusic && ModuleValid(ModuleMusic) && !ModuleInterruptSub.empty()) {
    const int position = ModulePosition(ModuleMusic);
    if (position >= ModuleLastPosition) {
      ModuleLastPosition = position;
    } else {
      StopFilePlayers();
      ModulePath.clear();
      AudioMode = u"OFF";
      MakeDue(ModuleInterruptSub);
      ModuleInterruptSub.clear();
    }
  }

  if (!FilePlayersEnded(now)) return;
  if (FolderCount >= 1 && FolderIndex < FolderCount) {
    // FolderIndex counts from 1: going from file 1 to 2 plays element 1. AudioMode still names the
    // kind, and a file that fails to start ends the whole folder.
    ++FolderIndex;
    if (PlayAudioFile(AudioMode, FolderFiles[size_t(FolderIndex - 1)])) return;
  }
  AudioMode = u"OFF";
  FolderCount = 0;
  FolderFiles.clear();
  MakeDue(FileInterruptSub);
  FileInterruptSub.clear();
}

} // namespace tav
