/*
 * Pins the numbers in core/ids.h that other code reaches by arithmetic: the mapping from tool
 * window index to window and box, and the ranges that rows and keys fill. No window is built.
 */
#include "core/ids.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(Ids, ToolWindowIndexMapsWindowsAndOnTopBoxes) {
    // Entry index - 1 belongs to tool window index: index 3 gives window 6 and box 78.
    const int windows[] = {4, 5, 6, 7, 8, 9, 10, 12, 13, 14};
    const int boxes[] = {74, 76, 78, 81, 82, 100, 181, 208, 214, 241};
    for (int index = 1; index <= ToolWindowCount; ++index) {
        EXPECT_EQ(ToolWindowNumber(index), windows[index - 1]) << index;
        EXPECT_EQ(ModuleOnTopGadget(index), boxes[index - 1]) << index;
    }
    // Out-of-range indexes fall back to the Servos window and its box.
    EXPECT_EQ(ToolWindowNumber(0), 6);
    EXPECT_EQ(ToolWindowNumber(11), 6);
    EXPECT_EQ(ModuleOnTopGadget(-1), 78);
}

TEST(Ids, BreakOnRowsFillTheirRangeExactly) {
    EXPECT_EQ(GadgetBreakVariableBase, GadgetBreakRowsFirst);
    // A range's last number is its base plus count minus 1.
    EXPECT_EQ(GadgetBreakLampBase + BreakOnRowCount - 1, GadgetBreakRowsLast);
    EXPECT_EQ(GadgetKeypadKeyBase + KeypadKeyCount - 1, 99);
    EXPECT_EQ(GadgetIrKeyBase + IrKeyCount - 1, 237);
}

} // namespace
} // namespace tav
