// Sound files and folders of them: PLAY WAV, FLAC, MP3, MIDIFILE and MODFILE, PLAY NEXT
// and PREVIOUS within a folder, PLAY HALT and PLAY CONTINUE of an MP3. The audio tick
// notices the ends and moves on through a folder.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "audio/audio.h"
#include "audio/audio_private.h"
#include "audio/midi_file.h"
#include "core/clock.h"
#include "core/parse_state.h"
#include "interpreter/expression.h"
#include "language/drives.h"
#include "platform/audio/sound_out.h"
#include "core/board_commands.h"

namespace tav {

namespace {

Text ExtensionOf(const Text& kind) {
  if (kind == u"WAV") return u"wav";
  if (kind == u"FLAC") return u"flac";
  if (kind == u"MP3") return u"mp3";
  if (kind == u"MIDIFILE") return u"mid";
  return u"mod";
}

// The part after the last folder separator (either slash) or drive colon.
Text FileNamePart(const Text& path) {
  const size_t cut = path.find_last_of(u"/\\:");
  return cut == Text::npos ? path : path.substr(cut + 1);
}

bool EndsWithNoCase(const Text& text, const Text& tail) {
  if (text.size() < tail.size()) return false;
  return EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

bool LessNoCase(const Text& a, const Text& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = UpperAscii(a[i]), y = UpperAscii(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool IsFolder(const Text& pc) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(TextToUtf8(pc)), ec);
}

bool IsFile(const Text& pc) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(TextToUtf8(pc)), ec);
}

// WAV, FLAC and module files are read whole into memory before they play (MP3 and MIDI
// files stream): larger ones are refused before anything is read.
constexpr int64_t kMaxWholeSoundBytes = int64_t(64) << 20;

bool ReadWhole(const Text& kind) { return kind == u"WAV" || kind == u"FLAC" || kind == u"MODFILE"; }

bool SoundFileFits(const Text& kind, const Text& pc) {
  return !ReadWhole(kind) || RegularFileSize(pc) <= kMaxWholeSoundBytes;
}

// The files of the folder whose names end in "." + extension (any case), in name order
// ignoring case. Links are left out: a folder's entries are not names the program gave,
// so none may lead off the drive.
std::vector<Text> ListFolder(const Text& folder, const Text& extension) {
  std::vector<Text> files;
  std::error_code ec;
  std::filesystem::directory_iterator it(std::filesystem::path(TextToUtf8(folder)), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (it->is_symlink(e2) || !it->is_regular_file(e2)) continue;
    const Text name = Utf8ToText(it->path().filename().string());
    if (EndsWithNoCase(name, u"." + extension)) files.push_back(folder + name);
  }
  std::sort(files.begin(), files.end(), LessNoCase);
  return files;
}

// A MIDI file's bytes, or none when it cannot be read or is larger than any song.
std::string MidiFileBytes(const std::string& path) {
  constexpr std::streamoff kMostBytes = 16 << 20;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  if (size <= 0 || size > kMostBytes) return std::string();
  std::string bytes(size_t(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::string();
  return bytes;
}

} // namespace

int PlayAudioFile(const Text& kind, const Text& pcPath) {
  AudioPaused = 0;
  const bool movie = kind == u"MP3" || kind == u"MIDIFILE";
  if (!SoundFileFits(kind, pcPath)) return 0;
  if (!SoundReady && !movie) return 1;
  const std::string path = TextToUtf8(pcPath);
  if (kind == u"WAV" || kind == u"FLAC") {
    const int sound = LoadSoundFile(path);
    if (!sound) return 0;
    FileSound = sound;
    PlaySound(sound, false, MasterVolume());
    return 1;
  }
  if (kind == u"MODFILE") {
    const int module = LoadModuleFile(path);
    if (!module) return 0;
    ModuleMusic = module;
    ModuleLastPosition = 0;
    ModulePath = pcPath;
    PlayModule(module, MasterVolume());
    return 1;
  }
  if (!MovieInitTried) {
    MovieInitTried = 1;
    MovieReady = InitMusicPlayer() ? 1 : 0;
  }
  if (!MovieReady) return 0;
  const int music = LoadMusicFile(path);
  if (!music) return 0;
  FileMovie = music;
  MovieStarted = 0;
  MoviePath = pcPath;
  MovieEndTime = 0;
  if (kind == u"MIDIFILE") {
    // Ends with its last note: the player's length holds seconds of release after it.
    const int64_t notes = MidiFileLengthMs(MidiFileBytes(path));
    if (notes >= 1) MovieEndTime = NowMs() + notes;
  }
  const int64_t length = MovieEndTime ? 0 : MusicLengthMs(music);
  if (length >= 1) MovieEndTime = NowMs() + length + 700;
  PlayMusic(music, MasterVolume());
  return 1;
}

// PLAY WAV | FLAC | MP3 | MIDIFILE file$ [, interrupt];  PLAY MODFILE file$ [, number | interrupt]
void PlayFile(const Text& kind) {
  if (kind == u"MP3" && !IsRp2350Board) {
    RaiseError(u"PLAY MP3 is only on the RP2350 (Pico 2)");
    return;
  }
  Text file = EvaluateString();
  Text interrupt;
  if (!ErrorPending && AcceptToken(u",")) {
    SkipBlanks();
    if (kind == u"MODFILE" && !IsNameStartChar(CurrentChar()))
      EvaluateNumber(); // the board's sample rate: nothing to do here
    else
      interrupt = FindPlayInterrupt();
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  const Text extension = ExtensionOf(kind);
  Text pc = PicoPathToPcPath(file);
  if (ErrorPending || pc.empty()) return;
  if (!IsFolder(pc) && FileNamePart(file).find(u'.') == Text::npos) {
    file += u"." + extension;
    pc = PicoPathToPcPath(file);
    if (ErrorPending || pc.empty()) return;
  }
  if (!IsFolder(pc)) {
    if (!IsFile(pc)) {
      StopAllSound();
      RaiseError(u"File not found: " + file);
      return;
    }
    if (!SoundFileFits(kind, pc)) {
      RaiseError(TooLargeText(file, RegularFileSize(pc),
                              u"Tavrino plays " + kind + u" files of at most " +
                                  DecimalText(kMaxWholeSoundBytes) + u" bytes"));
      return;
    }
  }
  StopAllSound();
  if (IsFolder(pc)) {
    if (kind == u"MODFILE") {
      RaiseError(u"PLAY MODFILE: give a file, not a folder");
      return;
    }
    if (pc.back() != u'/') pc += u'/';
    std::vector<Text> files = ListFolder(pc, extension);
    if (files.empty()) {
      RaiseError(u"PLAY " + kind + u": no ." + extension + u" files in " + file);
      return;
    }
    FolderFiles = std::move(files);
    FolderCount = int(FolderFiles.size());
    FolderIndex = 1;
    pc = FolderFiles[0];
  }
  if (!PlayAudioFile(kind, pc)) {
    FolderCount = 0;
    FolderFiles.clear();
    if ((kind == u"MP3" || kind == u"MIDIFILE") && !MovieReady)
      RaiseError(u"PLAY " + kind + u": the PC's media player couldn't be started");
    else
      RaiseError(u"PLAY " + kind + u": Tavrino can't read " + FileNamePart(pc));
    return;
  }
  AudioMode = kind;
  (kind == u"MODFILE" ? ModuleInterruptSub : FileInterruptSub) = interrupt;
  AudioStatus(u"PLAY " + kind + u" " + FileNamePart(pc));
}

// PLAY NEXT | PLAY PREVIOUS
void PlayNextOrPrevious(bool next) {
  const Text word = next ? u"NEXT" : u"PREVIOUS";
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (FolderCount == 0) {
    RaiseError(u"PLAY " + word + u": no folder of files is playing");
    return;
  }
  const int k = FolderIndex + (next ? 1 : -1);
  if (k < 1 || k > FolderCount) {
    RaiseError(u"PLAY " + word + u": there is no " + (next ? u"next" : u"previous") + u" file");
    return;
  }
  StopFilePlayers();
  FolderIndex = k;
  const Text& f = FolderFiles[size_t(k - 1)];
  if (!PlayAudioFile(AudioMode, f)) {
    RaiseError(u"PLAY " + word + u": Tavrino can't read " + FileNamePart(f));
    return;
  }
  AudioStatus(u"PLAY " + word + u": " + FileNamePart(f));
}

// PLAY HALT
void PlayHalt() {
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (AudioMode != u"MP3" || !FileMovie || !MusicValid(FileMovie)) {
    RaiseError(u"PLAY HALT: no MP3 is playing");
    return;
  }
  HaltedPath = MoviePath;
  HaltedPosition = std::max<int64_t>(0, MusicPositionMs(FileMovie));
  StopAllSound();
}

// PLAY CONTINUE name$
void PlayContinue() {
  const Text name = EvaluateString();
  ExpectEndOfStatement();
  if (ErrorPending) return;
  Text stem = FileNamePart(HaltedPath);
  if (const size_t dot = stem.rfind(u'.'); dot != Text::npos) stem.resize(dot);
  if (HaltedPath.empty() || !EqualsNoCase(stem, name)) {
    RaiseError(u"PLAY CONTINUE: " + name + u" wasn't halted");
    return;
  }
  StopAllSound();
  if (!PlayAudioFile(u"MP3", HaltedPath)) {
    RaiseError(u"PLAY CONTINUE: Tavrino can't read " + name);
    return;
  }
  if (FileMovie && HaltedPosition >= 1) {
    SeekMusicMs(FileMovie, HaltedPosition);
    // The part already heard does not count toward the end again.
    if (MovieEndTime > 0) MovieEndTime -= HaltedPosition;
  }
  AudioMode = u"MP3";
}

} // namespace tav
