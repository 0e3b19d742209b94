#include <gtest/gtest.h>

#include "core/board_commands.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor_fixture.h"
#include "editor/checker.h"
#include "editor/code_editor.h"
#include "editor/line_styler.h"
#include "interpreter/executor.h"
#include "interpreter/program_table.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "support/dialog_guard.h"
#include "support/statement.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

class CheckerTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::ResetForEditorTest();
    LibraryText.clear();
    ProblemList.clear();
    DeployCheckOnly = 0;
    test::OpenCodeEditor();
  }
  void TearDown() override {
    LibraryText.clear();
    HeadlessResetUi();
  }
  std::vector<std::string> Check(const Text& program) {
    SetEditorText(program);
    CheckProgram();
    std::vector<std::string> out;
    for (const CheckProblem& p : ProblemList)
      out.push_back(TextToUtf8(FormatLineNumber(int(p.line))) + ":  " + TextToUtf8(p.message));
    return out;
  }
  static bool Has(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
  }
};

TEST_F(CheckerTest, AcceptanceExample) {
  auto problems = Check(u"OPTION EXPLICIT\nDIM INTEGER a\nlen = 3\nx = 1\nGOTO nowhere\n"
                        u"PRINT \"unclosed\n");
  EXPECT_TRUE(Has(problems, "Line 3:  LEN is the name of a built-in function, so it can't be a "
                            "variable: choose another name"));
  EXPECT_TRUE(Has(problems, "Line 4:  X is not declared (OPTION EXPLICIT is on)"));
  EXPECT_TRUE(Has(problems, "Line 5:  GOTO: label or line NOWHERE not found"));
  EXPECT_TRUE(Has(problems, "Line 6:  Missing closing quote"));
  // Sorted by line, and marked in the editor.
  for (size_t i = 1; i < ProblemList.size(); ++i)
    EXPECT_LE(ProblemList[i - 1].line, ProblemList[i].line);
  EXPECT_TRUE(SciMarkerGet(G, 3) & (1u << 4));
  EXPECT_FALSE(SciMarkerGet(G, 1) & (1u << 4));
}

TEST_F(CheckerTest, BoardFormsPass) {
  // Parameter lists without brackets, BYVAL, NEXT with a list, CALL with a string, REM
  // with colons and block comments are all the board's own forms.
  EXPECT_TRUE(Check(u"OPTION EXPLICIT\nSUB Hello BYVAL a, b$\n  PRINT a; b$\nEND SUB\n"
                    u"Hello 1, \"x\" : REM a: b\nDIM s$ = \"hello\"\nCALL s$, 2, \"y\"\n"
                    u"CALL \"Hello\", 3\n/* x = 1\nGOTO nowhere */\nDIM i, j\n"
                    u"FOR i = 1 TO 2 : FOR j = 1 TO 2 : NEXT j, i\n")
                  .empty());
  auto problems = Check(u"SUB Hello a\nEND SUB\nHello 1, 2\nCALL \"Nowhere\"\n"
                        u"FOR i = 1 TO 2 : NEXT i, j\n");
  EXPECT_TRUE(Has(problems, "Line 3:  Too many arguments for HELLO (it takes 1)"));
  EXPECT_TRUE(Has(problems, "Line 4:  CALL: SUB NOWHERE not found"));
  EXPECT_TRUE(Has(problems, "Line 5:  NEXT without FOR"));
}

TEST_F(CheckerTest, DeclarationsTypesLocalsAndExplicitPlacement) {
  auto problems = Check(u"FOR i = 1 TO 2: NEXT i\n"
                        u"OPTION EXPLICIT\n"
                        u"FOR j = 1 TO 2\nNEXT j\n"
                        u"TYPE Point\n  zz AS INTEGER\nEND TYPE\n"
                        u"Show 1\n"
                        u"PRINT i, q, Point, w\n"
                        u"SUB Show(n%)\n  LOCAL w\nEND SUB\n");
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "Line 3:  J is not declared (OPTION EXPLICIT is on)",
                          "Line 4:  J is not declared (OPTION EXPLICIT is on)",
                          "Line 9:  Q is not declared (OPTION EXPLICIT is on)"}));
}

TEST_F(CheckerTest, BlockFaultLibraryFirstAndEmptyProgram) {
  LibraryText = u"foo 1\n";
  auto problems = Check(u"DO\nbar 2\n");
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "Library line 1:  Unknown command FOO");
  EXPECT_TRUE(Has(problems, "Line 1:  DO without LOOP"));
  EXPECT_TRUE(Has(problems, "Line 2:  Unknown command BAR"));
  LibraryText.clear();
  EXPECT_EQ(Check(u"' only a comment\n\n").size(), 0u);
  EXPECT_EQ(SciMarkerGet(G, 0), 0u);
}

// The checker and the colouring share one word table made per board command set: a board
// selection (it calls SetEditorKeywords) is seen by the next check and by the restyle.
TEST_F(CheckerTest, BoardWordsFollowTheBoardSelection) {
  BoardRestriction = 1;
  BoardName = u"PicoMite";
  BoardCommands.Insert(u"PRINT") = u"PRINT expr";
  SetEditorKeywords();
  EXPECT_EQ(Check(u"PRINT GIZMO(1)\n"),
            (std::vector<std::string>{"Line 1:  GIZMO( ) is not a known function, or an array that "
                                      "has not been DIMmed"}));
  EXPECT_EQ(SciGetStyleAt(G, 6), StyleNormal);
  BoardFunctions.Insert(u"GIZMO") = u"GIZMO(n)";
  SetEditorKeywords();
  EXPECT_EQ(SciGetStyleAt(G, 6), StyleFunction);
  EXPECT_EQ(Check(u"PRINT GIZMO(1)\n"),
            (std::vector<std::string>{"Line 1:  GIZMO is a PicoMite function that Tavrino does "
                                      "not simulate yet"}));
  BoardCommands.Clear();
  BoardFunctions.Clear();
  BoardRestriction = 0;
  BoardName.clear();
  SetEditorKeywords();
  EXPECT_EQ(SciGetStyleAt(G, 6), StyleNormal);
}

// Programs that run without an error get no problem, with the shipped PicoMiteRP2040
// command set and without a board: an array (a LOCAL one, a parameter) never hides the
// routine of its name at a statement's start, and VARADDR, POS and the MM. values, built-ins
// without a listed count, are simulated. VARADDR( ) and POS(1) get the run's own messages.
TEST_F(CheckerTest, ProgramsThatRunGetNoProblem) {
  const char16_t* programs[] = {
      u"L\nSUB L\n  LOCAL L%(2)\n  L%(1) = 5\n  PRINT L%(1)\nEND SUB\n",
      u"OPTION EXPLICIT\nPRINT F(2)\nFUNCTION F(n)\n  LOCAL F%(2)\n  F%(1) = n\n"
      u"  F = F%(1) * 2\nEND FUNCTION\n",
      u"DIM Beep%(2)\nBeep%(1) = 3\nBeep\nDIM T(3)\nFill T()\nSUB Beep\n  PRINT Beep%(1)\n"
      u"END SUB\nSUB Fill(Beep())\n  PRINT Beep(1)\nEND SUB\n",
      u"DIM A$ = \"x\", N(3)\nAD = VARADDR A$\nPRINT VARADDR N(1) - VARADDR N(); PEEK(VARADDR A$)\n"
      u"PRINT POS(); MM.VER (1); MM.FONTWIDTH (2)\n",
  };
  const std::vector<std::string> messages = {"Line 2:  Variable name expected",
                                             "Line 3:  POS takes no arguments"};
  const Text faulty = u"DIM A$\nAD = VARADDR(A$)\nPRINT POS(1)\n";
  for (const char16_t* program : programs)
    EXPECT_EQ(Check(program), std::vector<std::string>{}) << TextToUtf8(program);
  EXPECT_EQ(Check(faulty), messages);

  SetProgramFolderForTests(std::string(TAV_SOURCE_DIR) + "/data");
  LoadBoardList();
  SetProgramFolderForTests("");
  ASSERT_EQ(BoardName, u"PicoMiteRP2040");
  ASSERT_TRUE(BoardFunctions.Contains(u"VARADDR"));
  for (const char16_t* program : programs)
    EXPECT_EQ(Check(program), std::vector<std::string>{}) << TextToUtf8(program);
  EXPECT_EQ(Check(faulty), messages);
  // A board function the interpreter lacks is still reported.
  BoardFunctions.Insert(u"GIZMO") = u"GIZMO(n)";
  SetEditorKeywords();
  EXPECT_EQ(Check(u"PRINT GIZMO(1)\n"),
            (std::vector<std::string>{"Line 1:  GIZMO is a PicoMiteRP2040 function that Tavrino "
                                      "does not simulate yet"}));
  BoardCommands.Clear();
  BoardFunctions.Clear();
  BoardRestriction = 0;
  BoardName.clear();
  SetEditorKeywords();
}

// A single-line IF declares what its THEN and ELSE parts declare, as the run does: the
// names are known to every line, under OPTION EXPLICIT too; what is not declared anywhere
// is still reported.
TEST_F(CheckerTest, DeclarationsInsideSingleLineIfParts) {
  EXPECT_EQ(Check(u"FOR j = 1 TO 40\n  IF j = 30 THEN DIM late(10)\nNEXT j\nlate(1) = 5\n"
                  u"PRINT late(1) + late(2)\n"),
            std::vector<std::string>{});
  EXPECT_EQ(Check(u"OPTION EXPLICIT\nDIM x = 1\nIF x THEN PRINT 1 ELSE DIM b(3): b(1) = 2\n"
                  u"If x > 0 Then Const k = 2 : Dim s$ = \"a:b\" Else Dim n\n"
                  u"IF x THEN IF x > 1 THEN DIM INTEGER deep(2)\n"
                  u"PRINT b(1); k; s$; n; deep(1)\n"),
            std::vector<std::string>{});
  EXPECT_EQ(Check(u"IF 1 THEN PRINT \"DIM fake(3)\"\nPRINT fake(1)\n"),
            (std::vector<std::string>{"Line 2:  FAKE( ) is not a known function, or an array "
                                      "that has not been DIMmed"}));
}

// Under a board command set a CSUB call is no unknown command: the checker and the run both
// say it is machine code for the Pico. Check and Deploy, which sends it to the Pico, passes it.
TEST_F(CheckerTest, CsubCallUnderABoardCommandSetSaysItIsMachineCode) {
  BoardRestriction = 1;
  BoardName = u"PicoMiteRP2040";
  BoardCommands.Insert(u"PRINT") = u"PRINT expr";
  BoardCommands.Insert(u"END") = u"END";
  SetEditorKeywords();
  const Text program = u"PRINT 1\nBlink 25\nBlink(25, 1)\nGizmo 1\nCSUB Blink\n00000000\nEND CSUB\n";
  const std::string machineCode = "CSUB BLINK is machine code for the Pico: it can't run on a PC "
                                  "(Deploy and try it on the Pico)";
  EXPECT_EQ(Check(program),
            (std::vector<std::string>{"Line 2:  " + machineCode, "Line 3:  " + machineCode,
                                      "Line 4:  Unknown command GIZMO (not a PicoMiteRP2040 "
                                      "command)"}));
  DeployCheckOnly = 1;
  EXPECT_EQ(Check(program), (std::vector<std::string>{"Line 4:  Unknown command GIZMO (not a "
                                                      "PicoMiteRP2040 command)"}));
  DeployCheckOnly = 0;
  // The run: the statement table of the program above.
  LoadProgram(program);
  CheckedKeywordCache.Clear();
  EXPECT_EQ(test::StatementMessage(u"Blink 25"), Utf8ToText(machineCode));
  EXPECT_EQ(test::StatementMessage(u"Blink(25, 1)"), Utf8ToText(machineCode));
  EXPECT_EQ(test::StatementMessage(u"Gizmo 1"),
            u"Unknown command GIZMO (not a PicoMiteRP2040 command)");
  BoardCommands.Clear();
  BoardRestriction = 0;
  BoardName.clear();
  CheckedKeywordCache.Clear();
  SetEditorKeywords();
}

TEST_F(CheckerTest, ReportListsFifteenThenCounts) {
  Text program;
  for (int i = 0; i < 16; ++i) program += u"bogus\n";
  Check(program);
  ASSERT_EQ(ProblemList.size(), 16u);
  std::vector<Text> dialogs;
  test::CloseDialogsNoting(dialogs);
  EXPECT_FALSE(ShowCheckReport(false)); // the close box: no list
  test::InstallDialogGuard();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].rfind(u"Tavrino - Check: 16 problem(s) found:", 0), 0u);
  EXPECT_EQ(StatusText(), u"16 problem(s) found - marked with a red ! in the code");
  const std::string report = TextToUtf8(CheckReportList());
  EXPECT_NE(report.find("Line 15:  Unknown command BOGUS\n... and 1 more\n"), std::string::npos);
  EXPECT_EQ(report.find("Line 16:"), std::string::npos);
}

TEST_F(CheckerTest, TwoHundredProblemsAtMost) {
  Text program;
  for (int i = 0; i < 300; ++i) program += u"PRINT a(1))\n";
  Check(program);
  EXPECT_EQ(ProblemList.size(), MaxCheckProblems);
  EXPECT_EQ(ProblemList.back().line, 100);
}

TEST_F(CheckerTest, CheckCommandRefusedWhileRunning) {
  SetEditorText(u"PRINT 1\n");
  RunState = kRunning;
  CheckProgramCommand();
  EXPECT_EQ(StatusText(), u"Stop the program before checking it");
  RunState = kStopped;
}

} // namespace
} // namespace tav
