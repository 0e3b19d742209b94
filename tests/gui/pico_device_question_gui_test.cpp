// The Pico Device window's questions on the real wx back end, after the drive list was
// double-clicked into a folder and out again: each opens enabled and answers a click.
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

  // A double-click on the row as the list control reports it: the row selected, then the
  // toolkit's activation event of the list.
  static bool DoubleClickRow(int row) {
    wxui::WxGadget* g = wxui::FindGadget(GadgetDriveAList);
    auto* list = g ? dynamic_cast<wxListCtrl*>(g->Ctrl) : nullptr;
    if (!list || row < 0)
      return false;
    SetGadgetState(GadgetDriveAList, row);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.m_itemIndex = row;
    activated.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(activated);
    return true;
  }

};

TEST_F(PicoDeviceQuestionGui, APicoDeviceQuestionAfterFolderDoubleClicksCanBeAnswered) {
  Menu(MenuIdViewPicoDevice);
  ASSERT_TRUE(SettleUntil([] { return OnScreen(WindowPicoDevice) && RowNamed(u"sub") >= 0; }));
  ActivateWindow(WindowPicoDevice);

  // Into sub and out again by double-clicks.
  ASSERT_TRUE(DoubleClickRow(RowNamed(u"sub")));
  ASSERT_TRUE(SettleUntil([] { return DriveACurrentDir == u"/sub/" && RowNamed(u"..") == 0; }))
      << TextToUtf8(DriveACurrentDir);
  ASSERT_TRUE(DoubleClickRow(RowNamed(u"..")));
  ASSERT_TRUE(SettleUntil([] { return DriveACurrentDir == u"/" && RowNamed(u"a.bas") >= 0; }));
  const int row = RowNamed(u"a.bas");
  SetGadgetState(GadgetDriveAList, row);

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
  SimulateGadgetClick(GadgetDriveADelete);
  const std::filesystem::path file = Folder / "A" / "a.bas";
  ASSERT_TRUE(SettleUntil([&file] { return !std::filesystem::exists(file); }));
  EXPECT_EQ(asked, u"Delete a.bas from drive A:?");
  EXPECT_TRUE(enabled);
  EXPECT_LT(RowNamed(u"a.bas"), 0);
}

} // namespace
} // namespace tav
