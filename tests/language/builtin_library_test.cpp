/*
 * Evaluates built-in functions from source text and compares the printed form of the result, or
 * the error message, with the expected string. Eval feeds the text to the parser, evaluates one
 * expression and insists that the statement ends there. Variables live on between Eval calls in a
 * test, which is how the INSTR rows read back a match length. The clock, key buffer and console
 * output are globals that tests fill by hand to get fixed answers. The string, regular expression
 * and date helpers are also called directly.
 */
#include "core/clock.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/builtin_library.h"
#include "language/simulated_clock.h"
#include "language/string_routines.h"
#include "shell/console.h"

#include <gtest/gtest.h>

#include <string>

using namespace tav;

namespace {

struct LibraryTest : ::testing::Test {
    void SetUp() override {
        ResetVariables(false);
        NameKindCache.Clear();
        ClearError();
        ClockOffsetSeconds = 0;
    }
    void TearDown() override {
        // Takes away the fixed time a test has set. The offset left by setting TIME$ or DATE$ goes
        // too, or later tests would read a shifted clock.
        SetLocalClockForTests(-1);
        ClockOffsetSeconds = 0;
    }
    // The value as PRINT would not show it: strings quoted, numbers plain.
    std::string Eval(const char16_t* text) {
        ClearError();
        SetStatementText(text);
        Value v;
        EvaluateExpression(v);
        // Text left after the expression becomes an error, so a half-read expression can't pass on
        // the value of its first part.
        ExpectEndOfStatement();
        // The error is looked at before the value, since a failed evaluation need not leave a
        // usable one.
        if (ErrorPending)
            return "error: " + TextToUtf8(ErrorMessage);
        if (v.IsString())
            return "\"" + TextToUtf8(v.text) + "\"";
        std::string s = std::to_string(v.number);
        // std::to_string writes six decimals. Trailing zeros go until the point itself is removed,
        // and the loop stops there: 180.000000 becomes 180, not 18. A negative zero would show as
        // -0, so rows expecting 0 also check the sign.
        while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
            const bool point = s.back() == '.';
            s.pop_back();
            if (point)
                break;
        }
        return s;
    }
    void Run(const char16_t* text) {
        ClearError();
        SetStatementText(text);
        const VarRef v = ParseVariableRef();
        ASSERT_TRUE(v);
        ASSERT_TRUE(AcceptToken("="));
        Value x;
        EvaluateExpression(x);
        ASSERT_FALSE(ErrorPending) << TextToUtf8(ErrorMessage);
        AssignVariable(v, x);
    }
};

struct Case {
    const char16_t* expression;
    const char* expected;
};

// Rows are evaluated in the order given, so one row may read a variable that the row before it has
// set.
void CheckAll(LibraryTest& t, std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(t.Eval(c.expression), c.expected) << TextToUtf8(c.expression);
}

} // namespace

TEST_F(LibraryTest, NumbersRoundAsTheirFunctionsSay) {
    // INT goes down, FIX goes towards zero and CINT takes halves away from zero, so -2.5 gives -3,
    // -2 and -3. A bit number rounds halves to even instead: BIT(5, 2.5) tests bit 2, which is set
    // in binary 101. BIT(-1, 63) shows that values are taken as 64-bit two's complement.
    // Comparisons give 1 when true.
    CheckAll(*this, {
        {u"INT(-2.5)", "-3"}, {u"FIX(-2.5)", "-2"}, {u"CINT(2.5)", "3"}, {u"CINT(-2.5)", "-3"},
        {u"INT(-0.5)", "-1"}, {u"FIX(-0.5)", "0"}, {u"CINT(0.5)", "1"}, {u"CINT(-0.5)", "-1"},
        {u"ABS(-3)", "3"}, {u"SGN(-0.1)", "-1"}, {u"SGN(0)", "0"},
        {u"MAX(3)", "3"}, {u"MAX(1, 7, 7, 2)", "7"}, {u"MIN(4, -1, 3)", "-1"},
        {u"BIT(-1, 63)", "1"}, {u"BIT(5, 2)", "1"}, {u"BIT(5, 1)", "0"}, {u"BIT(5, 2.5)", "1"},
        {u"ATAN2(1, 0) = PI / 2", "1"}, {u"DEG(PI)", "180"}, {u"PI()", "3.141593"},
        {u"CHOICE(0, \"a\", \"b\")", "\"b\""}, {u"CHOICE(2, 1, \"a\")", "1"},
    });
    // The values can't be predicted, so fifty draws check the range alone: 0 is allowed, 1 is not.
    for (int i = 0; i < 50; ++i) {
        SetStatementText(u"RND");
        const double r = EvaluateNumber();
        EXPECT_TRUE(r >= 0 && r < 1);
    }
}

// Lengths and positions are in UTF-16 code units, so the emoji counts as two and LEN gives 1 + 1 +
// 2 = 4. Positions start at 1, and fractional arguments round halves to even: 2.5 becomes 2 and
// starts MID$ at "e", 3.5 becomes 4 and starts it at the second "l", and 65.5 becomes 66, the code
// of B. Negative lengths give an empty string, not an error.
TEST_F(LibraryTest, StringsCountCodeUnits) {
    // The width given to HEX$ is a minimum: 255 is padded to 00FF, but 4096 keeps its four digits
    // at width 2. VAL reads as far as the text makes sense and ignores the rest, so &O78 stops
    // before the 8, which is no octal digit, and gives 7. Sixteen F digits fill all 64 bits and so
    // read as -1. STRING$ repeats just the first character of its text.
    CheckAll(*this, {
        {u"MID$(\"hello\", 2.5, 2)", "\"el\""}, {u"MID$(\"hello\", 3.5)", "\"lo\""},
        {u"MID$(\"hello\", 9)", "\"\""}, {u"MID$(\"hello\", 2, -1)", "\"\""},
        {u"LEFT$(\"abc\", -1)", "\"\""}, {u"RIGHT$(\"abc\", 5)", "\"abc\""},
        {u"RIGHT$(\"abc\", 2)", "\"bc\""}, {u"LEN(\"h\u00e9\U0001F600\")", "4"},
        {u"UCASE$(\"aBc\")", "\"ABC\""}, {u"LCASE$(\"aBc\")", "\"abc\""},
        {u"ASC(\"\")", "0"}, {u"ASC(\"A\")", "65"}, {u"CHR$(65.5)", "\"B\""},
        {u"STRING$(3, 65)", "\"AAA\""}, {u"STRING$(3, \"xyz\")", "\"xxx\""},
        {u"STRING$(-2, 65)", "\"\""}, {u"STRING$(2, \"\")", "\"\""}, {u"SPACE$(-3)", "\"\""},
        {u"SPACE$(2)", "\"  \""}, {u"BYTE(\"abc\", 2)", "98"},
        {u"HEX$(255, 4)", "\"00FF\""}, {u"HEX$(-1)", "\"FFFFFFFFFFFFFFFF\""}, {u"HEX$(0)", "\"0\""},
        {u"HEX$(4096, 2)", "\"1000\""}, {u"BIN$(5)", "\"101\""}, {u"OCT$(8)", "\"10\""},
        {u"STR$(5)", "\"5\""}, {u"BASE$(16, 255)", "\"FF\""},
        {u"VAL(\"&h1F\")", "31"}, {u"VAL(\"  12abc\")", "12"}, {u"VAL(\"abc\")", "0"},
        {u"VAL(\"&O78\")", "7"}, {u"VAL(\"&B101\")", "5"}, {u"VAL(\"-1.5e2x\")", "-150"},
        {u"VAL(\"&HFFFFFFFFFFFFFFFF\")", "-1"}, {u"VAL(\" -infinity\") < 0", "1"},
    });
}

TEST_F(LibraryTest, InstrPlainAndRegularExpression) {
    // A size variable as last argument turns the search into a regular expression and receives the
    // match length, which is 0 when nothing is found. A start below 1 counts as 1. The count {,2}
    // means none to two, so a{,2}y matches "aay" at 2 with length 3, while an escaped brace is
    // plain text and must not be read as a count. x* matches nothing at the very start, giving
    // position 1 and length 0.
    CheckAll(*this, {
        {u"INSTR(\"abcabc\", \"c\")", "3"}, {u"INSTR(4, \"abcabc\", \"c\")", "6"},
        {u"INSTR(\"abc\", \"\")", "0"}, {u"INSTR(-5, \"abc\", \"a\")", "1"},
        {u"INSTR(9, \"abc\", \"a\")", "0"},
        {u"INSTR(\"hello\", \"l+\", n)", "3"}, {u"n", "2"},
        {u"INSTR(5, \"hello\", \"l+\", n)", "0"}, {u"n", "0"},
        {u"INSTR(\"xaay\", \"a{,2}y\", n)", "2"}, {u"n", "3"},
        {u"INSTR(\"a{,2}\", \"\\{,2\", n)", "2"}, {u"n", "3"},
        {u"INSTR(\"hello\", \"l\", n + 1)",
         "error: INSTR: the size must be a variable (it gets the length of the match)"},
        {u"INSTR(\"hello\", \"l\", 3)",
         "error: INSTR: the size must be a variable (it gets the length of the match)"},
        {u"INSTR(\"abc\", \"x*\", n%)", "1"}, {u"n%", "0"},
    });
    // rfind with position 0 tests for a prefix. The rest of the message is left open, as it may
    // differ between regular expression libraries. The start lies beyond the text, yet the bad
    // pattern is still reported.
    EXPECT_EQ(Eval(u"INSTR(9, \"abc\", \"(\", n)").rfind("error: Bad regular expression: ", 0), 0u);
}

TEST_F(LibraryTest, InstrStoresTheLengthInAnArrayElement) {
    ClearError();
    DeclareVariables(u"a%(3)", 0);
    ASSERT_FALSE(ErrorPending) << TextToUtf8(ErrorMessage);
    // The length goes into the named element, as the next line reads back. A whole array, written
    // a%(), is not a place for one number and is refused further down.
    EXPECT_EQ(Eval(u"INSTR(\"hello\", \"l+\", a%(2))"), "3");
    EXPECT_EQ(Eval(u"a%(2)"), "2");
    EXPECT_EQ(Eval(u"INSTR(\"hello\", \"l+\", a%())"),
              "error: INSTR: the size must be a variable (it gets the length of the match)");
}

TEST_F(LibraryTest, ArgumentChecksComeFirstAndSayWhatIsWrong) {
    // Many rows sit one step beyond a limit: bit 64 after 63, code 256 after 255, byte 4 of a
    // three-byte string, 1000001 characters after a million. A function named without brackets,
    // such as LEN, is reported as lacking its argument. TRIM$ tells a third argument of the wrong
    // type from a string that names no side, with a different message for each.
    CheckAll(*this, {
        {u"MID$(\"hello\", 0)", "error: Number out of bounds"},
        {u"LOG(0)", "error: Number out of bounds"}, {u"SQR(-1)", "error: Number out of bounds"},
        {u"ACOS(1.0000001)", "error: Number out of bounds"},
        {u"BIT(5, 64)", "error: Number out of bounds"},
        {u"CHR$(256)", "error: Number out of bounds"}, {u"CHR$(-1)", "error: Number out of bounds"},
        {u"BYTE(\"abc\", 4)", "error: BYTE: byte 4 is outside the string"},
        {u"MAX()", "error: MAX needs arguments"}, {u"PI(1)", "error: PI takes no arguments"},
        {u"RND(1, 2)", "error: RND takes at most one argument"},
        {u"LEN", "error: LEN needs one argument"}, {u"LEN(1)", "error: Expected a string"},
        {u"LEFT$(\"a\")", "error: LEFT$ needs two arguments"},
        {u"MID$(\"a\")", "error: MID$ needs two or three arguments"},
        {u"INSTR(\"a\")", "error: INSTR needs two to four arguments"},
        {u"STRING$(1)", "error: STRING$ needs two arguments"},
        {u"CHOICE(1, 2)", "error: CHOICE needs three arguments"},
        {u"FIELD$(\"a\", 1)", "error: FIELD$ needs three or four arguments"},
        {u"BASE$(1, 2)", "error: BASE$: the base must be 2 to 36"},
        {u"TRIM$()", "error: TRIM$ needs one to three arguments"},
        {u"TRIM$(\"a\", \"b\", 1)", "error: TRIM$: where must be \"L\", \"R\" or \"B\""},
        {u"TRIM$(\"a\", \"b\", \" x\")", "error: TRIM$: where must be L, R or B"},
        {u"TAB(3)", "error: TAB() can only be used in PRINT"},
        {u"STR$()", "error: STR$ needs one to four arguments"},
        {u"HEX$(1, 2, 3)", "error: HEX$ needs one or two arguments"},
        {u"HEX$(1, \"a\")", "error: Expected a number"},
        {u"FORMAT$(1, 2)", "error: Expected a string"},
        {u"SIN(\"a\")", "error: Expected a number"},
        {u"ATAN2(1)", "error: ATAN2 needs two arguments"},
        {u"DATETIME$(\"a\")", "error: Expected a number"},
        {u"EPOCH(1)", "error: Expected a string"},
        {u"DAY$(1, 2)", "error: DAY$ needs one argument (a date string or NOW)"},
        {u"SPACE$(1000001)", "error: SPACE$: the size must not exceed 1000000 characters"},
        {u"STRING$(1E12, 65)", "error: STRING$: the size must not exceed 1000000 characters"},
        {u"HEX$(1, 1E9)", "error: HEX$: the size must not exceed 1000000 characters"},
    });
}

TEST_F(LibraryTest, TrimAndField) {
    // TRIM$ strips the left side unless told otherwise. Its second argument is a set of
    // characters, not a word: with "xb" on both sides, "xxabxx" loses x, x on the left and x, x, b
    // on the right, leaving "a". The side may be in lower case with spaces round it. Field 4.5
    // rounds to 4, and a field past the last is empty.
    CheckAll(*this, {
        {u"TRIM$(\"  a b  \")", "\"a b  \""}, {u"TRIM$(\"xxabxx\", \"xb\", \"b\")", "\"a\""},
        {u"TRIM$(\"xxabxx\", \"x\", \" r \")", "\"xxab\""},
        {u"FIELD$(\"a,b,,d\", 2, \",\")", "\"b\""}, {u"FIELD$(\"a,b,,d\", 3, \",\")", "\"\""},
        {u"FIELD$(\"a,b,,d\", 4.5, \",\")", "\"d\""}, {u"FIELD$(\"a,b,,d\", 5, \",\")", "\"\""},
    });
    // A separator between quotes doesn't split the field, and the quotes themselves are dropped
    // from the result.
    EXPECT_EQ(ExtractField(u"a,\"x,y\",c", 2, u",", u"\""), u"x,y");
    EXPECT_EQ(ExtractField(u"a, b ,c", 2, u",", u""), u"b");
    // Fields count from 1, so field 0 is empty rather than an error.
    EXPECT_EQ(ExtractField(u"a,b", 0, u",", u""), u"");
    EXPECT_EQ(TrimCharacters(u"xxabxx", u"x", u"L"), u"abxx");
    EXPECT_EQ(TrimCharacters(u"xxabxx", u"x", u"R"), u"xxab");
    EXPECT_EQ(TrimCharacters(u"xxabxx", u"", u"B"), u"xxabxx");
    EXPECT_EQ(TrimCharacters(u"  ab  ", u" ", u"B"), u"ab");
}

TEST_F(LibraryTest, RegexFindPositionsAndErrors) {
    // Starts at a value no search can give, so the check below proves that the length was written.
    int64_t length = -1;
    EXPECT_EQ(RegexFind(u"hello", u"l+", 1, length), 3);
    EXPECT_EQ(length, 2);
    // The search starts at the "o", past both l's, and the length from the previous match must be
    // reset to 0.
    EXPECT_EQ(RegexFind(u"hello", u"l+", 5, length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(RegexFind(u"hello", u"x*", 2, length), 2); // an empty match at the start
    EXPECT_EQ(length, 0);
    EXPECT_EQ(RegexFind(u"\U0001F600ab", u"b", 1, length), 4); // code units, not characters
    ClearError();
    // The pattern is checked even though position 9 is beyond the text, so a bad one doesn't pass
    // as "not found".
    EXPECT_EQ(RegexFind(u"abc", u"(a", 9, length), 0);
    EXPECT_TRUE(ErrorPending);
    EXPECT_EQ(TextToUtf8(ErrorMessage).rfind("Bad regular expression: ", 0), 0u);
    ClearError();
}

TEST_F(LibraryTest, DatesAndTheSimulatedClock) {
    // Dates carry no time zone shift: 0 is midnight on 01-01-1970 and 00:01:01 that day is 61. The
    // year 2000 has a 29 February, being divisible by 400. DAY$ takes the year first or last.
    CheckAll(*this, {
        {u"DATETIME$(0)", "\"01-01-1970 00:00:00\""},
        {u"DATETIME$(951782400)", "\"29-02-2000 00:00:00\""},
        {u"DAY$(\"01-01-1970\")", "\"Thursday\""}, {u"DAY$(\"2024-02-29\")", "\"Thursday\""},
        {u"EPOCH(\"01-01-1970 00:01:01\")", "61"},
        {u"EPOCH(\"31-02-2024\")", "error: Invalid date"},
        {u"DATETIME$()", "error: DATETIME$ needs a value or NOW"},
    });
    // 10:20:30 is 10 * 3600 + 20 * 60 + 30 = 37230 seconds after midnight.
    EXPECT_EQ(ParseDateTime(u"01-02-2024 10:20:30"), ParseDateTime(u"2024-02-01") + 37230);
    EXPECT_EQ(ParseDateTime(u"1-2-24"), ParseDateTime(u"01.02.2024"));
    EXPECT_EQ(ParseDateTime(u"29/02/2024"), ParseDateTime(u"29.02.24"));
    // -1 means the text is no valid date. Days are checked against the month and leap year, and
    // dates before 1970 are refused, so -1 never stands for a real moment in these rows.
    EXPECT_EQ(ParseDateTime(u"2024-13-01"), -1);
    EXPECT_EQ(ParseDateTime(u"29-02-2023"), -1);
    EXPECT_EQ(ParseDateTime(u"31-04-2024"), -1);
    EXPECT_EQ(ParseDateTime(u"01-01-1969"), -1);
    EXPECT_EQ(ParseDateTime(u"01-01-2100"), -1);
    EXPECT_EQ(ParseDateTime(u"01-01-2024 24:00"), -1);
    EXPECT_EQ(ParseDateTime(u"01-01-2024-1"), -1);

    const int64_t start = ParseDateTime(u"15-06-2025 08:00:00");
    SetLocalClockForTests(start);
    // The pointer from c_str() holds because the temporary string lives until the whole CheckAll
    // call has finished.
    CheckAll(*this, {{u"DATE$", "\"15-06-2025\""}, {u"TIME$", "\"08:00:00\""},
                     {u"DAY$(NOW)", "\"Sunday\""}, {u"EPOCH(NOW)", std::to_string(start).c_str()}});
    struct Set {
        const char16_t* keyword;
        const char16_t* text;
        const char* error; // "" when it works
        const char* now;   // DATETIME$(NOW) afterwards
    };
    const Set sets[] = {
        {u"TIME$", u"= \"10:30\"", "", "15-06-2025 10:30:00"},
        {u"TIME$", u"= \"ab:cd\"", "", "15-06-2025 00:00:00"},
        {u"TIME$", u"= \"23:59:59\"", "", "15-06-2025 23:59:59"},
        {u"TIME$", u"= \"24:00:00\"", "Invalid time (use hh:mm:ss)", "15-06-2025 23:59:59"},
        {u"TIME$", u"= \"1200\"", "Invalid time (use hh:mm:ss)", "15-06-2025 23:59:59"},
        {u"TIME$", u"= \"1:2:3:4\"", "Invalid time (use hh:mm:ss)", "15-06-2025 23:59:59"},
        {u"DATE$", u"= \"29-02-2024\"", "", "29-02-2024 23:59:59"},
        {u"DATE$", u"= \"29-02-2023\"", "Invalid date (use dd-mm-yyyy)", "29-02-2024 23:59:59"},
        {u"DATE$", u" \"01-01-2024\"", "Expected =", "29-02-2024 23:59:59"},
        {u"DATE$", u"= \"2024-03-01\" x", "Syntax error near 'x'", "29-02-2024 23:59:59"},
    };
    // Each row starts from the clock the row before it left. Setting the time keeps the date, and
    // setting the date keeps the time of day. A refused row must change nothing, so its last
    // column repeats the earlier one. Letters count as 0, which makes "ab:cd" midnight.
    for (const Set& s : sets) {
        ClearError();
        ErrorMessage.clear();
        CmdSetTimeDate(s.keyword, s.text);
        // The message is read only while an error is pending.
        EXPECT_EQ(TextToUtf8(ErrorPending ? ErrorMessage : Text()), s.error) << TextToUtf8(s.text);
        EXPECT_EQ(TextToUtf8(FormatClockDateTime(SimulatedNow())), s.now) << TextToUtf8(s.text);
    }
    // The clock goes on with the PC's: one second later it is the next day.
    SetLocalClockForTests(start + 1);
    // The set clock stood at 23:59:59 on a leap day, so one more second must carry into March.
    EXPECT_EQ(TextToUtf8(FormatClockDateTime(SimulatedNow())), "01-03-2024 00:00:00");
}

TEST_F(LibraryTest, ConsoleKeysPositionAndTimer) {
    KeyBuffer = u"ab";
    EXPECT_EQ(Eval(u"INKEY$"), "\"a\"");
    // Each INKEY$ takes one key from the buffer. "a" is already gone, so the first gives "b" and
    // the second an empty string.
    EXPECT_EQ(Eval(u"INKEY$ + INKEY$"), "\"b\"");
    PendingConsoleOutput = u"xyz";
    // Three characters wait to be shown, so the next one goes to column 4, counted from 1.
    EXPECT_EQ(Eval(u"POS"), "4");
    PendingConsoleOutput.clear();
    SetClockSourceForTests([] { return int64_t(5000); });
    TimerBase = 1000;
    // TIMER is the clock less its base: 5000 - 1000 = 4000.
    EXPECT_EQ(Eval(u"TIMER"), "4000");
    // TearDown doesn't reset this source, so the test takes it away itself.
    SetClockSourceForTests({});
}
