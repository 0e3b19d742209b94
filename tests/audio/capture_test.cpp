// What actually reaches the sound output: SDL's disk driver writes the final mix to a
// file (interleaved stereo 16-bit at 44100 Hz), read back and measured here.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "audio_fixture.h"
#include "platform/audio/sound_out.h"

using namespace tav;
using namespace tav::test;

namespace {

class Capture : public ::testing::Test {
protected:
  std::string file;
  std::string savedDriver;
  void SetUp() override {
    const char* tmp = std::getenv("TEST_TMPDIR");
    file = std::string(tmp ? tmp : "/tmp") + "/audio_capture.raw";
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    savedDriver = driver ? driver : "";
    Settings.Board.AudioOptionText = u"GP18, GP19";
  }
  void TearDown() override {
    StopSoundEngine();
    if (savedDriver.empty())
      unsetenv("SDL_AUDIODRIVER");
    else
      setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    unsetenv("SDL_DISKAUDIOFILE");
    Settings.Board.AudioOptionText.clear();
    std::remove(file.c_str());
  }
  // Runs the statements on a freshly opened disk output, lets it play 400 ms and gives
  // the middle 8192 frames of what was written: left in .first, right in .second.
  std::pair<std::vector<double>, std::vector<double>>
  Record(std::initializer_list<const char16_t*> statements) {
    StopSoundEngine();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    StartSoundEngine();
    EXPECT_EQ(SoundDriverName(), "disk");
    for (const char16_t* s : statements) EXPECT_EQ(StatementMessage(s), u"") << TextToUtf8(s);
    SleepMs(400);
    StopSoundEngine();
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> raw;
    int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
      raw.push_back(frame[0]);
      raw.push_back(frame[1]);
    }
    std::pair<std::vector<double>, std::vector<double>> sides;
    const size_t frames = raw.size() / 2;
    EXPECT_GE(frames, 12000u);
    const size_t from = frames / 2 - 4096;
    for (size_t i = from; i < from + 8192 && i < frames; ++i) {
      sides.first.push_back(raw[2 * i]);
      sides.second.push_back(raw[2 * i + 1]);
    }
    return sides;
  }
};

// Power of one frequency in the samples (the Goertzel filter).
double Power(const std::vector<double>& x, double frequency) {
  const double w = 2 * M_PI * frequency / 44100;
  double s1 = 0, s2 = 0;
  for (double v : x) {
    const double s = v + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

double Rms(const std::vector<double>& x) {
  double sum = 0;
  for (double v : x) sum += v * v;
  return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

} // namespace

TEST_F(Capture, ToneOnTheLeftAtItsFrequencyHalvedByVolumeSilencedByPauseAndStop) {
  const auto full = Record({u"PLAY TONE 440, 0"});
  const double at440 = Power(full.first, 440);
  EXPECT_GT(at440, 100 * Power(full.first, 300));
  EXPECT_GT(at440, 100 * Power(full.first, 600));
  EXPECT_EQ(Rms(full.second), 0);
  EXPECT_GT(Rms(full.first), 10000);

  const auto half = Record({u"PLAY VOLUME 50, 100", u"PLAY TONE 440, 0"});
  EXPECT_NEAR(Rms(half.first) / Rms(full.first), 0.5, 0.025);

  EXPECT_EQ(Rms(Record({u"PLAY TONE 440, 440", u"PLAY PAUSE"}).first), 0);
  EXPECT_EQ(Rms(Record({u"PLAY TONE 440, 440", u"PLAY STOP"}).first), 0);
}
