// The synthesiser's WAV images, the slot volume rules and the cache purge.
#include "audio_fixture.h"

using namespace tav;
using namespace tav::test;

namespace {

constexpr int kFull = 26213; // Int(0.8 x 32767)

// Frames in the image.
size_t Frames(const std::vector<uint8_t>& image) { return (image.size() - 44) / 4; }
// Samples start after the 44 header bytes. Each frame holds two bytes for the left side and then
// two for the right, which is why Right starts at 46.
int Left(const std::vector<uint8_t>& image, size_t frame) { return Sample16(image, 44 + 4 * frame); }
int Right(const std::vector<uint8_t>& image, size_t frame) {
  return Sample16(image, 46 + 4 * frame);
}

} // namespace

// A looped image must end on a whole cycle or it would click at the seam. 440 Hz makes 110 cycles
// in a quarter second, 11025 frames. 3 Hz needs one full cycle of 14700 frames, and 0.4 Hz gets
// the same 44100 as 1 Hz. Periodic noise at 440 Hz has a period of 100 whole frames, taken 110
// times.
TEST(Synthesis, HeaderAndSizesMakeWholeCyclesOfAQuarterSecond) {
  const std::vector<uint8_t> image = BuildSynthWav(u'S', 440, 0, 0.8);
  ASSERT_EQ(image.size(), 44u + 4 * 11025);
  EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the sample data.
  EXPECT_EQ(Le32(image, 4), 36u + 4 * 11025);
  EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(image, 16), 16u);
  // Two 16-bit fields are read as one little-endian word, so the first field is the low half and
  // the second the high half.
  EXPECT_EQ(Le32(image, 20), 1u | 2u << 16);        // PCM, 2 channels
  EXPECT_EQ(Le32(image, 24), 44100u);
  EXPECT_EQ(Le32(image, 28), 176400u);
  EXPECT_EQ(Le32(image, 32), 4u | 16u << 16);       // 4 bytes a frame, 16 bits
  EXPECT_EQ(std::string(image.begin() + 36, image.begin() + 40), "data");
  EXPECT_EQ(Le32(image, 40), 4u * 11025);

  struct Case {
    char16_t wave;
    double frequency;
    size_t frames;
  } cases[] = {{u'S', 1, 44100}, {u'S', 3, 14700}, {u'S', 0.4, 44100}, {u'N', 440, 22050},
               {u'P', 440, 110 * 100}, {u'Q', 1000, 11025}};
  for (const Case& c : cases)
    EXPECT_EQ(Frames(BuildSynthWav(c.wave, c.frequency, 0, 0.8)), c.frames)
        << char(c.wave) << " " << c.frequency;
}

// Wave values at chosen frames of a 441 Hz image (100 frames a cycle) on each side.
TEST(Synthesis, WavesSidesAndAmplitude) {
  // With 100 frames a cycle, a frame number is a percentage of the cycle. The sine peaks at 25 and
  // 75, the square flips at 50, and the triangle climbs from the bottom at 0 to the top at 50. W
  // rises over the whole cycle, so it crosses zero at 50 and is at half height at 75. X stays
  // silent.
  struct Case {
    char16_t wave;
    size_t frame;
    int value;
  } cases[] = {
      {u'S', 0, 0},      {u'S', 25, kFull},  {u'S', 75, -kFull},
      {u'Q', 0, kFull},  {u'Q', 49, kFull},  {u'Q', 50, -kFull},
      {u'T', 0, -kFull}, {u'T', 50, kFull},  {u'T', 25, 0},
      {u'W', 0, -kFull}, {u'W', 50, 0},      {u'W', 75, int(0.5 * 0.8 * 32767)},
      {u'X', 10, 0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = BuildSynthWav(c.wave, 441, 2, 0.8);
    EXPECT_EQ(Left(image, c.frame), c.value) << char(c.wave) << c.frame;
    EXPECT_EQ(Right(image, c.frame), c.value) << char(c.wave) << c.frame;
  }
  // Side 0 fills the left channel, side 1 the right and side 2 both; the unused channel must be
  // exactly zero.
  const std::vector<uint8_t> left = BuildSynthWav(u'Q', 441, 0, 0.3);
  EXPECT_EQ(Left(left, 0), int(0.3 * 32767));
  EXPECT_EQ(Right(left, 0), 0);
  const std::vector<uint8_t> right = BuildSynthWav(u'Q', 441, 1, 0.3);
  EXPECT_EQ(Left(right, 0), 0);
  EXPECT_EQ(Right(right, 0), int(0.3 * 32767));
}

TEST(Synthesis, UserWaveSampleTableAndPeriodicNoise) {
  // The user wave is centred on 2048, so a table full of 2048 is silence. 4095 is 2047 / 2048 of
  // full scale, just under the peak: 26200 instead of 26213.
  std::fill(std::begin(UserWave), std::end(UserWave), 2048);
  std::vector<uint8_t> image = BuildSynthWav(u'U', 441, 2, 0.8);
  for (size_t i = 0; i < Frames(image); i += 7) ASSERT_EQ(Left(image, i), 0) << i;
  std::fill(std::begin(UserWave), std::end(UserWave), 4095);
  image = BuildSynthWav(u'U', 441, 2, 0.8);
  EXPECT_EQ(Left(image, 33), int(2047.0 / 2048 * 0.8 * 32767));
  // The tables are globals shared with other tests, so they are put back to zero after use.
  std::fill(std::begin(UserWave), std::end(UserWave), 0);

  // The left table for sides 0 and 2, the right for side 1; +-32000 full scale, limited.
  SampleLength[0] = 2;
  // Two samples share the 100 frames of a cycle, so the first covers 0 to 49 and the second starts
  // at 50. 64000 is twice full scale and is limited to 1, giving kFull; -16000 gives -0.5.
  SampleWave[0][0] = 64000;
  SampleWave[0][1] = -16000;
  SampleLength[1] = 4;
  // Four samples take 25 frames each, so frame 75 reads the last one, 24000 / 32000 = 0.75.
  for (int i = 0; i < 4; ++i) SampleWave[1][i] = 8000 * i;
  image = BuildSynthWav(u'A', 441, 2, 0.8);
  EXPECT_EQ(Left(image, 0), kFull);
  EXPECT_EQ(Left(image, 49), kFull);
  EXPECT_EQ(Left(image, 50), int(-0.5 * 0.8 * 32767));
  image = BuildSynthWav(u'A', 441, 1, 0.8);
  EXPECT_EQ(Right(image, 0), 0);
  EXPECT_EQ(Right(image, 75), int(0.75 * 0.8 * 32767));
  SampleLength[0] = SampleLength[1] = 0;

  // Periodic noise repeats its table of p = 100 values; plain noise stays in range.
  image = BuildSynthWav(u'P', 441, 0, 1.0);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(Left(image, i), Left(image, i + 100)) << i;
  image = BuildSynthWav(u'N', 441, 0, 1.0);
  int low = 0, high = 0;
  for (size_t i = 0; i < Frames(image); ++i) {
    low = std::min(low, Left(image, i));
    high = std::max(high, Left(image, i));
  }
  // Over 22050 frames, noise at full amplitude must come near both ends of the 16-bit range, which
  // noise that is too quiet or one-sided would fail.
  EXPECT_LT(low, -30000);
  EXPECT_GT(high, 30000);
}

class SlotVolumes : public AudioTest {};

// Slots 0, 2 and 3 scale by level / 25, so level 1 of 25 at volume 100 gives 4. Slots 8 and 9
// ignore the level: at level 0 they still sound. Side 2 uses the mean of left and right, (60 + 30)
// / 2 = 45. The gain multiplies last and the result is cut down, so 33 * 0.5 gives 16.
TEST_F(SlotVolumes, FollowLevelSidePlayVolumeGainAndMute) {
  struct Case {
    int slot, side, level, left, right;
    double gain;
    int expected;
  } cases[] = {
      {0, 0, 25, 100, 100, 1.0, 100}, {0, 0, 1, 100, 100, 1.0, 4},
      {2, 2, 25, 60, 30, 1.0, 45},    {3, 1, 25, 60, 30, 1.0, 30},
      {8, 0, 0, 60, 30, 1.0, 60},     {9, 1, 0, 60, 30, 0.5, 15},
      {8, 0, 0, 33, 100, 0.5, 16},    {9, 1, 0, 100, 100, 0.0, 0},
  };
  for (const Case& c : cases) {
    SlotSide[c.slot] = c.side;
    SlotLevel[c.slot] = c.level;
    SlotGain[c.slot] = c.gain;
    PlayVolumeLeft = c.left;
    PlayVolumeRight = c.right;
    EXPECT_EQ(SlotVolume(c.slot), c.expected) << c.slot << " " << c.level << " " << c.gain;
  }
  PlayVolumeLeft = 60;
  PlayVolumeRight = 31;
  // The mean of 60 and 31 is 45.5, cut to 45. Mute then overrides both the master and the slot
  // volumes.
  EXPECT_EQ(MasterVolume(), 45);
  Settings.Board.SoundMuted = true;
  EXPECT_EQ(MasterVolume(), 0);
  EXPECT_EQ(SlotVolume(2), 0);
}

TEST_F(SlotVolumes, PurgeFreesOnlySoundsNoSlotPlays) {
  // Fill the cache past 200 idle entries, with two sounds looping in slots.
  ASSERT_EQ(Play(u"PLAY SOUND 1, L, S, 100"), u"");
  ASSERT_EQ(Play(u"PLAY SOUND 2, R, Q, 100"), u"");
  // Each sound has a left and a right slot side by side, so sound 1 left is index 0 and sound 2
  // right is index 3.
  const int kept1 = SoundSlots[0], kept2 = SoundSlots[3];
  ASSERT_NE(kept1, 0);
  // A new frequency on each pass makes a new entry, so the count climbs by one until it is 201.
  // Reaching 201 doesn't purge; the next new sound does, because it finds more than 200 entries.
  for (int i = 0; SynthCacheSize() <= 200; ++i) SynthesiseSound(7, u'S', 200 + i, 0, 0.3);
  const int before = SynthCacheSize();
  EXPECT_EQ(before, 201);
  SynthesiseSound(7, u'S', 5000, 0, 0.3);
  EXPECT_EQ(SynthCacheSize(), 3); // the two playing sounds and the new one
  EXPECT_EQ(SoundSlots[0], kept1);
  EXPECT_EQ(SoundSlots[3], kept2);
  // The same wave, frequency, side and amplitude as the first playing sound must return its old
  // handle. A different one would mean that the purge freed a sound still in use.
  EXPECT_EQ(SynthesiseSound(0, u'S', 100, 0, 0.3), kept1); // still cached
}
