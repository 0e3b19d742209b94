#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "editor/checker.h"
#include "interpreter/block_linking.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "shell/settings.h"
#include "interpreter/arrays.h"

using namespace tav;

// Opening a program prescans its declarations: TYPEs are defined and structures
// declared, language options apply, but no FUNCTION runs and no option reaches the
// board or the settings.
TEST(DeclarationPrescan, TakesDeclarationsOnly) {
    Settings.Board.AutorunSetting = u"Off";
    ResetVariables(false);
    LoadProgram(u"OPTION AUTORUN ON\nOPTION BASE 1\n"
                u"TYPE Point\n x, y AS FLOAT\nEND TYPE\n"
                u"DIM p AS Point = (1, 2)\nDIM a(3) = (1, 2, 3)\nDIM b = F()\n"
                u"FUNCTION F()\n hit = 1\n F = 5\nEND FUNCTION");
    ProblemList.clear();
    CheckingMode = 1;
    ASSERT_EQ(BuildBlockLinks(), 1);
    CheckingMode = 0;
    PrescanDeclarations();
    EXPECT_EQ(Settings.Board.AutorunSetting, u"Off");
    ASSERT_NE(FindVariable(u"P{}"), nullptr);
    EXPECT_EQ(FindVariable(u"P.Y")->number, 2);
    EXPECT_TRUE(PrescannedGlobals.count(u"P{}"));
    ASSERT_TRUE(FindRefAt(0, u"A(3)", false)); // OPTION BASE 1 applied to the prescan's DIM
    EXPECT_EQ(FindRefAt(0, u"A(3)", false).Number(), 3);
    EXPECT_EQ(FindVariable(u"HIT"), nullptr);
    EXPECT_EQ(FindVariable(u"B"), nullptr);
    EXPECT_EQ(OptionBase, 0);
    EXPECT_FALSE(ErrorPending);
    PrescannedGlobals.clear();
    ResetVariables(false);
}
