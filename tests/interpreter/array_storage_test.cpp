// The element storage seen from programs: REDIM PRESERVE growing and cutting an array in
// place, elements that keep their indexes when OPTION BASE changes, and whole-array
// reads that read an array where it lies.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/arrays.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"
#include "support/statement.h"

#include "support/resident_memory.h"

using namespace tav;

namespace {

using test::ResidentKb;

class ArrayStorage : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessResetUi();
        ResetEventDispatch();
        SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
    }
    void TearDown() override {
        StopRunningProgram();
        SetMessageDialogPolicy({});
        HeadlessResetUi();
        ResetEventDispatch();
        OptionBase = 0;
        ResetVariables(false);
    }
    // Runs a whole program to its end; gives the status text.
    Text Run(const std::string& program) {
        EditorTextStandIn = Utf8ToText(program);
        RunProgram();
        for (int i = 0; i < 20000 && RunState != kStopped; ++i) {
            if (!Paused)
                RunSlice();
            if (RunState == kTimedWait)
                SleepMs(1);
        }
        return StatusText();
    }
    static double Number(const char16_t* name) {
        const Variable* v = FindVariable(name);
        return v ? (v->isInteger ? double(v->integer) : v->number) : -12345;
    }
    static std::string String(const char16_t* name) {
        const Variable* v = FindVariable(name);
        return v ? TextToUtf8(v->text) : "<none>";
    }
};

} // namespace

// 20,000 grows by one of a float, an integer, a string (with LENGTH) and a two-dimensional
// array, each element written as it comes, then every value checked; cut and grown again,
// the elements past the cut read 0 or "" (also in a block of pages of its own); grown past
// the heap into pages of its own, it keeps its elements; a FOR
// loop over an element goes on across grows and ends when the element is cut off.
TEST_F(ArrayStorage, RedimPreserveInALoopKeepsEveryValue) {
    const std::string program = R"(
DIM FLOAT R(0)
DIM INTEGER N%(0)
DIM STRING S$(0) LENGTH 8
DIM M(2, 0)
R(0) = -1 : N%(0) = -2 : S$(0) = "zero" : M(0, 0) = 7
FOR K = 1 TO 20000
  REDIM PRESERVE R(K), N%(K), S$(K)
  R(K) = K / 2 : N%(K) = K * 3 + &H100000000 : S$(K) = STR$(K)
  REDIM PRESERVE M(2, K)
  M(0, K) = K : M(1, K) = -K : M(2, K) = K * K
NEXT
BAD = 0
IF R(0) <> -1 OR N%(0) <> -2 OR S$(0) <> "zero" OR M(0, 0) <> 7 OR M(1, 0) OR M(2, 0) THEN BAD = -1
FOR K = 1 TO 20000
  IF R(K) <> K / 2 OR N%(K) <> K * 3 + &H100000000 OR S$(K) <> STR$(K) THEN BAD = BAD + 1
  IF M(0, K) <> K OR M(1, K) <> -K OR M(2, K) <> K * K THEN BAD = BAD + 1
NEXT
TOTAL = MATH(SUM R()) : COUNT% = BOUND(R())
REDIM PRESERVE R(10), S$(10), M(2, 10)
REDIM PRESERVE R(20000), S$(20000), M(2, 20000)
STALE = 0
FOR K = 11 TO 20000
  IF R(K) <> 0 OR S$(K) <> "" OR M(0, K) OR M(1, K) OR M(2, K) THEN STALE = STALE + 1
NEXT
KEPT$ = S$(10) + "," + STR$(R(10)) + "," + STR$(M(2, 10))
DIM B(300000)
B(250000) = 5 : B(3) = 4
REDIM PRESERVE B(100000)
REDIM PRESERVE B(400000)
BIG = B(250000) + B(3) + MATH(SUM B())
DIM H%(100000)
H%(5) = 1 : H%(100000) = 2
REDIM PRESERVE H%(200000)
MOVED = H%(5) + H%(100000) + H%(150000) + MATH(SUM H%())
DIM L(1)
FOR L(1) = 1 TO 50
  REDIM PRESERVE L(L(1) + 1)
  L(L(1) + 1) = L(1)
NEXT
LOOPED = L(1) + L(51)
DIM C(5)
C(5) = 1
FOR C(5) = 1 TO 3
  REDIM PRESERVE C(4)
NEXT
)";
    // The last loop's element is cut off: its NEXT finds no FOR.
    EXPECT_EQ(TextToUtf8(Run(program)), "Error in line 46: NEXT without FOR");
    EXPECT_EQ(Number(u"BAD"), 0);
    EXPECT_EQ(Number(u"TOTAL"), 20000.0 * 20001 / 4 - 1);
    EXPECT_EQ(Number(u"COUNT%"), 20000);
    EXPECT_EQ(Number(u"STALE"), 0);
    EXPECT_EQ(String(u"KEPT$"), "10,5,100");
    EXPECT_EQ(Number(u"BIG"), 4 + 4);
    EXPECT_EQ(Number(u"MOVED"), 3 + 3); // from the heap into pages of its own
    EXPECT_EQ(Number(u"LOOPED"), 51 + 50);
}

// An element written under one OPTION BASE is read back under the other wherever both
// allow its index: in one and two dimensions, numbers, integers and strings, through
// element reads in expressions, whole-array reads, REDIM PRESERVE, ERASE with DIM and a
// FOR loop over an element.
TEST_F(ArrayStorage, AnElementKeepsItsIndexAcrossOptionBase) {
    const std::string program = R"(
DIM B(3) : B(0) = 1 : B(1) = 2
OPTION BASE 1
A1 = B(1)
S1 = MATH(SUM B())
OPTION BASE 0
A0 = B(0) : A01 = B(1)
S0 = MATH(SUM B())
OPTION BASE 1
DIM C%(3) : C%(1) = 5 : C%(3) = 6
DIM T$(2, 2) : T$(1, 1) = "a" : T$(2, 2) = "b"
OPTION BASE 0
C%(0) = 7 : T$(0, 0) = "z" : T$(0, 2) = "y"
OPTION BASE 1
C1 = C%(1) : C3 = C%(3) : T$ = T$(1, 1) + T$(2, 2)
OPTION BASE 0
C0 = C%(0) : C01 = C%(1) : T0$ = T$(0, 0) + T$(1, 1) + T$(0, 2) + T$(2, 2)
REDIM PRESERVE C%(5)
C%(5) = 9
OPTION BASE 1
REDIM PRESERVE C%(6)
CS = MATH(SUM C%()) : CM = MATH(MIN C%())
OPTION BASE 0
CS0 = MATH(SUM C%())
DIM F(2, 1)
F(0, 0) = 1 : F(1, 0) = 2 : F(2, 0) = 3 : F(0, 1) = 4 : F(1, 1) = 5 : F(2, 1) = 6
OPTION BASE 1
F11 = F(1, 1) : F21 = F(2, 1)
FSUM = MATH(SUM F())
OPTION BASE 0
F00 = F(0, 0) : F21B = F(2, 1)
ERASE B
OPTION BASE 1
DIM B(3) : B(1) = 8
ONE = B(1) + MATH(SUM B())
DIM Q(3)
FOR Q(2) = 1 TO 3
  OPTION BASE 0
  Q(0) = Q(0) + 1
  OPTION BASE 1
NEXT
Q$ = STR$(Q(2)) + "," + STR$(Q(3))
OPTION BASE 0
Q$ = Q$ + "," + STR$(Q(0))
)";
    ASSERT_EQ(TextToUtf8(Run(program)), "Program finished");
    EXPECT_EQ(Number(u"A1"), 2);
    EXPECT_EQ(Number(u"S1"), 2);
    EXPECT_EQ(Number(u"A0"), 1);
    EXPECT_EQ(Number(u"A01"), 2);
    EXPECT_EQ(Number(u"S0"), 3);
    EXPECT_EQ(Number(u"C1"), 5);
    EXPECT_EQ(Number(u"C3"), 6);
    EXPECT_EQ(String(u"T$"), "ab");
    EXPECT_EQ(Number(u"C0"), 7);
    EXPECT_EQ(Number(u"C01"), 5);
    EXPECT_EQ(String(u"T0$"), "zayb");
    EXPECT_EQ(Number(u"CS"), 5 + 6 + 9);
    EXPECT_EQ(Number(u"CM"), 0);
    EXPECT_EQ(Number(u"CS0"), 7 + 5 + 6 + 9);
    EXPECT_EQ(Number(u"F11"), 5);
    EXPECT_EQ(Number(u"F21"), 6);
    EXPECT_EQ(Number(u"FSUM"), 5 + 6);
    EXPECT_EQ(Number(u"F00"), 1);
    EXPECT_EQ(Number(u"F21B"), 6);
    EXPECT_EQ(Number(u"ONE"), 16);
    // The loop's element moved to another slot when the store took index 0 in: the loop
    // followed it.
    EXPECT_EQ(String(u"Q$"), "4,0,3");
}

// A 10^8-element integer array with three elements written: MATH's statistics of it
// read only the blocks written (the process grows by little, where a copy of the array
// alone would take 800 MB), with the results of reading every element in order; so do
// SORT and the byte sources on an array whose elements lie in blocks far apart, whatever
// OPTION BASE the store was made under.
TEST_F(ArrayStorage, WholeArrayReadsOfASparseArrayStaySmall) {
    // The code of the statements measured read in once first: its pages are not the array's.
    ResetVariables(false);
    ASSERT_EQ(test::StatementMessage(u"DIM W%(10)"), u"");
    ASSERT_EQ(test::StatementMessage(
                  u"X = MATH(SUM W%()) + MATH(MAX W%()) + MATH(MIN W%()) + MATH(MEAN W%()) + "
                  u"MATH(SD W%()) + MATH(MAGNITUDE W%()) + MATH(DOTPRODUCT W%(), W%())"),
              u"");
    ASSERT_EQ(test::StatementMessage(u"ERASE W%"), u"");
    const int64_t before = ResidentKb();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/status";
    ASSERT_EQ(test::StatementMessage(u"DIM A%(99999999)"), u"");
    for (const char16_t* s : {u"A%(0) = -4", u"A%(50000000) = 9", u"A%(99999999) = 3"})
        ASSERT_EQ(test::StatementMessage(s), u"") << TextToUtf8(s);
    const struct {
        const char16_t* statement;
        double expected;
    } reads[] = {
        {u"X = MATH(SUM A%())", 8},
        {u"X = MATH(MAX A%(), AT)", 9},
        {u"X = AT", 50000000},
        {u"X = MATH(MIN A%(), AT)", -4},
        {u"X = AT", 0},
        {u"X = MATH(MEAN A%())", 8e-8},
        {u"X = MATH(MAGNITUDE A%())", std::sqrt(16.0 + 81 + 9)},
        {u"X = MATH(DOTPRODUCT A%(), A%())", 106},
    };
    for (const auto& r : reads) {
        ASSERT_EQ(test::StatementMessage(r.statement), u"") << TextToUtf8(r.statement);
        EXPECT_DOUBLE_EQ(FindVariable(u"X")->number, r.expected) << TextToUtf8(r.statement);
    }
    // SD the long way: every element's square of its distance from the mean, in order.
    ASSERT_EQ(test::StatementMessage(u"X = MATH(SD A%())"), u"");
    {
        const double mean = 8.0 / 1e8;
        double squares = 0;
        for (int64_t k = 0; k < 100000000; ++k) {
            const double x = k == 0 ? -4 : k == 50000000 ? 9 : k == 99999999 ? 3 : 0;
            squares += (x - mean) * (x - mean);
        }
        EXPECT_EQ(FindVariable(u"X")->number, std::sqrt(squares / (1e8 - 1)));
    }
    const int64_t grown = ResidentKb() - before;
    EXPECT_LT(grown, 64 * 1024) << "KB more resident memory after the whole-array reads";
    ASSERT_EQ(test::StatementMessage(u"ERASE A%"), u"");

    // Elements in blocks far apart, an array made under OPTION BASE 0 and read under 1:
    // the copy MATH CRC8 and MATH SCALE read, the byte source and SORT agree with the
    // elements read one by one.
    ASSERT_EQ(test::StatementMessage(u"DIM G(20000), H(20000)"), u"");
    for (const char16_t* s : {u"G(0) = 99", u"G(1) = 300.5", u"G(5000) = -2", u"G(12288) = 513",
                              u"G(20000) = 7"})
        ASSERT_EQ(test::StatementMessage(s), u"") << TextToUtf8(s);
    OptionBase = 1;
    ASSERT_EQ(test::StatementMessage(u"X = MATH(CRC8 G(), 20000)"), u"");
    std::vector<uint8_t> expectedBytes(20000, 0);
    expectedBytes[0] = 301 & 255; // the CRC rounds half away from zero
    expectedBytes[4999] = 254;
    expectedBytes[12287] = 513 & 255;
    expectedBytes[19999] = 7;
    uint8_t crc = 0;
    for (uint8_t b : expectedBytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = uint8_t(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    EXPECT_EQ(FindVariable(u"X")->number, crc);
    SetStatementText(u"G()");
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ParseByteSource(bytes), 2);
    expectedBytes[0] = 300 & 255; // a byte source rounds halves to even
    EXPECT_EQ(bytes, expectedBytes);
    ASSERT_EQ(test::StatementMessage(u"MATH SCALE G(), 2, H()"), u"");
    ASSERT_EQ(test::StatementMessage(u"X = H(1) + H(5000) + H(12288) + H(20000) / 2 + H(2)"), u"");
    EXPECT_EQ(FindVariable(u"X")->number, 601 - 4 + 1026 + 7 + 0);
    ASSERT_EQ(test::StatementMessage(u"SORT G(), , , 2"), u"");
    std::vector<double> sorted;
    for (int64_t i = 1; i <= 20000; ++i)
        sorted.push_back(ArrayElementAt(*FindVariable(u"G()"), i, 0, false).Number());
    EXPECT_EQ(sorted[0], 300.5); // G(1) stays: the sort starts at 2
    EXPECT_EQ(sorted[1], -2);
    EXPECT_EQ(sorted[2], 0);
    EXPECT_EQ(sorted[19997], 0);
    EXPECT_EQ(sorted[19998], 7);
    EXPECT_EQ(sorted[19999], 513);
    OptionBase = 0;
    EXPECT_EQ(ArrayElementAt(*FindVariable(u"G()"), 0, 0, false).Number(), 99)
        << "G(0) lay out of OPTION BASE 1's reach";
}
