// The Display window's label of the CS pins field on the real toolkit: its whole text fits
// its place, beside the field, in the desktop's own font.
#include "gui_fixture.h"

namespace tav {
namespace {

class DisplayCsLabelGui : public GuiTavrinoTest {};

TEST_F(DisplayCsLabelGui, TheCsPinsLabelShowsItsWholeText) {
  ShowDisplayWindow(1);
  ASSERT_TRUE(SettleUntil([] { return OnScreen(WindowDisplay); }));
  EXPECT_EQ(GetGadgetText(GadgetDisplayCsLabel), u"Panels' CS pins");
  EXPECT_LE(GadgetNeededWidth(GadgetDisplayCsLabel), GadgetWidth(GadgetDisplayCsLabel));
  EXPECT_LE(GadgetX(GadgetDisplayCsLabel) + GadgetWidth(GadgetDisplayCsLabel),
            GadgetX(GadgetDisplayCsPins));
  EXPECT_GE(GadgetX(GadgetDisplayCsLabel), GadgetX(GadgetDisplayOrientation) +
                                               GadgetWidth(GadgetDisplayOrientation));
  MaybeSave(CaptureWindowImage(WindowDisplay), "display_cs_label");
}

} // namespace
} // namespace tav
