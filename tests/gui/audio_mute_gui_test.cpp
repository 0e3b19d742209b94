// Options > Mute Sound on the real wx back end while a program's channel sound loops: the
// sound goes on at volume 0 and comes back at once when the item is unticked.
#include "gui_fixture.h"

#include "audio/audio.h"
#include "core/settings_record.h"
#include "platform/audio/sound_out.h"

namespace tav {
namespace {

using AudioMuteGui = GuiTavrinoTest;

TEST_F(AudioMuteGui, MuteSoundDuringPlaySoundSilencesAndRestoresAtOnce) {
  Settings.Board.AudioOptionText = u"GP18, GP19";
  Settings.Board.AudioPins = {18, 19};
  SetEditorText(u"PLAY SOUND 1, B, S, 440\nDO : PAUSE 20 : LOOP\n");
  Menu(MenuIdRun);
  ASSERT_TRUE(SettleUntil([] { return AudioMode == u"SOUND"; }));
  ASSERT_EQ(SoundReady, 1); // the first PLAY opened the sound output
  const int sound = SoundSlots[0];
  ASSERT_NE(sound, 0);
  EXPECT_EQ(SlotVolume(0), 100);

  Menu(MenuIdMuteSound);
  SettleUntil([] { return Settings.Board.SoundMuted && SlotVolume(0) == 0; });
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
  ASSERT_TRUE(SettleUntil([] { return RunState == kStopped; }));
  EXPECT_EQ(AudioMode, u"OFF"); // the end of a run stops every sound
  EXPECT_EQ(SoundSlots[0], 0);
  Settings.Board.AudioOptionText.clear();
  Settings.Board.AudioPins.clear();
}

} // namespace
} // namespace tav
