// Real-time MIDI out: an in-process FluidSynth synthesiser with the General MIDI sound
// font, mixed into the sound output (platform/audio/sound_out.h). It takes MIDI 1.0
// short messages packed as one integer: status in bits 0-7, the first data byte in bits
// 8-15, the second in bits 16-23.
#pragma once
#include <cstdint>

namespace tav {

// Makes the synth on first use (the sound output must be open) and mixes it into the
// output; false when it cannot start.
bool OpenMidiSynth();
bool MidiSynthOpen();
void SendMidiShortMessage(uint32_t message);
// All notes and controllers off.
void ResetMidiSynth();
// Resets the synth and takes it out of the mix; it stays loaded for the next open.
void ReleaseMidiSynth();
// Frees the synth (the sound output closing).
void CloseMidiSynth();
// The last message handed to the synth and how many there were (for the tests).
uint32_t LastMidiShortMessage();
int64_t MidiShortMessageCount();

} // namespace tav
