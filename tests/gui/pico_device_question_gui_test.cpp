// The Pico Device window's questions on the real wx back end, after the drive list was
// double-clicked into a folder and out again: each opens enabled and answers a click.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fstream>

#include <wx/listctrl.h>

#include "gui_fixture.h"
#include "language/drives.h"
#include "platform/ui/wx/wx_internal.h"
#include "shell/pico_device.h"

namespace tav {
namespace {

class PicoDeviceQuestionGui : public GuiTavrinoTest {
protected:
  void SetUp() override {
    GuiTavrinoTest::SetUp();
    std::filesystem::create_directories(Folder / "A" / "sub");
    std::ofstream(Folder / "A" / "a.bas") << "PRINT 1\r\n";
    DriveARoot = Utf8ToText((Folder / "A").string() + "/");
    DriveACurrentDir = u"/";
  }

  // The row of the drive list that shows name, -1 when none does.
  static int RowNamed(const Text& name) {
    for (int i = 0; i < CountGadgetItems(GadgetDriveAList); ++i)
      if (GetGadgetItemText(GadgetDriveAList, i) == name)
        return i;
    return -1;
  }

  // A point of the row on the screen.
  static bool RowPoint(int row, int& x, int& y) {
    wxui::WxGadget* g = wxui::FindGadget(GadgetDriveAList);
    auto* list = g ? dynamic_cast<wxListCtrl*>(g->Ctrl) : nullptr;
    wxRect rect;
    if (!list || !list->GetItemRect(row, rect))
      return false;
    const wxPoint at = list->ClientToScreen(wxPoint(rect.x + 12, rect.y + rect.height / 2));
    x = at.x;
    y = at.y;
    return true;
  }

  // Two clicks sent at once, so that their times on the server make them a double-click
  // however loaded the machine is.
  static bool DoubleClickRow(int row) {
    int x = 0, y = 0;
    if (!SettleUntil([&] { return RowPoint(row, x, y); }))
      return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
      return false;
    XTestFakeMotionEvent(display, -1, x, y, 0);
    for (int i = 0; i < 2; ++i) {
      XTestFakeButtonEvent(display, 1, True, 0);
      XTestFakeButtonEvent(display, 1, False, 0);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
  }

  static bool ClickRow(int row) {
    int x = 0, y = 0;
    return SettleUntil([&] { return RowPoint(row, x, y); }) && ClickScreen(x, y);
  }

  static bool ClickGadget(int gadget) {
    int x = 0, y = 0;
    return SettleUntil([&] { return UncoveredPoint(gadget, x, y); }) && ClickScreen(x, y);
  }
};

TEST_F(PicoDeviceQuestionGui, APicoDeviceQuestionAfterFolderDoubleClicksCanBeAnswered) {
  Menu(MenuIdViewPicoDevice);
  ASSERT_TRUE(SettleUntil([] { return OnScreen(WindowPicoDevice) && RowNamed(u"sub") >= 0; }));
  ActivateWindow(WindowPicoDevice);

  // Into sub and out again, by double-clicks as a user makes them.
  ASSERT_TRUE(DoubleClickRow(RowNamed(u"sub")));
  ASSERT_TRUE(SettleUntil([] { return DriveACurrentDir == u"/sub/" && RowNamed(u"..") == 0; }));
  ASSERT_TRUE(DoubleClickRow(RowNamed(u"..")));
  ASSERT_TRUE(SettleUntil([] { return DriveACurrentDir == u"/" && RowNamed(u"a.bas") >= 0; }));
  const int row = RowNamed(u"a.bas");
  ASSERT_TRUE(ClickRow(row));
  ASSERT_TRUE(SettleUntil([row] { return GetGadgetState(GadgetDriveAList) == row; }));

  // The question, answered by a click on Yes as a user would.
  Text asked;
  bool enabled = false;
  SetMessageDialogShownHook([&](const MessageDialogView& view) {
    asked = GetGadgetText(view.TextArea);
    enabled = !IsWindowDisabled(view.Window);
    for (int button : view.Buttons)
      enabled = enabled && !IsGadgetDisabled(button);
    // The dialog's own loop takes the click once this hook returns; a dialog that cannot
    // be answered holds the test there.
    const UiRect yes = GadgetScreenRect(view.Buttons.at(0));
    ClickScreen(yes.X + yes.Width / 2, yes.Y + yes.Height / 2);
  });
  ASSERT_TRUE(ClickGadget(GadgetDriveADelete));
  const std::filesystem::path file = Folder / "A" / "a.bas";
  ASSERT_TRUE(SettleUntil([&file] { return !std::filesystem::exists(file); }));
  EXPECT_EQ(asked, u"Delete a.bas from drive A:?");
  EXPECT_TRUE(enabled);
  EXPECT_LT(RowNamed(u"a.bas"), 0);
}

} // namespace
} // namespace tav
