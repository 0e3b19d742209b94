// A started sound output (SDL's dummy driver when the machine has none), OPTION AUDIO in
// force, a test clock, and every sound stopped before and after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/audio.h"
#include "core/clock.h"
#include "core/parse_state.h"
#include "core/settings_record.h"
#include "interpreter/block_linking.h"
#include "interpreter/interrupt_sources.h"
#include "support/statement.h"

namespace tav::test {

class AudioTest : public ::testing::Test {
protected:
  int64_t now = 1000;
  void SetUp() override {
    SetClockSourceForTests([this] { return now; });
    if (!SoundReady) {
      StartSoundEngine();
      // The mixer marks a paused channel with the time of the pause, so a pause in the
      // very first millisecond of the output would not hold.
      SleepMs(2);
    }
    ASSERT_EQ(SoundReady, 1);
    Settings.Board.AudioOptionText = u"GP18, GP19";
    Settings.Board.SoundMuted = false;
    ResetSoundState();
    AudioPollDue = 0;
  }
  void TearDown() override {
    ResetSoundState();
    Settings.Board.AudioOptionText.clear();
    Settings.Board.SoundMuted = false;
    RoutineLines.Clear();
    SetClockSourceForTests({});
  }
  // Runs the tick at the test clock, past its 10 ms poll time.
  void Tick() {
    AudioPollDue = 0;
    AudioTick();
  }
  // A SUB the PLAY forms may name as their interrupt routine.
  void DeclareSub(const char16_t* name) { RoutineLines.Insert(name) = 1; }
  Text Play(std::u16string_view statement) { return StatementMessage(statement); }
};

// The little-endian 16-bit sample at byte offset at of a WAV image.
inline int Sample16(const std::vector<uint8_t>& image, size_t at) {
  return int16_t(uint16_t(image[at] | (image[at + 1] << 8)));
}
inline uint32_t Le32(const std::vector<uint8_t>& image, size_t at) {
  return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
         uint32_t(image[at + 3]) << 24;
}

} // namespace tav::test
