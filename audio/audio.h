// The board's sound output as the PLAY statement drives it: synthesised tones, channel
// sounds and samples in ten looping sound slots, sound files and folders of them,
// modules with their samples as effects, real-time MIDI and speech; what the output is
// doing (AudioMode), the PLAY interrupts, the audio tick that notices the ends, and
// OPTION AUDIO, which gates PLAY.
//
// Everything runs on the GUI thread; the sound output (platform/audio) mixes on a thread
// of its own and is only handed commands. Without a sound output (SoundReady 0) every
// form still succeeds and sets its mode and status text, silently.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace tav {

// ---- What the output does (MM.INFO(SOUND) reads AudioMode, "PAUSED" while paused).
inline Text AudioMode = u"OFF"; // OFF TONE SOUND SAMPLE WAV FLAC MP3 MIDIFILE MODFILE TTS MIDI
inline int AudioPaused = 0;     // 1 while PLAY PAUSE is in force
inline int SoundReady = 0;      // 1 once the sound output started (start-up)

// ---- Sound slots: 0..7 the PLAY SOUND channels (2(n-1) left/both, 2(n-1)+1 right),
// 8 and 9 PLAY TONE and PLAY SAMPLE left and right.
constexpr int kSoundSlots = 10;
inline int SoundSlots[kSoundSlots] = {};       // sound handle looping in the slot; 0 empty
inline int SlotSide[kSoundSlots] = {};         // 0 left, 1 right, 2 both
inline int SlotLevel[kSoundSlots] = {};        // PLAY SOUND volume 0..25 (slots 0..7)
inline double SlotGain[kSoundSlots] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; // envelope 0..1

inline int PlayVolumeLeft = 100; // PLAY VOLUME, 0..100
inline int PlayVolumeRight = 100;

// ---- Inputs of the synthesiser.
constexpr int kUserWaveSize = 4096;
inline int UserWave[kUserWaveSize] = {}; // 0..4095, 2048 the zero line
inline int64_t UserWaveId = 0;           // PLAY LOAD SOUND count (0 = never loaded)
constexpr int kSampleTableSize = 4096;
inline double SampleWave[2][kSampleTableSize] = {}; // [side][i], +-32000 full scale
inline int SampleLength[2] = {};
inline int64_t SampleWaveId = 0; // PLAY SAMPLE count

// ---- Sample envelopes, one voice per side.
struct SampleVoice {
  int64_t Attack = 0, Decay = 0, Release = 0; // ms
  double Sustain = 0;                          // 0..1
  int64_t StartTime = 0;                       // ms clock of the PLAY SAMPLE
  int64_t ReleaseTime = 0;                     // ms clock of PLAY RELEASE; 0 not released
  double LevelAtRelease = 0;
  int Done = 0;
};
inline SampleVoice SampleVoices[2];

// ---- Timed ends and PLAY interrupt routines (upper-case SUB or label names).
inline int64_t ToneEndTime = 0;        // ms clock; 0 none
inline int64_t TonePauseRemainder = 0; // ms left of a timed tone when paused
inline Text ToneInterruptSub;
inline Text SampleInterruptSub;
inline Text SpeechInterruptSub;
inline Text ModuleInterruptSub;
inline Text FileInterruptSub;
inline int64_t AudioPollDue = 0; // ms clock of the next envelope and end check

// ---- File players.
inline int FileSound = 0;   // WAV or FLAC playing
inline int ModuleMusic = 0; // module playing
inline int FileMovie = 0;   // MP3 or MIDI file playing
inline int64_t MovieEndTime = 0;        // ms clock it counts as ended; 0 length unknown
inline int64_t MoviePauseRemainder = 0;
inline int MovieStarted = 0;
inline Text MoviePath;                  // PC path of the movie last loaded
inline int MovieInitTried = 0, MovieReady = 0;
inline Text ModulePath;                 // PC path of the playing module; "" none
inline int ModuleLastPosition = 0;
inline int ModulePausePosition = 0;
inline std::vector<Text> FolderFiles;   // PC paths of a played folder, in play order
inline int FolderCount = 0, FolderIndex = 0; // FolderIndex 1-based
inline Text HaltedPath;                 // MP3 stopped by PLAY HALT
inline int64_t HaltedPosition = 0;      // ms
inline int ModSampleChannels[5] = {};   // channels 1..4

inline int SpeechProcess = 0; // pid of the speech program; 0 none
inline int MidiOutHandle = 0; // 1 while real-time MIDI out is open

// ---- OPTION AUDIO (the text and pins are kept in the settings: AudioOptionText,
// AudioPins).
// OPTION AUDIO left, right | SPI|VS1053|I2S pin, pin [, ...] | DISABLE (cursor after AUDIO)
void CmdOptionAudio();
// Whether PLAY may run: an OPTION AUDIO is in force.
bool AudioEnabled();
// The audio share of the system-pin reclaim: frees the pins audio held and gives the
// option's pins their owners ("AUDIO L"/"AUDIO R" for the PWM pair, "AUDIO 1", "AUDIO 2"
// ... otherwise); without pins the option text is emptied too.
void ClaimAudioPins();

// ---- The PLAY statement.
void CmdPlay(std::u16string_view text);

// ---- Shared operations.
// Start-up: opens the sound output (SoundReady), then ResetSoundState.
void StartSoundEngine();
// Start-up of a run without windows (basrun): only ResetSoundState; the sound output
// opens at the first PLAY (EnsureSoundEngine), so a program that plays nothing does not
// wait for the sound device to open and close.
void DeferSoundEngine();
void EnsureSoundEngine();
// Exit: every sound stopped, the speech program ended, the output closed.
void StopSoundEngine();
void StopAllSound();
void StopFilePlayers();
void SetAudioPaused(int paused);
void RefreshSoundVolumes();
// Before and after every run, and at start-up: silence at full volume.
void ResetSoundState();
// The audio tick: ends of tones, samples, speech, modules and files; PLAY interrupts.
void AudioTick();
// When AudioTick next has work (ms clock; INT64_MAX for none): the end of a timed tone,
// else its next check while a sample, speech, module or file plays.
int64_t AudioTickDue(int64_t now);

// ---- Slots and synthesis.
int SlotVolume(int slot);
int MasterVolume();
void PlayInSlot(int slot, int sound);
void StopSlot(int slot);
void PlayToneSide(int side, double frequency);
int SynthesiseSound(int slot, char16_t wave, double frequency, int side, double amplitude);
// The synthesis cache's size (tests watch the purge).
int SynthCacheSize();
// A WAV image of a synthesised sound (stereo 16-bit at 44100 Hz); random(a, b) draws
// a whole number a..b for the noise waves.
std::vector<uint8_t> BuildSynthWav(char16_t wave, double frequency, int side, double amplitude);
// The 44-byte RIFF header of a PCM WAV image.
void WriteWavHeader(std::vector<uint8_t>& image, int channels, int rate, int bitsPerSample,
                    uint32_t dataSize);

// ---- Samples.
double SampleEnvelope(int side, int64_t now, int& done);

// ---- Module samples: sample n of the module file's bytes as a mono 8-bit WAV image;
// empty when the sample is empty or lies past the end of the file.
std::vector<uint8_t> ModSampleWav(const std::vector<uint8_t>& module, int n);

// ---- Speech: the words per minute of the PC's synthesiser for a rate of -10..10.
int SpeechWordsPerMinute(int rate);

} // namespace tav
