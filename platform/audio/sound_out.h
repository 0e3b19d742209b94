// The PC's sound output: one SDL2 device (44100 Hz, stereo, 16-bit) mixed by SDL2_mixer.
// Three players live behind it:
//   - sounds: WAV images in memory, WAV and FLAC files; each sound plays on a mixer
//     channel of its own, once or looped, at a volume of 0..100;
//   - music: one MP3 or MIDI file at a time (MIDI through FluidSynth and the General
//     MIDI sound font), with its length, position, pause and seek;
//   - module: one tracker module at a time, rendered by libmodplug into the mixer's
//     music stream, looping by itself and reporting its order position.
// Handles are small positive integers, 0 for none; a handle that was freed (or never
// made) is simply "not valid" and every call on it does nothing.
//
// With no usable sound device the output falls back to SDL's dummy driver, so programs
// behave as with sound, silently. Everything here runs on the GUI thread; the mixer's
// own thread only reads what these calls hand it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tav {

// Opens the output; false only when SDL itself cannot start. A second call while open
// returns true at once.
bool OpenSoundOutput();
void CloseSoundOutput();
bool SoundOutputOpen();
// The SDL audio driver in use ("dummy", "disk", "pulseaudio" ...), "" when closed.
std::string SoundDriverName();

// ---- Sounds (chunks).
// A sound from a complete WAV image in memory (the bytes are copied); 0 when refused.
int MakeSoundFromWav(const uint8_t* bytes, size_t size);
// A sound from a WAV or FLAC file (UTF-8 path); 0 when it cannot be read.
int LoadSoundFile(const std::string& path);
bool SoundValid(int sound);
// Starts the sound from its beginning (restarting it if it plays already).
void PlaySound(int sound, bool looped, int volume);
void SetSoundVolume(int sound, int volume); // 0..100
void PauseSound(int sound);
void ResumeSound(int sound);
void StopSound(int sound);
void FreeSound(int sound); // stops it first
// True while the sound plays (a paused sound still counts as playing).
bool SoundPlaying(int sound);
bool SoundPaused(int sound);

// ---- Music (MP3 and MIDI files), one at a time.
// Prepares the decoders (MP3, MIDI with the sound font); false when unavailable.
bool InitMusicPlayer();
int LoadMusicFile(const std::string& path); // 0 when it cannot be read
bool MusicValid(int music);
void PlayMusic(int music, int volume); // once
void SetMusicVolume(int music, int volume);
void PauseMusic(int music);
void ResumeMusic(int music);
void FreeMusic(int music);  // stops it first
bool MusicPlaying(int music); // false once it has stopped (paused counts as playing)
int64_t MusicLengthMs(int music);   // 0 when the decoder cannot tell
int64_t MusicPositionMs(int music); // -1 when unknown
void SeekMusicMs(int music, int64_t ms);
// The length of a music file without playing it; 0 when unknown.
int64_t MusicFileLengthMs(const std::string& path);

// ---- Modules (libmodplug), one at a time; they loop by themselves.
int LoadModuleFile(const std::string& path); // 0 when it cannot be read
bool ModuleValid(int module);
void PlayModule(int module, int volume);
void SetModuleVolume(int module, int volume);
void StopModule(int module); // silent, position kept
void FreeModule(int module);
int ModulePosition(int module); // the order index playing, -1 when not valid
void SetModulePosition(int module, int position);

// ---- A source mixed over everything (the real-time MIDI synth): called on the mixer's
// thread with interleaved stereo 16-bit frames to fill (frames = samples / 2). Setting it
// (or nullptr) returns once no mix runs with the source it replaced.
using MixSourceFunction = void (*)(int16_t* samples, int frames);
void SetExtraMixSource(MixSourceFunction source);

} // namespace tav
