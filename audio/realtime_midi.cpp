// Real-time MIDI: PLAY MIDI opens the PC's MIDI synth (an in-process FluidSynth), PLAY
// NOTE and PLAY MIDI CMD send it MIDI 1.0 short messages.
#include "audio/audio.h"
#include "audio/audio_private.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "language/number_format.h"
#include "platform/midi/midi_synth.h"

namespace tav {

namespace {

constexpr const char* kNoteOnUsage = "Use PLAY NOTE ON channel%, note%, velocity%";

// 1 when the MIDI output is open.
int OpenMidiOut() {
  if (MidiOutHandle) return 1;
  if (OpenMidiSynth()) MidiOutHandle = 1;
  return MidiOutHandle;
}

// Sent only while the output is open, the sound not muted and not paused: a note sent
// meanwhile is not heard later.
void SendMidiMessage(uint32_t message) {
  if (MidiOutHandle && !SoundMutedSetting() && !AudioPaused) SendMidiShortMessage(message);
}

bool RoundedNumber(int64_t& out) {
  out = RoundToInt64(EvaluateNumber());
  return !ErrorPending;
}

bool NeedMidiMode() {
  if (AudioMode == u"MIDI") return true;
  RaiseError(u"Use PLAY MIDI first");
  return false;
}

void OpenOrRaise() {
  StopAllSound();
  if (!OpenMidiOut()) {
    RaiseError(u"PLAY MIDI: the PC's MIDI synth (FluidSynth) couldn't be opened");
    return;
  }
  AudioMode = u"MIDI";
}

} // namespace

void CloseMidiOut() {
  ReleaseMidiSynth();
  MidiOutHandle = 0;
}

void ResetMidiOut() { ResetMidiSynth(); }

// PLAY MIDI | PLAY MIDI CMD cmd%, data1%, data2% | PLAY MIDI TEST n
void PlayMidi() {
  if (MatchKeyword(u"CMD")) {
    int64_t cmd = 0, d1 = 0, d2 = 0;
    const char* usage = "Use PLAY MIDI CMD cmd%, data1%, data2%";
    if (!RoundedNumber(cmd) || !ExpectComma(usage) || !RoundedNumber(d1) || !ExpectComma(usage) ||
        !RoundedNumber(d2))
      return;
    ExpectEndOfStatement();
    if (ErrorPending || !NeedMidiMode()) return;
    SendMidiMessage(uint32_t((cmd & 0xFF) | ((d1 & 0x7F) << 8) | ((d2 & 0x7F) << 16)));
  } else if (MatchKeyword(u"TEST")) {
    int64_t n = 0;
    if (!RoundedNumber(n)) return;
    ExpectEndOfStatement();
    if (ErrorPending) return;
    if (n < 0 || n > 3) {
      RaiseError(u"PLAY MIDI TEST: 0 to 3");
      return;
    }
    OpenOrRaise();
    if (!ErrorPending && n >= 1)
      AudioStatus(u"PLAY MIDI TEST " + FormatNumber(double(n)) +
                  u": the VS1053 test sounds aren't simulated (real-time mode is on)");
  } else {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    OpenOrRaise();
    if (!ErrorPending) AudioStatus(u"PLAY MIDI: real-time MIDI through the PC's synth (FluidSynth)");
  }
}

// PLAY NOTE ON channel%, note%, velocity% | PLAY NOTE OFF channel%, note% [, velocity%]
void PlayNote() {
  uint32_t status = 0;
  if (MatchKeyword(u"ON")) {
    status = 0x90;
  } else if (MatchKeyword(u"OFF")) {
    status = 0x80;
  } else {
    RaiseError(u"Use PLAY NOTE ON channel%, note%, velocity% or PLAY NOTE OFF channel%, note% "
               u"[, velocity%]");
    return;
  }
  int64_t channel = 0, note = 0, velocity = 64;
  if (!RoundedNumber(channel) || !ExpectComma(kNoteOnUsage) || !RoundedNumber(note)) return;
  if (AcceptToken(u",")) {
    if (!RoundedNumber(velocity)) return;
  } else if (status == 0x90) {
    RaiseError(kNoteOnUsage);
    return;
  }
  ExpectEndOfStatement();
  if (ErrorPending || !NeedMidiMode()) return;
  if (channel < 0 || channel > 15 || note < 0 || note > 127 || velocity < 0 || velocity > 127) {
    RaiseError(u"PLAY NOTE: channel 0 to 15, note and velocity 0 to 127");
    return;
  }
  SendMidiMessage(status | uint32_t(channel & 15) | uint32_t(note << 8) | uint32_t(velocity << 16));
}

} // namespace tav
