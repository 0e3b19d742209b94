// PLAY TONE, SOUND, VOLUME, PAUSE, RESUME, STOP, SAMPLE, RELEASE, LOAD SOUND and the
// real-time MIDI forms, with the audio tick on a test clock.
#include "audio_fixture.h"
#include "core/host.h"
#include "platform/audio/sound_out.h"
#include "platform/midi/midi_synth.h"

using namespace tav;
using namespace tav::test;

namespace {

class PlayStatement : public AudioTest {
protected:
  // A failed ASSERT returns from this helper only; the test is marked as failed but runs on.
  void Declare(std::u16string_view statement) { ASSERT_EQ(StatementMessage(statement), u""); }
  // The PLAY interrupt made due since the last call ("" none).
  Text TakeDue() {
    // The name is copied before both globals are cleared, so a later call reports only what became
    // due in between.
    Text due = PlayInterruptPending ? PlayInterruptSub : Text();
    PlayInterruptPending = 0;
    PlayInterruptSub.clear();
    return due;
  }
};

} // namespace

TEST_F(PlayStatement, TonesSidesStatusAndTimedEnd) {
  EXPECT_EQ(Play(u"PLAY TONE 440, 0"), u"");
  // Slots 8 and 9 are the tone's left and right sides; a frequency of 0 leaves its side empty.
  EXPECT_NE(SoundSlots[8], 0);
  EXPECT_EQ(SoundSlots[9], 0);
  EXPECT_EQ(AudioMode, u"TONE");
  EXPECT_EQ(Play(u"PLAY TONE 440, 440.5"), u"");
  EXPECT_EQ(Host.StatusText(), u"PLAY TONE 440 Hz, 440.5 Hz");
  EXPECT_EQ(Play(u"PLAY TONE 0, 0"), u"");
  EXPECT_EQ(SoundSlots[8] | SoundSlots[9], 0);
  // Both sides silent is still a tone in force, not the end of one.
  EXPECT_EQ(AudioMode, u"TONE");

  DeclareSub(u"DONE");
  // Keywords and the routine's name are taken in either case.
  EXPECT_EQ(Play(u"play tone 440, 440, 500, done"), u"");
  // The end is exact: at 499 ms the tone still sounds, at 500 it is over.
  now += 499;
  Tick();
  EXPECT_EQ(AudioMode, u"TONE");
  now += 1;
  Tick();
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_EQ(SoundSlots[8] | SoundSlots[9], 0);
  EXPECT_EQ(TakeDue(), u"DONE");

  // Without a duration the routine is dropped: the tone never ends by itself.
  EXPECT_EQ(Play(u"PLAY TONE 440, 440, , DONE"), u"");
  now += 100000;
  Tick();
  EXPECT_EQ(AudioMode, u"TONE");
  EXPECT_EQ(TakeDue(), u"");
}

// Pausing saves the time left of a timed tone and resuming sets a new end from it; starting
// another sound or stopping must discard that saved time.
TEST_F(PlayStatement, PauseKeepsTheRestOfATimedToneAndStopKeepsAPendingInterrupt) {
  DeclareSub(u"DONE");
  ASSERT_EQ(Play(u"PLAY TONE 440, 440, 2000, DONE"), u"");
  now += 500;
  ASSERT_EQ(Play(u"PLAY PAUSE"), u"");
  // 500 of the 2000 ms are used. The 3000 ms of pause do not count, so after RESUME exactly 1500
  // remain: nothing at 1499, the routine at 1500.
  now += 3000;
  Tick();
  EXPECT_EQ(AudioMode, u"TONE");
  ASSERT_EQ(Play(u"PLAY RESUME"), u"");
  now += 1499;
  Tick();
  EXPECT_EQ(TakeDue(), u"");
  now += 1;
  Tick();
  EXPECT_EQ(TakeDue(), u"DONE");

  // A due routine survives PLAY STOP; a waiting one does not.
  ASSERT_EQ(Play(u"PLAY TONE 440, 440, 10, DONE"), u"");
  // The first tone's routine becomes due and is left untaken while a second tone is started and
  // stopped.
  now += 10;
  Tick();
  ASSERT_EQ(Play(u"PLAY TONE 440, 440, 10, DONE"), u"");
  ASSERT_EQ(Play(u"PLAY STOP"), u"");
  EXPECT_EQ(PlayInterruptPending, 1);
  // Takes the first tone's routine, so that anything found 100 ms later could only come from the
  // stopped second tone.
  TakeDue();
  now += 100;
  Tick();
  EXPECT_EQ(TakeDue(), u"");

  // A new tone after a paused timed one times itself afresh.
  ASSERT_EQ(Play(u"PLAY TONE 440, 440, 1000"), u"");
  ASSERT_EQ(Play(u"PLAY PAUSE"), u"");
  ASSERT_EQ(Play(u"PLAY TONE 220, 220"), u"");
  ASSERT_EQ(Play(u"PLAY PAUSE"), u"");
  ASSERT_EQ(Play(u"PLAY RESUME"), u"");
  // Were the old tone's remaining 1000 ms still kept, RESUME would have given them to this endless
  // tone and it would be OFF by now.
  now += 5000;
  Tick();
  EXPECT_EQ(AudioMode, u"TONE");

  // Nor does a stopped one end channel sounds started after it.
  ASSERT_EQ(Play(u"PLAY TONE 440, 440, 1000"), u"");
  ASSERT_EQ(Play(u"PLAY PAUSE"), u"");
  ASSERT_EQ(Play(u"PLAY STOP"), u"");
  ASSERT_EQ(Play(u"PLAY SOUND 1, L, S, 440"), u"");
  ASSERT_EQ(Play(u"PLAY PAUSE"), u"");
  ASSERT_EQ(Play(u"PLAY RESUME"), u"");
  now += 5000;
  Tick();
  EXPECT_EQ(AudioMode, u"SOUND");
}

// Each channel has two slots, from 2 x (channel - 1): left or both sides use the first, right the
// second. Channel 1 has slots 0 and 1, and channel 4's left is slot 6.
TEST_F(PlayStatement, ChannelSoundsMixAndSwitchOff) {
  ASSERT_EQ(Play(u"PLAY SOUND 1, B, S, 440"), u"");
  const int sine = SoundSlots[0];
  EXPECT_EQ(SlotSide[0], 2);
  ASSERT_EQ(Play(u"PLAY SOUND 1, B, S, 440"), u"");
  EXPECT_EQ(SoundSlots[0], sine); // the same sound: not restarted
  // Restarted after PLAY PAUSE, the same sound is heard again.
  ASSERT_EQ(Play(u"PLAY PAUSE"), u"");
  EXPECT_TRUE(SoundPaused(sine));
  ASSERT_EQ(Play(u"PLAY SOUND 1, B, S, 440"), u"");
  EXPECT_EQ(SoundSlots[0], sine);
  EXPECT_TRUE(SoundPlaying(sine));
  EXPECT_FALSE(SoundPaused(sine));
  ASSERT_EQ(Play(u"PLAY SOUND 1, R, Q, 220, 10"), u"");
  EXPECT_EQ(SoundSlots[0], sine);
  EXPECT_NE(SoundSlots[1], 0);
  // Channel volume runs to 25, so 10 is 10 / 25 = 40 percent, with the side's PLAY VOLUME at 100.
  EXPECT_EQ(SlotVolume(1), 40);
  EXPECT_EQ(Host.StatusText(), u"PLAY SOUND 1, R, Q, 220 Hz");
  // The channel is rounded, so 4.4 is channel 4.
  ASSERT_EQ(Play(u"PLAY SOUND 4.4, L, N"), u"");
  EXPECT_NE(SoundSlots[6], 0);
  EXPECT_EQ(AudioMode, u"SOUND");

  ASSERT_EQ(Play(u"PLAY SOUND 1, R, O"), u"");
  EXPECT_EQ(SoundSlots[0], sine); // B lives in the first slot
  EXPECT_EQ(SoundSlots[1], 0);
  ASSERT_EQ(Play(u"PLAY SOUND 1, B, O"), u"");
  // Channel 4's noise still sounds, so the mode stays; only switching off the last slot makes it
  // OFF.
  EXPECT_EQ(AudioMode, u"SOUND");
  ASSERT_EQ(Play(u"PLAY SOUND 4, L, O"), u"");
  EXPECT_EQ(AudioMode, u"OFF");

  // A tone gives way to channel sounds, which silence it first.
  ASSERT_EQ(Play(u"PLAY TONE 440, 440"), u"");
  ASSERT_EQ(Play(u"PLAY SOUND 2, L, T, 300"), u"");
  EXPECT_EQ(SoundSlots[8] | SoundSlots[9], 0);
  EXPECT_EQ(AudioMode, u"SOUND");
}

TEST_F(PlayStatement, VolumeRoundsHalvesToEvenAndMuteSilencesSlots) {
  ASSERT_EQ(Play(u"PLAY VOLUME 50.5, 51.5"), u"");
  EXPECT_EQ(PlayVolumeLeft, 50);
  EXPECT_EQ(PlayVolumeRight, 52);
  ASSERT_EQ(Play(u"PLAY SOUND 1, L, S, 440, 25"), u"");
  // Full channel volume (25) times the left side's 50 percent.
  EXPECT_EQ(SlotVolume(0), 50);
  // Muting sets the slot's volume to 0 without ending the sound, so its loop is kept.
  Settings.Board.SoundMuted = true;
  RefreshSoundVolumes();
  EXPECT_EQ(SlotVolume(0), 0);
  EXPECT_NE(SoundSlots[0], 0); // still looping, silently
  ResetSoundState();
  EXPECT_EQ(PlayVolumeLeft + PlayVolumeRight, 200);
}

TEST_F(PlayStatement, SampleEnvelopesStepReleaseAndEnd) {
  // Index 9 is the last of ten elements, counted from 0, which gives the sample length of 10.
  Declare(u"DIM SL%(9), SR%(9), F = 440");
  DeclareSub(u"ENDED");
  // Attack 100 ms, decay 200 ms, sustain 50 percent, release 300 ms. The attack rises from 0, so
  // the first gain is 0.
  ASSERT_EQ(Play(u"PLAY SAMPLE SL%(), SR%(), F, 100, 200, 50, 300, ENDED"), u"");
  EXPECT_EQ(AudioMode, u"SAMPLE");
  EXPECT_EQ(SampleLength[0], 10);
  EXPECT_EQ(SlotGain[8], 0.0);
  EXPECT_EQ(Host.StatusText(), u"PLAY SAMPLE 440 Hz");
  // Half way up the attack at 50 ms: 0.5. At 150 ms a quarter of the decay has gone: 1 - 0.5 x 50
  // / 200 = 0.875. By 400 ms it rests at the sustain level.
  struct Step {
    int64_t at;
    double gain;
  } steps[] = {{50, 0.5}, {150, 0.875}, {400, 0.5}};
  const int64_t start = now;
  for (const Step& s : steps) {
    now = start + s.at;
    Tick();
    EXPECT_DOUBLE_EQ(SlotGain[8], s.gain) << s.at;
    EXPECT_DOUBLE_EQ(SlotGain[9], s.gain) << s.at;
  }
  // Released at 400 ms from level 0.5: 150 of the 300 ms later half is left, 0.25, and at 700 ms
  // the sound ends.
  ASSERT_EQ(Play(u"PLAY RELEASE"), u"");
  now = start + 550;
  Tick();
  EXPECT_DOUBLE_EQ(SlotGain[8], 0.25);
  now = start + 700;
  Tick();
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_EQ(SoundSlots[8] | SoundSlots[9], 0);
  EXPECT_EQ(TakeDue(), u"ENDED");

  // Sustain 0: each side ends after its own attack and decay; the routine after both.
  ASSERT_EQ(Play(u"PLAY SAMPLE SL%(), SR%(), 440, 0, 100, 0, 0, 220, 100, 300, 0, 0, ENDED"),
            u"");
  // Without an attack the left side starts at full gain. It ends at 100 ms, the right after 100 +
  // 300 = 400 ms, and only then is the routine due.
  EXPECT_EQ(SlotGain[8], 1.0);
  now += 100;
  Tick();
  EXPECT_EQ(SoundSlots[8], 0);
  EXPECT_NE(SoundSlots[9], 0);
  EXPECT_EQ(TakeDue(), u"");
  now += 300;
  Tick();
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_EQ(TakeDue(), u"ENDED");

  // Release 0 ends at the next step; a release in the attack starts from the level reached.
  ASSERT_EQ(Play(u"PLAY SAMPLE SL%(), SR%(), 440, 1000, 0, 100, 0"), u"");
  now += 200;
  Tick();
  ASSERT_EQ(Play(u"PLAY RELEASE"), u"");
  // 200 ms into a 1000 ms attack the level is 0.2; the release falls from there, not from the
  // sustain level of 1.
  EXPECT_DOUBLE_EQ(SampleVoices[0].LevelAtRelease, 0.2);
  now += 10;
  Tick();
  EXPECT_EQ(AudioMode, u"OFF");
}

TEST_F(PlayStatement, SampleRefusalsAndPausedEnvelopes) {
  Declare(u"DIM A%(9), B%(19), BIG%(4999), FULL%(4095)");
  EXPECT_EQ(Play(u"PLAY SAMPLE A%(), B%(), 440, 0, 0, 50, 0"),
            u"PLAY SAMPLE: the two arrays must be the same size");
  EXPECT_EQ(AudioMode, u"OFF");
  // 5000 and 4096 elements are both cut to 4096 before they are compared, so these arrays count as
  // the same size.
  EXPECT_EQ(Play(u"PLAY SAMPLE BIG%(), FULL%(), 440, 0, 0, 50, 0"), u"");
  EXPECT_EQ(SampleLength[0], 4096);
  ASSERT_EQ(Play(u"PLAY STOP"), u"");
  // Unlike PLAY SOUND, PLAY SAMPLE does not replace a playing tone but refuses.
  ASSERT_EQ(Play(u"PLAY TONE 440, 440"), u"");
  EXPECT_EQ(Play(u"PLAY SAMPLE A%(), A%(), 440, 0, 0, 50, 0"),
            u"Sound output in use (PLAY STOP first)");
  ASSERT_EQ(Play(u"PLAY STOP"), u"");

  // Paused, the envelope is not stepped; its clock is the real one.
  ASSERT_EQ(Play(u"PLAY SAMPLE A%(), A%(), 440, 1000, 0, 60, 0"), u"");
  now += 200;
  Tick();
  ASSERT_EQ(Play(u"PLAY PAUSE"), u"");
  now += 2000;
  Tick();
  EXPECT_DOUBLE_EQ(SlotGain[8], 0.2);
  ASSERT_EQ(Play(u"PLAY RESUME"), u"");
  // The envelope's time ran on during the pause: 2200 ms are past the attack, so it jumps from 0.2
  // to the sustain level 0.6.
  Tick();
  EXPECT_DOUBLE_EQ(SlotGain[8], 0.6);
}

TEST_F(PlayStatement, LoadSoundTakesPlainOrPackedArrays) {
  // 1024 packed elements of four 16-bit values, or 4096 plain ones, both fill the 4096-point wave.
  Declare(u"DIM P%(1023), W%(4095)");
  for (int i = 0; i < 1024; ++i) {
    ASSERT_EQ(StatementMessage(u"P%(" + Utf8ToText(std::to_string(i)) + u") = &H0800080008000800"),
              u"");
  }
  const int64_t id = UserWaveId;
  ASSERT_EQ(Play(u"PLAY LOAD SOUND P%()"), u"");
  // The number goes up by one with the load, marking the wave as a new one.
  EXPECT_EQ(UserWaveId, id + 1);
  EXPECT_EQ(std::count(std::begin(UserWave), std::end(UserWave), 2048), 4096);
  Declare(u"W%(1) = &H1FFF");
  Declare(u"W%(4095) = 5");
  ASSERT_EQ(Play(u"PLAY LOAD SOUND W%()"), u"");
  EXPECT_EQ(UserWave[0], 0);
  // Only the low 12 bits are kept, so &H1FFF becomes &HFFF.
  EXPECT_EQ(UserWave[1], 0xFFF);
  EXPECT_EQ(UserWave[4095], 5);
  EXPECT_EQ(Play(u"PLAY SOUND 1, L, U, 440"), u"");
}

TEST_F(PlayStatement, RealTimeMidiPacksMasksAndDropsWhileMutedOrPaused) {
  EXPECT_EQ(Play(u"PLAY NOTE ON 0, 60, 100"), u"Use PLAY MIDI first");
  ASSERT_EQ(Play(u"PLAY MIDI"), u"");
  EXPECT_EQ(AudioMode, u"MIDI");
  EXPECT_EQ(Host.StatusText(), u"PLAY MIDI: real-time MIDI through the PC's synth (FluidSynth)");
  // The message holds the status in its low byte, then the two data bytes. NOTE OFF 0, 60 gives
  // &H80, &H3C and a velocity of 64 (&H40) when none is stated; 300 is masked to 44 (&H2C).
  struct Case {
    const char16_t* statement;
    uint32_t message;
  } cases[] = {
      {u"PLAY NOTE OFF 0, 60", 0x403C80},
      {u"PLAY NOTE ON 9, 36, 127", 0x7F2499},
      {u"PLAY MIDI CMD &HC0, 300, 0", 0x2CC0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Play(c.statement), u"") << TextToUtf8(c.statement);
    EXPECT_EQ(LastMidiShortMessage(), c.message) << TextToUtf8(c.statement);
  }
  EXPECT_EQ(Play(u"PLAY NOTE ON 16, 60, 100"),
            u"PLAY NOTE: channel 0 to 15, note and velocity 0 to 127");
  // Muted or paused, a note is accepted without an error but never sent, so the count must stand
  // still. Mute is lifted before the pause so that each is tested alone.
  const int64_t sent = MidiShortMessageCount();
  Settings.Board.SoundMuted = true;
  ASSERT_EQ(Play(u"PLAY NOTE ON 0, 60, 100"), u"");
  Settings.Board.SoundMuted = false;
  ASSERT_EQ(Play(u"PLAY PAUSE"), u"");
  ASSERT_EQ(Play(u"PLAY NOTE ON 0, 60, 100"), u"");
  EXPECT_EQ(MidiShortMessageCount(), sent);
  ASSERT_EQ(Play(u"PLAY STOP"), u"");
  // PLAY STOP also closes the MIDI output.
  EXPECT_EQ(MidiOutHandle, 0);
  EXPECT_EQ(Play(u"PLAY MIDI TEST 2"), u"");
  EXPECT_EQ(Host.StatusText(),
            u"PLAY MIDI TEST 2: the VS1053 test sounds aren't simulated (real-time mode is on)");
}
