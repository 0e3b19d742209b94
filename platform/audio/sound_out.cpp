// SDL2 + SDL2_mixer behind the sound output of sound_out.h; libmodplug for modules. The
// libraries are opened when the output first opens (modplug: at the first module), so a
// run without sound loads none of them.
#include "platform/audio/sound_out.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <libmodplug/modplug.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/loader/library_loader.h"

namespace tav {

namespace {

// Plays sounds, music and modules through one mixer and hands out integer handles for them.
// OpenSoundOutput loads the libraries and must succeed before anything can be loaded; the loaders
// put their objects into maps, and later calls look the handle up and do nothing, or return a
// neutral value, when it is unknown. Modules are rendered by ModuleHook and an extra source is
// added by PostMix, both on the mixer's thread. ModuleLock therefore guards the module state, and
// hooks are removed before what they use is freed.
#define TAV_SDL_FUNCTIONS(X)                                                                   \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_SetHintWithPriority) X(SDL_ResetHint)        \
  X(SDL_GetCurrentAudioDriver) X(SDL_RWFromConstMem)
// Each list is expanded twice, once to declare the function pointers and once to fill the table
// the loader uses. A function added here therefore gets both, and calls must go through the Mixer
// struct.
#define TAV_MIXER_FUNCTIONS(X)                                                                 \
  X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_FreeChunk) X(Mix_FreeMusic) X(Mix_GetChunk)  \
  X(Mix_GetMusicPosition) X(Mix_HaltChannel) X(Mix_HaltMusic) X(Mix_HookMusic) X(Mix_Init)     \
  X(Mix_LoadMUS) X(Mix_LoadWAV) X(Mix_LoadWAV_RW) X(Mix_MusicDuration) X(Mix_OpenAudio)        \
  X(Mix_Pause) X(Mix_PauseMusic) X(Mix_Paused) X(Mix_PlayChannel) X(Mix_PlayMusic)             \
  X(Mix_Playing) X(Mix_PlayingMusic) X(Mix_Quit) X(Mix_Resume) X(Mix_ResumeMusic)              \
  X(Mix_SetMusicPosition) X(Mix_SetPostMix) X(Mix_SetSoundFonts) X(Mix_Volume)                 \
  X(Mix_VolumeMusic)
#define TAV_MODPLUG_FUNCTIONS(X)                                                               \
  X(ModPlug_GetCurrentOrder) X(ModPlug_GetSettings) X(ModPlug_Load) X(ModPlug_Read)            \
  X(ModPlug_SeekOrder) X(ModPlug_SetSettings) X(ModPlug_Unload)

// The pointers can be called only after the matching library has been loaded.
struct {
  TAV_SDL_FUNCTIONS(TAV_FUNCTION_POINTER)
} Sdl;
struct {
  TAV_MIXER_FUNCTIONS(TAV_FUNCTION_POINTER)
} Mixer;
struct {
  TAV_MODPLUG_FUNCTIONS(TAV_FUNCTION_POINTER)
} ModPlug;

#define TAV_SDL_ENTRY(name) TAV_FUNCTION_ENTRY(Sdl, name),
#define TAV_MIXER_ENTRY(name) TAV_FUNCTION_ENTRY(Mixer, name),
#define TAV_MODPLUG_ENTRY(name) TAV_FUNCTION_ENTRY(ModPlug, name),
OptionalLibrary SdlLibrary{"sound (SDL2)",
                           {"libSDL2-2.0.so.0", "libSDL2.so"},
                           {TAV_SDL_FUNCTIONS(TAV_SDL_ENTRY)}};
OptionalLibrary MixerLibrary{"sound (SDL2_mixer)",
                             {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"},
                             {TAV_MIXER_FUNCTIONS(TAV_MIXER_ENTRY)}};
OptionalLibrary ModPlugLibrary{"module playback (libmodplug)",
                               {"libmodplug.so.1", "libmodplug.so"},
                               {TAV_MODPLUG_FUNCTIONS(TAV_MODPLUG_ENTRY)}};

constexpr int kRate = 44100;
constexpr int kMixChannels = 32;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool Open = false;
// One counter serves sounds, music and modules, so a number never belongs to two kinds. It starts
// at 1 because 0 means failure, and closing the output doesn't reset it, so old handles don't come
// to name new objects.
int NextHandle = 1;

struct SoundEntry {
  Mix_Chunk* chunk = nullptr;
  int channel = -1; // the mixer channel it was last started on
};
std::map<int, SoundEntry> Sounds;

std::map<int, Mix_Music*> Musics;
// Remembers that initialisation was tried, so a failure isn't repeated at each call.
bool MusicInitTried = false;
bool MusicReady = false;

// The module playing through the music hook. The mixer thread reads it under the lock.
struct ModuleEntry {
  ModPlugFile* file = nullptr;
  // A silent module stays loaded and keeps its position; the hook just writes zeros.
  bool silent = true;
  int volume = 100;
};
std::mutex ModuleLock;
std::map<int, ModuleEntry> Modules;
int HookedModule = 0; // the module the hook renders, 0 none

// Atomic because it is set by the caller's thread and read on the mixer's.
std::atomic<MixSourceFunction> ExtraSource{nullptr};
std::vector<int16_t> ExtraBuffer; // touched on the mixer thread only

// Limits the volume to 0 to 100 and scales it to the mixer's range, where the maximum is 128: 50
// becomes 64 and 33 becomes 42.
int MixerVolume(int volume) {
  if (volume < 0) volume = 0;
  if (volume > 100) volume = 100;
  return volume * MIX_MAX_VOLUME / 100;
}

SoundEntry* FindSound(int sound) {
  auto it = Sounds.find(sound);
  return it == Sounds.end() ? nullptr : &it->second;
}

// The channel the sound plays on now, -1 when it is not on any.
int LiveChannel(const SoundEntry& e) {
  // The mixer reuses channels, so the remembered one counts only while it still holds this sound's
  // chunk. It goes on holding it after the sound has ended, which is why SoundPlaying asks the
  // mixer as well.
  if (e.channel < 0 || Mixer.Mix_GetChunk(e.channel) != e.chunk) return -1;
  return e.channel;
}

Mix_Music* FindMusic(int music) {
  auto it = Musics.find(music);
  return it == Musics.end() ? nullptr : it->second;
}

// Fills the mixer's music buffer with len bytes. The lock is held while rendering, so a module
// can't be unloaded halfway through a read.
void SDLCALL ModuleHook(void*, Uint8* stream, int len) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(HookedModule);
  if (it == Modules.end() || it->second.silent || !it->second.file) {
    std::memset(stream, 0, size_t(len));
    return;
  }
  // A module plays round and round: at its end it starts again from the first position.
  int got = ModPlug.ModPlug_Read(it->second.file, stream, len);
  // A short read means the end was reached; the rest of the buffer is filled from the start, and
  // whatever is still missing becomes silence.
  if (got < len) {
    ModPlug.ModPlug_SeekOrder(it->second.file, 0);
    got += ModPlug.ModPlug_Read(it->second.file, stream + got, len - got);
  }
  if (got < len) std::memset(stream + got, 0, size_t(len - got));
  const int volume = it->second.volume;
  if (volume < 100) {
    auto* s = reinterpret_cast<int16_t*>(stream);
    // len counts bytes and a sample takes two. At volume 50 a sample of 1000 becomes 500.
    for (int i = 0; i < len / 2; ++i) s[i] = int16_t(s[i] * volume / 100);
  }
}

void SDLCALL PostMix(void*, Uint8* stream, int len) {
  MixSourceFunction source = ExtraSource.load();
  if (!source) return;
  // Samples of both channels together, while the source is given stereo frames: 4096 bytes are
  // 2048 samples and 1024 frames.
  const int samples = len / 2;
  if (int(ExtraBuffer.size()) < samples) ExtraBuffer.resize(size_t(samples));
  // Cleared on each call, so anything the source leaves unwritten adds nothing to the mix.
  std::fill(ExtraBuffer.begin(), ExtraBuffer.begin() + samples, int16_t(0));
  source(ExtraBuffer.data(), samples / 2);
  auto* out = reinterpret_cast<int16_t*>(stream);
  for (int i = 0; i < samples; ++i) {
    // Added as int and then limited, since wrapping round would be heard as loud noise: 30000 +
    // 10000 gives 32767.
    int v = out[i] + ExtraBuffer[size_t(i)];
    out[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
}

bool OpenMixer() {
  // Asks for 16-bit stereo, the layout that ModuleHook and PostMix work in. A buffer of 1024
  // frames lasts about 23 ms.
  if (Mixer.Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) return false;
  Mixer.Mix_AllocateChannels(kMixChannels);
  return true;
}

// The sound library's device probe writes its failures (no card, no server) straight to
// standard error, where they would read as Tavrino's own errors on a machine without
// sound; the probe runs with standard error closed, and the dummy driver takes over.
class QuietStandardError {
public:
  QuietStandardError() {
    // Text already buffered must go out before descriptor 2 is pointed at /dev/null, or it would
    // be lost. The change covers the whole process, so the object should live only briefly.
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved copy there would be no way back, so standard error is then left as it is.
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
  int saved_ = -1;
};

bool OpenRealDevice() {
  QuietStandardError quiet;
  if (Sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (OpenMixer()) return true;
  // Undoes the initialisation, so that OpenSoundOutput can start the audio part again with the
  // dummy driver.
  Sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

} // namespace

bool OpenSoundOutput() {
  if (Open) return true;
  if (!LoadOptionalLibrary(SdlLibrary) || !LoadOptionalLibrary(MixerLibrary)) return false;
  // SIGINT and SIGTERM are Tavrino's own (they end it); the library would otherwise catch
  // them into a quit event of its own that nobody reads.
  Sdl.SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  bool sdl = true;
  if (!OpenRealDevice()) {
    // No device (a headless machine, a server): the dummy driver plays silently at the
    // pace of a real device, so every sound still starts and ends.
    Sdl.SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    sdl = Sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The hint is needed only during the call above; resetting it lets a later opening try the
    // real device again.
    Sdl.SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!sdl) return false;
    if (!OpenMixer()) {
      Sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
  }
  Mixer.Mix_SetPostMix(PostMix, nullptr);
  Open = true;
  return true;
}

// Order matters: the callbacks come off and playback halts before chunks, music and modules are
// freed, as the mixer's thread could still be reading them. All handles become invalid.
void CloseSoundOutput() {
  if (!Open) return;
  Mixer.Mix_HookMusic(nullptr, nullptr);
  Mixer.Mix_SetPostMix(nullptr, nullptr);
  Mixer.Mix_HaltChannel(-1);
  Mixer.Mix_HaltMusic();
  for (auto& [h, e] : Sounds) Mixer.Mix_FreeChunk(e.chunk);
  Sounds.clear();
  for (auto& [h, m] : Musics) Mixer.Mix_FreeMusic(m);
  Musics.clear();
  {
    std::lock_guard<std::mutex> lock(ModuleLock);
    for (auto& [h, m] : Modules) ModPlug.ModPlug_Unload(m.file);
    Modules.clear();
    HookedModule = 0;
  }
  Mixer.Mix_CloseAudio();
  if (MusicReady) Mixer.Mix_Quit();
  // Lets InitMusicPlayer try again after the output is reopened.
  MusicInitTried = MusicReady = false;
  Sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Open = false;
}

bool SoundOutputOpen() { return Open; }

std::string SoundDriverName() {
  if (!Open) return "";
  const char* name = Sdl.SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

// ---- Sounds

int MakeSoundFromWav(const uint8_t* bytes, size_t size) {
  // The size is passed on as an int, so larger blocks are refused.
  if (!Open || !bytes || size == 0 || size > 0x7fffffff) return 0;
  SDL_RWops* rw = Sdl.SDL_RWFromConstMem(bytes, int(size));
  if (!rw) return 0;
  // The 1 makes the mixer close rw itself, also on failure. The samples are decoded into the
  // chunk, so the caller's bytes aren't needed afterwards.
  Mix_Chunk* chunk = Mixer.Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return 0;
  const int h = NextHandle++;
  Sounds[h] = SoundEntry{chunk, -1};
  return h;
}

int LoadSoundFile(const std::string& path) {
  if (!Open) return 0;
  Mix_Chunk* chunk = Mixer.Mix_LoadWAV(path.c_str());
  if (!chunk) return 0;
  const int h = NextHandle++;
  Sounds[h] = SoundEntry{chunk, -1};
  return h;
}

bool SoundValid(int sound) { return FindSound(sound) != nullptr; }

void PlaySound(int sound, bool looped, int volume) {
  SoundEntry* e = FindSound(sound);
  if (!e) return;
  const int live = LiveChannel(*e);
  // A sound plays on one channel at most, so starting it again cuts off the earlier run.
  if (live >= 0) Mixer.Mix_HaltChannel(live);
  // A free channel, never one that another sound is paused on.
  int channel = -1;
  for (int c = 0; c < kMixChannels && channel < 0; ++c)
    if (!Mixer.Mix_Playing(c)) channel = c;
  // With all 32 channels taken, the sound is dropped without any report.
  if (channel < 0) return;
  // The volume is set before the start, because the channel still has that of its last sound.
  Mixer.Mix_Volume(channel, MixerVolume(volume));
  e->channel = Mixer.Mix_PlayChannel(channel, e->chunk, looped ? -1 : 0);
}

void SetSoundVolume(int sound, int volume) {
  SoundEntry* e = FindSound(sound);
  if (!e) return;
  const int c = LiveChannel(*e);
  if (c >= 0) Mixer.Mix_Volume(c, MixerVolume(volume));
}

void PauseSound(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  if (c >= 0) Mixer.Mix_Pause(c);
}

void ResumeSound(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  if (c >= 0) Mixer.Mix_Resume(c);
}

void StopSound(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  if (c >= 0) Mixer.Mix_HaltChannel(c);
  // Forgetting the channel makes later pause, resume and volume calls do nothing until the sound
  // is played again.
  if (e) e->channel = -1;
}

void FreeSound(int sound) {
  SoundEntry* e = FindSound(sound);
  if (!e) return;
  // Stopped first, so that no channel is playing the chunk when it is freed.
  StopSound(sound);
  Mixer.Mix_FreeChunk(e->chunk);
  Sounds.erase(sound);
}

bool SoundPlaying(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  // The mixer counts a paused channel as playing, so a paused sound gives true here too.
  return c >= 0 && Mixer.Mix_Playing(c);
}

bool SoundPaused(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  return c >= 0 && Mixer.Mix_Paused(c);
}

// ---- Music

bool InitMusicPlayer() {
  if (!Open) return false;
  // The first outcome holds until the output is closed.
  if (MusicInitTried) return MusicReady;
  MusicInitTried = true;
  const int want = MIX_INIT_MP3 | MIX_INIT_MID;
  // One of the two decoders is enough to count as ready; files of the other kind then simply fail
  // to load.
  MusicReady = (Mixer.Mix_Init(want) & want) != 0;
  if (MusicReady) Mixer.Mix_SetSoundFonts(kSoundFont);
  return MusicReady;
}

int LoadMusicFile(const std::string& path) {
  if (!Open) return 0;
  Mix_Music* m = Mixer.Mix_LoadMUS(path.c_str());
  if (!m) return 0;
  const int h = NextHandle++;
  Musics[h] = m;
  return h;
}

bool MusicValid(int music) { return FindMusic(music) != nullptr; }

void PlayMusic(int music, int volume) {
  Mix_Music* m = FindMusic(music);
  if (!m) return;
  // A hook replaces the mixer's own music, so a module's hook must go before this music can be
  // heard. The 0 below asks for no repeats.
  Mixer.Mix_HookMusic(nullptr, nullptr);
  Mixer.Mix_VolumeMusic(MixerVolume(volume));
  Mixer.Mix_PlayMusic(m, 0);
}

// The mixer has a single music stream. Here and in the pause, resume, seek and playing calls, the
// handle is only checked for validity, and the action applies to whichever music is current.
void SetMusicVolume(int music, int volume) {
  if (FindMusic(music)) Mixer.Mix_VolumeMusic(MixerVolume(volume));
}

void PauseMusic(int music) {
  if (FindMusic(music)) Mixer.Mix_PauseMusic();
}

void ResumeMusic(int music) {
  if (FindMusic(music)) Mixer.Mix_ResumeMusic();
}

void FreeMusic(int music) {
  Mix_Music* m = FindMusic(music);
  if (!m) return;
  Mixer.Mix_FreeMusic(m); // halts it when it is the one playing
  Musics.erase(music);
}

bool MusicPlaying(int music) { return FindMusic(music) && Mixer.Mix_PlayingMusic(); }

int64_t MusicLengthMs(int music) {
  Mix_Music* m = FindMusic(music);
  if (!m) return 0;
  const double seconds = Mixer.Mix_MusicDuration(m);
  // The mixer gives a negative duration when it can't tell, which becomes 0; 2.5 seconds becomes
  // 2500.
  return seconds > 0 ? int64_t(seconds * 1000.0) : 0;
}

int64_t MusicPositionMs(int music) {
  Mix_Music* m = FindMusic(music);
  if (!m) return -1;
  const double seconds = Mixer.Mix_GetMusicPosition(m);
  // Here 0 is a real position, so -1 stands for unknown.
  return seconds >= 0 ? int64_t(seconds * 1000.0) : -1;
}

void SeekMusicMs(int music, int64_t ms) {
  // Zero and negative times are ignored, so this can't be used to go back to the start.
  if (FindMusic(music) && ms > 0) Mixer.Mix_SetMusicPosition(double(ms) / 1000.0);
}

int64_t MusicFileLengthMs(const std::string& path) {
  if (!Open) return 0;
  // Loaded only to be measured: no handle is made, and the music is freed before returning.
  Mix_Music* m = Mixer.Mix_LoadMUS(path.c_str());
  if (!m) return 0;
  const double seconds = Mixer.Mix_MusicDuration(m);
  Mixer.Mix_FreeMusic(m);
  return seconds > 0 ? int64_t(seconds * 1000.0) : 0;
}

// ---- Modules

int LoadModuleFile(const std::string& path) {
  if (!Open) return 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::vector<char> bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    // Stops at the first block that takes the total past 64 MiB; the check after the loop then
    // refuses the file, so a cut-off module is never loaded.
    if (bytes.size() > (64u << 20)) break; // no module is that big
  }
  std::fclose(f);
  if (bytes.empty() || bytes.size() > (64u << 20)) return 0;
  if (!LoadOptionalLibrary(ModPlugLibrary)) return 0;
  ModPlug_Settings s;
  // Starting from the current settings leaves the fields not named here as they were. The format
  // must match the mixer's, and channels, bits, rate and loop count take effect at the next load,
  // so this comes before ModPlug_Load.
  ModPlug.ModPlug_GetSettings(&s);
  s.mFlags = MODPLUG_ENABLE_OVERSAMPLING;
  s.mChannels = 2;
  s.mBits = 16;
  s.mFrequency = kRate;
  s.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
  s.mLoopCount = 0; // the hook starts it again itself
  ModPlug.ModPlug_SetSettings(&s);
  ModPlugFile* file = ModPlug.ModPlug_Load(bytes.data(), int(bytes.size()));
  if (!file) return 0;
  std::lock_guard<std::mutex> lock(ModuleLock);
  const int h = NextHandle++;
  // Starts out silent; nothing is heard until PlayModule hooks it.
  Modules[h] = ModuleEntry{file, true, 100};
  return h;
}

bool ModuleValid(int module) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  return Modules.count(module) != 0;
}

void PlayModule(int module, int volume) {
  {
    // The lock is released before the mixer calls below. They wait for the mixer's own lock, which
    // its thread holds while ModuleHook waits for ModuleLock, so keeping both would deadlock. The
    // position isn't touched, so a stopped module goes on where it was.
    std::lock_guard<std::mutex> lock(ModuleLock);
    auto it = Modules.find(module);
    if (it == Modules.end()) return;
    it->second.volume = volume;
    it->second.silent = false;
    HookedModule = module;
  }
  Mixer.Mix_HaltMusic();
  Mixer.Mix_HookMusic(ModuleHook, nullptr);
}

void SetModuleVolume(int module, int volume) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  if (it != Modules.end()) it->second.volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
}

void StopModule(int module) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  // The hook stays installed and writes silence, which needs no call to the mixer.
  if (it != Modules.end()) it->second.silent = true;
}

void FreeModule(int module) {
  bool hooked;
  {
    std::lock_guard<std::mutex> lock(ModuleLock);
    // Only read under the lock, which must be free again while the hook is being removed.
    hooked = HookedModule == module;
  }
  if (hooked) Mixer.Mix_HookMusic(nullptr, nullptr); // waits for the mixer to leave the hook
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  if (it == Modules.end()) return;
  ModPlug.ModPlug_Unload(it->second.file);
  Modules.erase(it);
  if (hooked) HookedModule = 0;
}

int ModulePosition(int module) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  // The position is an index into the module's order list, not a time; -1 means an unknown handle.
  return it == Modules.end() ? -1 : ModPlug.ModPlug_GetCurrentOrder(it->second.file);
}

void SetModulePosition(int module, int position) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  if (it != Modules.end()) ModPlug.ModPlug_SeekOrder(it->second.file, position);
}

void SetExtraMixSource(MixSourceFunction source) {
  // Before the output is open this only stores the source; OpenSoundOutput installs PostMix, which
  // picks it up. A null source turns the extra mix off.
  ExtraSource.store(source);
  // Setting the post-mix takes the mixer's lock: once it returns, no mix is still
  // running with the source it replaced.
  if (Open) Mixer.Mix_SetPostMix(PostMix, nullptr);
}

} // namespace tav
