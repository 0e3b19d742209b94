/*
 * Checks that the list of pins in use follows the pin table. Statements change the pins, and the
 * list gadget is read back cell by cell: GP name, header pin, mode and value.
 */
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/parse_state.h"
#include "hardware/hardware.h"
#include "interpreter/executor.h"
#include "interpreter/variables.h"
#include "platform/ui/ui.h"

using namespace tav;

// The "Pins in use" list follows the pin table, and is rebuilt only when a row changed.
TEST(PinsList, ShowsThePinsInUseAndRebuildsOnlyOnChange) {
  constexpr int window = 9301;
  // The list has to exist before any pin changes, because the changes write into it.
  ASSERT_GE(OpenWindow(window, 0, 0, 400, 300, u"Pins", 0), 0);
  ASSERT_GE(CreateGadget(GadgetKind::ListIcon, GadgetPinsList, GadgetParent(window), 0, 0, 300, 200,
                         u"GP"),
            0);
  ResetVariables(false);
  ResetPinModel();
  ClearError();
  ExecuteStatement(u"SETPIN GP2, DOUT");
  ExecuteStatement(u"SETPIN GP27, AIN");
  ASSERT_EQ(ErrorPending, 0);
  ASSERT_EQ(CountGadgetItems(GadgetPinsList), 2);
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 0), u"GP2");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 1), u"4");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 2), u"DOUT");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 3), u"0");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 1, 3), u"0.00V");

  SetGadgetItemData(GadgetPinsList, 0, 77); // marks the row: a rebuild would lose it
  RefreshPinViews();
  EXPECT_EQ(GetGadgetItemData(GadgetPinsList, 0), 77);
  // No refresh is called here: the statement itself brings the list up to date.
  ExecuteStatement(u"PIN(GP2) = 1");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 3), u"1");

  // A reset must empty the list as well, again without a separate refresh.
  ResetPinModel();
  EXPECT_EQ(CountGadgetItems(GadgetPinsList), 0);
  CloseWindow(window);
}
