// SDL2 + SDL2_mixer behind the sound output of sound_out.h; libmodplug for modules.
#include "platform/audio/sound_out.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <libmodplug/modplug.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tav {

namespace {

constexpr int kRate = 44100;
constexpr int kMixChannels = 32;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool Open = false;
int NextHandle = 1;

struct SoundEntry {
  Mix_Chunk* chunk = nullptr;
  int channel = -1; // the mixer channel it was last started on
};
std::map<int, SoundEntry> Sounds;

std::map<int, Mix_Music*> Musics;
bool MusicInitTried = false;
bool MusicReady = false;

// The module playing through the music hook. The mixer thread reads it under the lock.
struct ModuleEntry {
  ModPlugFile* file = nullptr;
  bool silent = true;
  int volume = 100;
};
std::mutex ModuleLock;
std::map<int, ModuleEntry> Modules;
int HookedModule = 0; // the module the hook renders, 0 none

std::atomic<MixSourceFunction> ExtraSource{nullptr};
std::vector<int16_t> ExtraBuffer; // touched on the mixer thread only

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
  if (e.channel < 0 || Mix_GetChunk(e.channel) != e.chunk) return -1;
  return e.channel;
}

Mix_Music* FindMusic(int music) {
  auto it = Musics.find(music);
  return it == Musics.end() ? nullptr : it->second;
}

void SDLCALL ModuleHook(void*, Uint8* stream, int len) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(HookedModule);
  if (it == Modules.end() || it->second.silent || !it->second.file) {
    SDL_memset(stream, 0, size_t(len));
    return;
  }
  // A module plays round and round: at its end it starts again from the first position.
  int got = ModPlug_Read(it->second.file, stream, len);
  if (got < len) {
    ModPlug_SeekOrder(it->second.file, 0);
    got += ModPlug_Read(it->second.file, stream + got, len - got);
  }
  if (got < len) SDL_memset(stream + got, 0, size_t(len - got));
  const int volume = it->second.volume;
  if (volume < 100) {
    auto* s = reinterpret_cast<int16_t*>(stream);
    for (int i = 0; i < len / 2; ++i) s[i] = int16_t(s[i] * volume / 100);
  }
}

void SDLCALL PostMix(void*, Uint8* stream, int len) {
  MixSourceFunction source = ExtraSource.load();
  if (!source) return;
  const int samples = len / 2;
  if (int(ExtraBuffer.size()) < samples) ExtraBuffer.resize(size_t(samples));
  std::fill(ExtraBuffer.begin(), ExtraBuffer.begin() + samples, int16_t(0));
  source(ExtraBuffer.data(), samples / 2);
  auto* out = reinterpret_cast<int16_t*>(stream);
  for (int i = 0; i < samples; ++i) {
    int v = out[i] + ExtraBuffer[size_t(i)];
    out[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
}

bool OpenMixer() {
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) return false;
  Mix_AllocateChannels(kMixChannels);
  return true;
}

// The sound library's device probe writes its failures (no card, no server) straight to
// standard error, where they would read as Tavrino's own errors on a machine without
// sound; the probe runs with standard error closed, and the dummy driver takes over.
class QuietStandardError {
public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
  int saved_ = -1;
};

bool OpenRealDevice() {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (OpenMixer()) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

} // namespace

bool OpenSoundOutput() {
  if (Open) return true;
  bool sdl = true;
  if (!OpenRealDevice()) {
    // No device (a headless machine, a server): the dummy driver plays silently at the
    // pace of a real device, so every sound still starts and ends.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    sdl = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!sdl) return false;
    if (!OpenMixer()) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
  }
  Mix_SetPostMix(PostMix, nullptr);
  Open = true;
  return true;
}

void CloseSoundOutput() {
  if (!Open) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [h, e] : Sounds) Mix_FreeChunk(e.chunk);
  Sounds.clear();
  for (auto& [h, m] : Musics) Mix_FreeMusic(m);
  Musics.clear();
  {
    std::lock_guard<std::mutex> lock(ModuleLock);
    for (auto& [h, m] : Modules) ModPlug_Unload(m.file);
    Modules.clear();
    HookedModule = 0;
  }
  Mix_CloseAudio();
  if (MusicReady) Mix_Quit();
  MusicInitTried = MusicReady = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Open = false;
}

bool SoundOutputOpen() { return Open; }

std::string SoundDriverName() {
  if (!Open) return "";
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

// ---- Sounds

int MakeSoundFromWav(const uint8_t* bytes, size_t size) {
  if (!Open || !bytes || size == 0 || size > 0x7fffffff) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
  if (!rw) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return 0;
  const int h = NextHandle++;
  Sounds[h] = SoundEntry{chunk, -1};
  return h;
}

int LoadSoundFile(const std::string& path) {
  if (!Open) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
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
  if (live >= 0) Mix_HaltChannel(live);
  // A free channel, never one that another sound is paused on.
  int channel = -1;
  for (int c = 0; c < kMixChannels && channel < 0; ++c)
    if (!Mix_Playing(c)) channel = c;
  if (channel < 0) return;
  Mix_Volume(channel, MixerVolume(volume));
  e->channel = Mix_PlayChannel(channel, e->chunk, looped ? -1 : 0);
}

void SetSoundVolume(int sound, int volume) {
  SoundEntry* e = FindSound(sound);
  if (!e) return;
  const int c = LiveChannel(*e);
  if (c >= 0) Mix_Volume(c, MixerVolume(volume));
}

void PauseSound(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  if (c >= 0) Mix_Pause(c);
}

void ResumeSound(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  if (c >= 0) Mix_Resume(c);
}

void StopSound(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  if (c >= 0) Mix_HaltChannel(c);
  if (e) e->channel = -1;
}

void FreeSound(int sound) {
  SoundEntry* e = FindSound(sound);
  if (!e) return;
  StopSound(sound);
  Mix_FreeChunk(e->chunk);
  Sounds.erase(sound);
}

bool SoundPlaying(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  return c >= 0 && Mix_Playing(c);
}

bool SoundPaused(int sound) {
  SoundEntry* e = FindSound(sound);
  const int c = e ? LiveChannel(*e) : -1;
  return c >= 0 && Mix_Paused(c);
}

// ---- Music

bool InitMusicPlayer() {
  if (!Open) return false;
  if (MusicInitTried) return MusicReady;
  MusicInitTried = true;
  const int want = MIX_INIT_MP3 | MIX_INIT_MID;
  MusicReady = (Mix_Init(want) & want) != 0;
  if (MusicReady) Mix_SetSoundFonts(kSoundFont);
  return MusicReady;
}

int LoadMusicFile(const std::string& path) {
  if (!Open) return 0;
  Mix_Music* m = Mix_LoadMUS(path.c_str());
  if (!m) return 0;
  const int h = NextHandle++;
  Musics[h] = m;
  return h;
}

bool MusicValid(int music) { return FindMusic(music) != nullptr; }

void PlayMusic(int music, int volume) {
  Mix_Music* m = FindMusic(music);
  if (!m) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_VolumeMusic(MixerVolume(volume));
  Mix_PlayMusic(m, 0);
}

void SetMusicVolume(int music, int volume) {
  if (FindMusic(music)) Mix_VolumeMusic(MixerVolume(volume));
}

void PauseMusic(int music) {
  if (FindMusic(music)) Mix_PauseMusic();
}

void ResumeMusic(int music) {
  if (FindMusic(music)) Mix_ResumeMusic();
}

void FreeMusic(int music) {
  Mix_Music* m = FindMusic(music);
  if (!m) return;
  Mix_FreeMusic(m); // halts it when it is the one playing
  Musics.erase(music);
}

bool MusicPlaying(int music) { return FindMusic(music) && Mix_PlayingMusic(); }

int64_t MusicLengthMs(int music) {
  Mix_Music* m = FindMusic(music);
  if (!m) return 0;
  const double seconds = Mix_MusicDuration(m);
  return seconds > 0 ? int64_t(seconds * 1000.0) : 0;
}

int64_t MusicPositionMs(int music) {
  Mix_Music* m = FindMusic(music);
  if (!m) return -1;
  const double seconds = Mix_GetMusicPosition(m);
  return seconds >= 0 ? int64_t(seconds * 1000.0) : -1;
}

void SeekMusicMs(int music, int64_t ms) {
  if (FindMusic(music) && ms > 0) Mix_SetMusicPosition(double(ms) / 1000.0);
}

int64_t MusicFileLengthMs(const std::string& path) {
  if (!Open) return 0;
  Mix_Music* m = Mix_LoadMUS(path.c_str());
  if (!m) return 0;
  const double seconds = Mix_MusicDuration(m);
  Mix_FreeMusic(m);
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
    if (bytes.size() > (64u << 20)) break; // no module is that big
  }
  std::fclose(f);
  if (bytes.empty() || bytes.size() > (64u << 20)) return 0;
  ModPlug_Settings s;
  ModPlug_GetSettings(&s);
  s.mFlags = MODPLUG_ENABLE_OVERSAMPLING;
  s.mChannels = 2;
  s.mBits = 16;
  s.mFrequency = kRate;
  s.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
  s.mLoopCount = 0; // the hook starts it again itself
  ModPlug_SetSettings(&s);
  ModPlugFile* file = ModPlug_Load(bytes.data(), int(bytes.size()));
  if (!file) return 0;
  std::lock_guard<std::mutex> lock(ModuleLock);
  const int h = NextHandle++;
  Modules[h] = ModuleEntry{file, true, 100};
  return h;
}

bool ModuleValid(int module) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  return Modules.count(module) != 0;
}

void PlayModule(int module, int volume) {
  {
    std::lock_guard<std::mutex> lock(ModuleLock);
    auto it = Modules.find(module);
    if (it == Modules.end()) return;
    it->second.volume = volume;
    it->second.silent = false;
    HookedModule = module;
  }
  Mix_HaltMusic();
  Mix_HookMusic(ModuleHook, nullptr);
}

void SetModuleVolume(int module, int volume) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  if (it != Modules.end()) it->second.volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
}

void StopModule(int module) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  if (it != Modules.end()) it->second.silent = true;
}

void FreeModule(int module) {
  bool hooked;
  {
    std::lock_guard<std::mutex> lock(ModuleLock);
    hooked = HookedModule == module;
  }
  if (hooked) Mix_HookMusic(nullptr, nullptr); // waits for the mixer to leave the hook
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  if (it == Modules.end()) return;
  ModPlug_Unload(it->second.file);
  Modules.erase(it);
  if (hooked) HookedModule = 0;
}

int ModulePosition(int module) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  return it == Modules.end() ? -1 : ModPlug_GetCurrentOrder(it->second.file);
}

void SetModulePosition(int module, int position) {
  std::lock_guard<std::mutex> lock(ModuleLock);
  auto it = Modules.find(module);
  if (it != Modules.end()) ModPlug_SeekOrder(it->second.file, position);
}

void SetExtraMixSource(MixSourceFunction source) {
  ExtraSource.store(source);
  // Setting the post-mix takes the mixer's lock: once it returns, no mix is still
  // running with the source it replaced.
  if (Open) Mix_SetPostMix(PostMix, nullptr);
}

} // namespace tav
