// What the audio files share among themselves: the settings they read, the status bar,
// and the PLAY sub-command handlers that CmdPlay dispatches to.
#pragma once
#include <string_view>

#include "core/text.h"

namespace tav {

// The Mute Sound switch (kept in the settings).
bool SoundMutedSetting();
// The main window's status bar.
void AudioStatus(const Text& text);
// Numbers in status texts: up to ten decimals, no trailing zeros (440, 440.5).
Text StatusNumber(double x);

// The interrupt argument of a PLAY form at the cursor: the upper-case name of a SUB,
// FUNCTION or label; "PLAY: interrupt routine NAME not found" otherwise.
Text FindPlayInterrupt();

// Starts one file of a kind ("WAV", "FLAC", "MP3", "MIDIFILE", "MODFILE"); 1 when it plays
// (or counts as playing without a sound output).
int PlayAudioFile(const Text& kind, const Text& pcPath);

// Real-time MIDI out: reset and close (StopAllSound), reset only (PLAY PAUSE).
void CloseMidiOut();
void ResetMidiOut();

// The PLAY sub-commands; the cursor stands after the sub-command word.
void PlayTone();
void PlaySoundCommand();
void PlaySample();
void PlayRelease();
void PlayLoadSound();
void PlayFile(const Text& kind);
void PlayNextOrPrevious(bool next);
void PlayHalt();
void PlayContinue();
void PlayModSample();
void PlayMidi();
void PlayNote();
void PlayTts();

} // namespace tav
