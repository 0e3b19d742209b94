// PLAY TTS against a stand-in espeak-ng on PATH that records its arguments and the text
// it reads, and ends at once (or sleeps when the text says "slow").
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio_fixture.h"
#include "core/host.h"
#include "support/files.h"

using namespace tav;
using namespace tav::test;

namespace {

namespace fs = std::filesystem;

// Puts a fake speech program first on PATH and lets a test wait for it to finish. The stub writes
// its arguments to argv, one a line, and its input to stdin, both in a folder named after the
// running test, so tests don't read each other's records.
class Speech : public AudioTest {
protected:
  fs::path dir;
  std::string savedPath;
  void SetUp() override {
    AudioTest::SetUp();
    const char* tmp = std::getenv("TEST_TMPDIR");
    dir = fs::path(tmp ? tmp : "/tmp") / (std::string("audio_speech_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run go first, so an old argv or stdin file can't satisfy a check.
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    const fs::path stub = dir / "bin" / "espeak-ng";
    // The unnamed stream closes at the end of the statement, so the script is complete before
    // chmod and before anything runs it. cat returns at end of input, so the stub ends once the
    // writer closes the pipe. exec turns the shell itself into sleep, so the process id stays the
    // same and a kill hits the sleeper directly.
    std::ofstream(stub) << "#!/bin/sh\n"
                        << "printf '%s\\n' \"$@\" > '" << (dir / "argv").string() << "'\n"
                        << "cat > '" << (dir / "stdin").string() << "'\n"
                        << "grep -q slow '" << (dir / "stdin").string() << "' && exec sleep 30\n"
                        << "exit 0\n";
    chmod(stub.c_str(), 0755);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The stub's folder is put in front and the old PATH kept behind it, because the script still
    // needs cat, grep and sleep.
    setenv("PATH", ((dir / "bin").string() + ":" + savedPath).c_str(), 1);
    DeclareSub(u"SAID");
  }
  void TearDown() override {
    AudioTest::TearDown();
    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(dir);
  }
  // Ticks on the real clock until the speech has ended (at most 3 s); the routine due.
  Text WaitForEnd() {
    // The child ends in real time while the fixture's clock moves when a test changes now, so the
    // limit of 3 s needs the real clock. The fixture's clock is put back before returning.
    SetClockSourceForTests({});
    const int64_t end = NowMs() + 3000;
    while (AudioMode == u"TTS" && NowMs() < end) {
      Tick();
      SleepMs(5);
    }
    SetClockSourceForTests([this] { return now; });
    // Takes the due routine's name and clears the flag, so one end of speech is reported once;
    // with none due the result is empty.
    Text due = PlayInterruptPending ? PlayInterruptSub : Text();
    PlayInterruptPending = 0;
    return due;
  }
};

} // namespace

// The rows fit 175 * 3^(rate / 10), held within 80 to 450: rate 5 gives 303.1, rate 10 would give
// 525 and is cut to 450, and rate -10 would give 58.3 and is raised to 80.
TEST(SpeechRate, MapsMinusTenToTenOntoWordsPerMinute) {
  struct Case {
    int rate, wpm;
  } cases[] = {{0, 175}, {5, 303}, {10, 450}, {-5, 101}, {-10, 80}};
  for (const Case& c : cases) EXPECT_EQ(SpeechWordsPerMinute(c.rate), c.wpm) << c.rate;
}

TEST_F(Speech, TextReachesTheProgramVerbatimOnItsInputNeverAsCommands) {
  const fs::path marker = dir / "pwned";
  const Text statement = u"PLAY TTS \"it's $(touch " + Utf8ToText(marker.string()) +
                         u"); `id` \" + CHR$(34) + \"q\" + CHR$(34) + \"; -x\", 152, , , , SAID";
  ASSERT_EQ(Play(statement), u"");
  EXPECT_EQ(AudioMode, u"TTS");
  EXPECT_EQ(WaitForEnd(), u"SAID");
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_EQ(SpeechProcess, 0);
  // The spoken text is absent from the arguments: --stdin makes the program read it from its
  // input, and -b 1 declares that input as UTF-8. The speed of 152 arrives as 80 words a minute,
  // the lowest rate.
  EXPECT_EQ(ReadBytes(dir / "argv"), "-s\n80\n-b\n1\n--stdin\n");
  EXPECT_EQ(ReadBytes(dir / "stdin"), "it's $(touch " + marker.string() + "); `id` q; -x");
  // A shell that expanded $(touch ...) would have created this file.
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(Host.StatusText().substr(0, 9), u"PLAY TTS ");
}

TEST_F(Speech, StopKillsTheProgramAndANewTextReplacesTheOld) {
  ASSERT_EQ(Play(u"PLAY TTS \"slow one\", , , , , SAID"), u"");
  const int first = SpeechProcess;
  ASSERT_GT(first, 0);
  ASSERT_EQ(Play(u"PLAY TTS \"slow two\""), u"");
  EXPECT_NE(SpeechProcess, first);
  // Signal 0 sends nothing and just asks whether the process exists. A killed child that nobody
  // waited for would still answer 0, so a failure here proves the wait as well.
  EXPECT_NE(kill(first, 0), 0); // killed and reaped
  const int second = SpeechProcess;
  ASSERT_EQ(Play(u"PLAY STOP"), u"");
  EXPECT_EQ(SpeechProcess, 0);
  EXPECT_NE(kill(second, 0), 0);
  // The first text named SAID, but being replaced and then stopped must not count as reaching its
  // end.
  EXPECT_EQ(PlayInterruptPending, 0);
}

TEST_F(Speech, MutedSpeechIsOnlyTimedAndAMissingProgramIsReported) {
  Settings.Board.SoundMuted = true;
  fs::remove(dir / "argv");
  ASSERT_EQ(Play(u"PLAY TTS \"twenty characters...\", 72, , , , SAID"), u"");
  EXPECT_EQ(SpeechProcess, 0);
  // The text has 20 characters and is timed at 1400 ms, or 70 ms a character. At 1399 ms it still
  // counts as speaking, and one more millisecond ends it.
  now += 1399;
  Tick();
  EXPECT_EQ(AudioMode, u"TTS");
  now += 1;
  Tick();
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_EQ(PlayInterruptSub, u"SAID");
  EXPECT_FALSE(fs::exists(dir / "argv"));

  Settings.Board.SoundMuted = false;
  // PATH is replaced here, not extended, so neither the stub nor an installed espeak-ng can be
  // found. TearDown puts the saved value back.
  setenv("PATH", (dir / "nothing-here").string().c_str(), 1);
  EXPECT_EQ(Play(u"PLAY TTS \"hello\""), u"PLAY TTS: the PC's speech (espeak-ng) couldn't be started");
  EXPECT_EQ(AudioMode, u"OFF");
}
