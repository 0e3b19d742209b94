// Options > Mute Sound on the real wx back end while a program's channel sound loops: the
// sound goes on at volume 0 and comes back at once when the item is unticked.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "audio/audio.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "editor/code_editor.h"
#include "platform/audio/sound_out.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"

namespace tav {
namespace {

class AudioMuteGui : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_audio_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    ASSERT_EQ(StartTavrino(StartOptions{}), 0);
    Settle(200);
  }
  void TearDown() override {
    RunExitSequence();
    const int64_t end = NowMs() + 100;
    while (NowMs() < end) WaitWindowEvent(10);
    std::filesystem::remove_all(Folder);
  }
  static void Settle(int ms) { RunMainLoopUntil([] { return false; }, ms); }
  static void Menu(int id) {
    WindowEvent e;
    e.Kind = EventKind::Menu;
    e.Window = WindowMain;
    e.MenuId = id;
    HandleEvent(e);
  }
  std::filesystem::path Folder;
};

TEST_F(AudioMuteGui, MuteSoundDuringPlaySoundSilencesAndRestoresAtOnce) {
  ASSERT_EQ(SoundReady, 1);
  Settings.Board.AudioOptionText = u"GP18, GP19";
  Settings.Board.AudioPins = {18, 19};
  SetEditorText(u"PLAY SOUND 1, B, S, 440\nDO : PAUSE 20 : LOOP\n");
  Menu(MenuIdRun);
  ASSERT_TRUE(RunMainLoopUntil([] { return AudioMode == u"SOUND"; }, 3000));
  const int sound = SoundSlots[0];
  ASSERT_NE(sound, 0);
  EXPECT_EQ(SlotVolume(0), 100);

  Menu(MenuIdMuteSound);
  Settle(100);
  EXPECT_TRUE(Settings.Board.SoundMuted);
  EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdMuteSound));
  EXPECT_EQ(SlotVolume(0), 0);
  EXPECT_EQ(SoundSlots[0], sound);
  EXPECT_TRUE(SoundPlaying(sound));
  EXPECT_NE(RunState, kStopped); // the program runs on

  Menu(MenuIdMuteSound);
  EXPECT_FALSE(Settings.Board.SoundMuted);
  EXPECT_FALSE(GetMenuItemState(MenuBarMain, MenuIdMuteSound));
  EXPECT_EQ(SlotVolume(0), 100);
  EXPECT_EQ(SoundSlots[0], sound);

  Menu(MenuIdStop);
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 3000));
  EXPECT_EQ(AudioMode, u"OFF"); // the end of a run stops every sound
  EXPECT_EQ(SoundSlots[0], 0);
  Settings.Board.AudioOptionText.clear();
  Settings.Board.AudioPins.clear();
}

} // namespace
} // namespace tav
