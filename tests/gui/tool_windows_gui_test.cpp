// The small tool windows on the real wx back end: the Modules dialog opens the windows it
// ticks, the Character Map chooses and copies a character, the Colour Picker mixes a
// colour, What works shows its text, the Serial Terminal takes a font, and Reset Window
// Layout puts the windows back.
#include "gui_fixture.h"

#include "core/settings_record.h"
#include "interpreter/program_table.h"
#include "shell/char_map.h"
#include "shell/colour_picker.h"
#include "shell/status_bar.h"
#include "shell/windows.h"

namespace tav {
namespace {

// Each test drives the windows through posted events or simulated clicks, waits for the effect,
// then checks gadget texts, sizes and the program's globals, so a value one test leaves in a
// global matters to whatever reads it next.
class ToolWindowsGui : public GuiTavrinoTest {
protected:
  // Posts the event with x and y counted from the gadget's own corner and returns only once the
  // queue has been handled, so the caller can check the result on its next line.
  static void Press(int gadget, EventType type = EventType::LeftClick, int x = 0, int y = 0) {
    WindowEvent e = test::GadgetEvent(gadget, type);
    e.X = x;
    e.Y = y;
    PostEvent(e);
    SettleUntilHandled();
  }
};

TEST_F(ToolWindowsGui, ModulesDialogOpensTheTickedKeypad) {
  Menu(MenuIdModules);
  // The wait's result is dropped on purpose: the assertion after it repeats the condition and ends
  // the test if the window never came.
  SettleUntil([] { return IsWindowVisible(WindowModules); });
  ASSERT_TRUE(IsWindowVisible(WindowModules));
  MaybeSave(CaptureWindowImage(WindowModules), "modules");
  // The box's id is the base plus the module's index, the same index that ModulesTicked is read
  // with below.
  SimulateGadgetClick(GadgetModuleBoxBase + ModuleKeypad);
  SettleUntilHandled();
  ASSERT_TRUE(WindowExists(WindowModules)); // a box alone changes nothing yet
  SimulateGadgetClick(GadgetModulesUse);
  ASSERT_TRUE(SettleUntil([] { return !WindowExists(WindowModules); }));
  SettleUntil([] { return IsWindowVisible(WindowKeypad); });
  EXPECT_TRUE(IsWindowVisible(WindowKeypad));
  EXPECT_TRUE(Settings.Program.ModulesTicked[ModuleKeypad]);
  EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdWindowKeypad));
  // The same menu item works as a toggle: the keypad is showing, so choosing it now hides it.
  Menu(MenuIdWindowKeypad);
  SettleUntil([] { return !IsWindowVisible(WindowKeypad); });
  EXPECT_FALSE(IsWindowVisible(WindowKeypad));
}

TEST_F(ToolWindowsGui, CharacterMapChoosesAndCopiesACharacter) {
  // Set before the window opens, because the info line checked below is built from them: 65 is
  // &H41.
  CharMapFont = 1;
  CharMapCode = 65;
  Menu(MenuIdCharacterMap);
  SettleUntil([] { return IsWindowVisible(WindowCharacterMap); });
  ASSERT_TRUE(IsWindowVisible(WindowCharacterMap));
  EXPECT_EQ(GetGadgetText(GadgetCharMapInfo),
            u"Character 65    &H41    Chr$(65)    (font 1, 8 x 12)");
  // Font 2 holds 95 characters: six rows.
  ASSERT_EQ(BuiltinFonts[2].charCount, 95);
  // The list counts from 0, so entry 1 is font 2. Setting the state comes first; the click then
  // makes the window act on it.
  SetGadgetState(GadgetCharMapFont, 1);
  SimulateGadgetClick(GadgetCharMapFont);
  // Cells are 32 pixels square, 16 to a row: 16 * 32 = 512 wide, and 95 characters need six rows,
  // 6 * 32 = 192 high. The window and its buttons must follow the canvas, so all five numbers are
  // awaited together.
  SettleUntil([] {
    return GadgetWidth(GadgetCharMapCanvas) == 512 && GadgetHeight(GadgetCharMapCanvas) == 192 &&
           WindowWidth(WindowCharacterMap) == 532 && WindowHeight(WindowCharacterMap) == 312 &&
           GadgetY(GadgetCharMapButtonBase) == 268;
  });
  EXPECT_EQ(GadgetWidth(GadgetCharMapCanvas), 512);
  EXPECT_EQ(GadgetHeight(GadgetCharMapCanvas), 192);
  EXPECT_EQ(WindowWidth(WindowCharacterMap), 532);
  EXPECT_EQ(WindowHeight(WindowCharacterMap), 312);
  EXPECT_EQ(GadgetY(GadgetCharMapButtonBase), 268);

  // A point 10 pixels inside column 1, row 2, both counted from 0: cell 2 * 16 + 1 = 33. The
  // font's first character is 32, which gives 65.
  Press(GadgetCharMapCanvas, EventType::LeftButtonDown, 1 * 32 + 10, 2 * 32 + 10);
  EXPECT_EQ(CharMapCode, 32 + 33);
  MaybeSave(CaptureWindowImage(WindowCharacterMap), "character_map");
  SimulateGadgetClick(GadgetCharMapButtonBase + 2);
  SettleUntil([] { return StatusText() == u"Copied Chr$(65)"; });
  EXPECT_EQ(StatusText(), u"Copied Chr$(65)");
  EXPECT_EQ(GetClipboardText(), u"Chr$(65)");

  // The map on the screen is the picture drawn: the chosen cell's blue behind its glyph.
  const int x = GadgetX(GadgetCharMapCanvas) + 1 * 32 + 2, y = GadgetY(GadgetCharMapCanvas) + 2 * 32 + 2;
  // The point lies 2 pixels inside the cell's corner, where the background shows rather than the
  // glyph. The mask leaves only the colour's 24 bits to compare.
  SettleUntil([x, y] {
    return (ImagePixel(CaptureWindowImage(WindowCharacterMap), x, y) & 0xFFFFFF) == 0x00468Cu;
  });
  const Image shown = CaptureWindowImage(WindowCharacterMap);
  EXPECT_EQ(ImagePixel(shown, x, y) & 0xFFFFFF, 0x00468Cu);
}

TEST_F(ToolWindowsGui, ColourPickerFollowsItsSliders) {
  Menu(MenuIdColourPicker);
  SettleUntil([] { return IsWindowVisible(WindowColourPicker); });
  ASSERT_TRUE(IsWindowVisible(WindowColourPicker));
  // 15360 is 60 * 256: green 60 with red and blue at 0.
  EXPECT_EQ(GetGadgetText(GadgetPickerFieldBase + 1), u"15360");
  SetGadgetState(GadgetPickerBlue, 200);
  SimulateGadgetClick(GadgetPickerBlue);
  SettleUntil([] { return GetGadgetText(GadgetPickerFieldBase) == u"RGB(0, 60, 200)"; });
  EXPECT_EQ(GetGadgetText(GadgetPickerFieldBase), u"RGB(0, 60, 200)");
  // The same colour in hexadecimal, red first: 0 is 00, 60 is 3C, 200 is C8.
  EXPECT_EQ(GetGadgetText(GadgetPickerFieldBase + 2), u"&H003CC8");
  MaybeSave(CaptureWindowImage(WindowColourPicker), "colour_picker");
  // Blue goes back to 0, the value that the starting 15360 depends on.
  PickerBlue = 0;
}

TEST_F(ToolWindowsGui, WhatWorksAndTheSerialTerminalFont) {
  Menu(MenuIdWhatWorks);
  SettleUntil([] {
    return IsWindowVisible(WindowWhatWorks) && !GetGadgetText(GadgetWhatWorksText).empty();
  });
  ASSERT_TRUE(IsWindowVisible(WindowWhatWorks));
  const Text text = GetGadgetText(GadgetWhatWorksText);
  // Searching backwards from position 0 can match only at the very start, so this checks what the
  // text begins with.
  EXPECT_EQ(text.rfind(u"Tavrino (Ver 1.2a)  -  what works and needs testing\n", 0), 0u);
  EXPECT_NE(text.find(u"\nFUNCTIONS\n    ABS, ACOS,"), Text::npos);
  MaybeSave(CaptureWindowImage(WindowWhatWorks), "what_works");

  Menu(MenuIdViewSerialTerminal);
  SettleUntil([] { return IsWindowVisible(WindowSerialTerminal); });
  // Queued before the click, so the font requester finds its answer waiting when the click opens
  // it.
  QueueRequesterAnswer({RequesterKind::Font, false, u"DejaVu Sans Mono", 14, 0});
  SimulateGadgetClick(GadgetSerialFont);
  // The font taken, the window grown to it and laid out anew.
  SettleUntil([] {
    return Settings.Program.ToolWindowFontSize[1] == 14 &&
           WindowWidth(WindowSerialTerminal) > 80 * 8 + 30 &&
           GadgetY(GadgetSerialSend) == WindowHeight(WindowSerialTerminal) - 29;
  });
  EXPECT_EQ(Settings.Program.ToolWindowFontSize[1], 14);
  EXPECT_EQ(GetGadgetFont(GadgetSerialLog), FontSerialTerminal);
  // The window grew to 80 columns of the larger font, its bottom row along the edge.
  const int h = WindowHeight(WindowSerialTerminal);
  // 80 * 8 + 30 is 670, the width for columns 8 pixels wide; size 14 has to need more than that.
  EXPECT_GT(WindowWidth(WindowSerialTerminal), 80 * 8 + 30);
  EXPECT_EQ(GadgetY(GadgetSerialSend), h - 29);
  MaybeSave(CaptureWindowImage(WindowSerialTerminal), "serial_terminal");
}

TEST_F(ToolWindowsGui, ResetWindowLayoutSaysSoAndKeepsTheMainWindowSize) {
  Menu(MenuIdResetWindowLayout);
  SettleUntil([] {
    return StatusText() == u"Window layout reset" && IsWindowVisible(WindowPicoPicture) &&
           IsWindowVisible(WindowCommand);
  });
  EXPECT_EQ(StatusText(), u"Window layout reset");
  EXPECT_TRUE(IsWindowVisible(WindowPicoPicture));
  EXPECT_TRUE(IsWindowVisible(WindowCommand));
  // The size is measured in the normal state, since a maximised window would report the size it
  // fills instead of 1000 by 660.
  SetWindowState(WindowMain, WindowState::Normal);
  SettleUntil([] { return WindowWidth(WindowMain) == 1000 && WindowHeight(WindowMain) == 660; });
  EXPECT_EQ(WindowWidth(WindowMain), 1000);
  EXPECT_EQ(WindowHeight(WindowMain), 660);
}

} // namespace
} // namespace tav
