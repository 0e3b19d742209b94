/*
 * Runs single BASIC statements through CheckStatementText against a small hand-made vocabulary and
 * set of program names, and compares the exact messages. The checker returns nothing to the
 * caller: problems collect in the global ProblemList, which Messages turns into short strings, and
 * DeployCheckOnly is a global switch as well. The fixture therefore clears both before each test.
 * Statements that should pass stand among the failing ones, and their missing messages are part of
 * what is checked. The last test fills the list directly to check its order, its limit and the
 * report made from it.
 */
#include <gtest/gtest.h>

#include "editor/checker.h"
#include "editor/line_checks.h"

namespace tav {
namespace {

// Gives each problem as "line message". A negative line number stands for a library line and is
// shown with an L, so -3 becomes "L3".
std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (const CheckProblem& p : ProblemList)
    out.push_back((p.line < 0 ? "L" : "") + std::to_string(p.line < 0 ? -p.line : p.line) + " " +
                  TextToUtf8(p.message));
  return out;
}

class LineCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    ProblemList.clear();
    DeployCheckOnly = 0;
    AddNamesFromList(vocab.SimulatedStatements,
                     "|PRINT|DIM|LOCAL|CONST|STATIC|LET|GOTO|GOSUB|RETURN|IF|ELSEIF|ELSE|ENDIF|END|"
                     "SELECT|CASE|DO|LOOP|FOR|NEXT|SUB|FUNCTION|CALL|REM|TIMER|OPTION|DATA|ON|"
                     "PIN|SETPIN|MATH|WEB|PIXEL|");
    // One number is an exact count and two are a least and a most: MID$=2,3 leads to "needs 2 to 3
    // arguments", LEFT$=2 to "needs 2 argument(s)".
    ParseArityTable(vocab.BuiltinArity,
                    "LEN=1|LEFT$=2|MID$=2,3|PIN=1|RND=0,1|PI=0|MAX=1,99|MM.INFO=1|PIXEL=2");
    // A test that changes the vocabulary's lists afterwards has to bring the set up to date, as
    // BoardRestrictionMatrix does with a second call.
    BuildReservedWordSet(vocab, "|LEN|LEFT$|MID$|PIN|RND|PI|MAX|MM.INFO|PIXEL|");
    labels.Insert(u"START") = 3;
    labels.Insert(u"100") = 7;
    // The vocabulary holds only a pointer, so the map must live as long as the checks that use it.
    vocab.Labels = &labels;
    // The counts are upper limits, so a call with fewer arguments passes. Names are stored in
    // capitals, while the statements may write them in any case.
    names.SubParameterCounts = {{u"SHOW", 1}, {u"AREA!", 2}};
    names.DeclaredNames = {u"A", u"B", u"PT"};
    names.ArrayNames = {u"B", u"B%"};
  }
  // With explicitOn left false, undeclared names pass, so tests of other rules need not declare
  // their variables.
  void Check(std::u16string_view text, bool explicitOn = false, int64_t line = 1) {
    CheckStatementText(text, line, explicitOn, names, vocab);
  }
  NameMap<int> labels;
  CheckVocabulary vocab;
  CheckNames names;
};

TEST_F(LineCheckTest, AcceptanceStatements) {
  Check(u"DIM INTEGER a", true, 2);
  Check(u"len = 3", true, 3);
  Check(u"x = 1", true, 4);
  Check(u"GOTO nowhere", true, 5);
  Check(u"PRINT \"unclosed", true, 6);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "3 LEN is the name of a built-in function, so it can't be a variable: choose another name",
                "4 X is not declared (OPTION EXPLICIT is on)",
                "5 GOTO: label or line NOWHERE not found",
                "6 Missing closing quote"}));
}

TEST_F(LineCheckTest, QuotesBracketsAndFirstWord) {
  Check(u"PRINT b(1))");
  Check(u"PRINT (a");
  Check(u"? a");
  Check(u"FOO 1");
  Check(u"END SELECT");
  Check(u"ELSE IF a THEN");
  Check(u"= 3");
  Check(u"TIMER = 0");
  // The other four statements pass: ? stands for PRINT, END SELECT and ELSE IF are accepted as two
  // words, and TIMER may be assigned although it is in the command list.
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "1 Unexpected )", "1 Missing )", "1 Unknown command FOO",
                            "1 Syntax error: a command or variable name was expected"}));
}

TEST_F(LineCheckTest, CallsArityAndUnknownFunctions) {
  Check(u"Show 1, 2", false, 1);
  Check(u"Show(1)", false, 2);
  // Three arguments against two for AREA!, one against two for LEFT$, one against two to three for
  // MID$; the last MID$ has two and passes.
  Check(u"PRINT Area!(1, 2, 3) + LEFT$(a$) + MID$(a$) + MID$(a$, 1)", false, 3);
  // Only foo is unknown. B and B% are arrays, the empty brackets of RND() count as no arguments,
  // and pt.x passes because PT is declared.
  Check(u"PRINT foo(1) + b(2) + b%(1) + RND() + pt.x(1)", false, 4);
  Check(u"CALL nothing", false, 5);
  Check(u"CALL Show 1", false, 6);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "1 Too many arguments for SHOW (it takes 1)",
                            "3 Too many arguments for AREA! (it takes 2)",
                            "3 LEFT$ needs 2 argument(s), not 1",
                            "3 MID$ needs 2 to 3 arguments, not 1",
                            "4 FOO( ) is not a known function, or an array that has not been DIMmed",
                            "5 CALL: SUB NOTHING not found"}));
}

// As in the run, a statement that starts with a routine's name calls it, also when an
// array has that name too, and one that starts with a CSUB's name is a call of the CSUB
// (not examined), also with brackets.
TEST_F(LineCheckTest, RoutinesAndCsubsBeforeArrays) {
  NameMap<int> csubs;
  csubs.Insert(u"LED") = 1;
  vocab.CsubNames = &csubs;
  names.ArrayNames.insert({u"SHOW", u"SHOW%"});
  Check(u"Show", false, 1);
  Check(u"Show 1, 2", false, 2);
  Check(u"Led(1, 2)", false, 3);
  // Inside an expression the array goes first: this reads an element with two indexes, so the
  // routine's limit of one argument does not apply.
  Check(u"PRINT Show(1, 2)", false, 4);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"2 Too many arguments for SHOW (it takes 1)"}));
}

TEST_F(LineCheckTest, ExplicitNamesLabelsPinsAndJumps) {
  // Pin names, labels, arrays, members of a declared name and the words inside MM.INFO( ) must all
  // pass with OPTION EXPLICIT on.
  Check(u"a = GP5 + start + b + pt.x + MM.INFO(FREE SPACE)", true, 1);
  // A missing target in an ON list is reported as an undeclared name, unlike the target of a plain
  // GOTO.
  Check(u"ON a GOTO start, other", true, 2);
  Check(u"GOSUB", true, 3);
  Check(u"GOTO 100", true, 4);
  Check(u"IF a THEN GOTO missing", true, 5);
  // Unquoted words after DATA are values, not variables.
  Check(u"DATA foo, bar", true, 6);
  Check(u"y% = 2", true, 7);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "2 OTHER is not declared (OPTION EXPLICIT is on)",
                            "3 GOSUB: label or line number expected",
                            "5 GOTO: label or line MISSING not found",
                            "7 Y% is not declared (OPTION EXPLICIT is on)"}));
}

TEST_F(LineCheckTest, UnquotedGcodeWordsAreNoVariables) {
  AddNamesFromList(vocab.SimulatedStatements, "|STEPPER|");
  vocab.ReservedWords.insert(u"STEPPER");
  // Without the exception for G-code, words such as G90 and X10 would be reported as undeclared
  // variables.
  Check(u"STEPPER GC G90 G1 X10 Y5 F600", true, 1);
  Check(u"STEPPER GS M3 S12000 ; spindle", true, 2);
  // After a quote the argument is an ordinary expression, so move$ is checked again. In the GCODE
  // form below, X passes but dist is checked.
  Check(u"STEPPER GC \"G0 X\" + move$", true, 3);
  Check(u"STEPPER GCODE 1, X, dist", true, 4);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "3 MOVE$ is not declared (OPTION EXPLICIT is on)",
                            "4 DIST is not declared (OPTION EXPLICIT is on)"}));
}

TEST_F(LineCheckTest, BoardRestrictionMatrix) {
  vocab.BoardRestriction = 1;
  vocab.BoardName = u"PicoMite";
  // PRINT, WEB and SETPIN are in the simulated list too; FLASHY and MODE are known to the board
  // only, and CLS to neither.
  vocab.BoardCommands = {{u"PRINT", u"PRINT EXPR"}, {u"WEB", u""}, {u"FLASHY", u""},
                         {u"SETPIN", u"SETPIN PIN, DIN"}, {u"MODE", u""}};
  vocab.BoardFunctions = {u"LEN", u"GIZMO"};
  BuildReservedWordSet(vocab, "|LEN|LEFT$|MID$|PIN|RND|PI|MAX|MM.INFO|PIXEL|");
  Check(u"CLS", false, 1);
  Check(u"FLASHY 1", false, 2);
  Check(u"WEB FOO", false, 3);
  Check(u"PRINT LEN(a$) + LEFT$(a$, 1) + GIZMO(1)", false, 4);
  Check(u"mode = 1", false, 5);
  // For a deploy check only the board counts, so FLASHY and GIZMO, which were reported above, now
  // pass.
  DeployCheckOnly = 1;
  Check(u"FLASHY 1", false, 6);
  Check(u"PRINT GIZMO(2)", false, 7);
  // ProblemListTest does not use this fixture, so the global is put back here.
  DeployCheckOnly = 0;
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "1 Unknown command CLS (not a PicoMite command)",
                "2 FLASHY is a PicoMite command that Tavrino does not simulate yet",
                "3 Unknown WEB command FOO",
                "4 LEFT$ is not available on PicoMite",
                "4 GIZMO is a PicoMite function that Tavrino does not simulate yet",
                "5 MODE is a reserved word (an MMBasic command), so a line can't start with it: "
                "rename the variable, e.g. modeVal"}));
}

TEST(ProblemListTest, CapDuplicatesSortAndReport) {
  ProblemList.clear();
  AddCheckProblem(5, "b");
  AddCheckProblem(5, "b");
  AddCheckProblem(2, "a");
  AddCheckProblem(5, "a");
  AddCheckProblem(-3, "lib");
  SortProblemList();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"L3 lib", "2 a", "5 b", "5 a"}));
  for (int i = 0; i < 300; ++i) AddCheckProblem(10 + i, "x");
  EXPECT_EQ(ProblemList.size(), MaxCheckProblems);
  // The report lists fifteen problems and counts the rest, so sixteen give "... and 1 more".
  ProblemList.resize(16);
  Text report = CheckReportList();
  EXPECT_EQ(TextToUtf8(report).substr(0, 38), "Library line 3:  lib\nLine 2:  a\nLine 5");
  EXPECT_NE(TextToUtf8(report).find("\n... and 1 more\n"), std::string::npos);
  ProblemList.clear();
}

} // namespace
} // namespace tav
