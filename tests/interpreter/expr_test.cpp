/*
 * Checks the expression evaluator by feeding it BASIC source text and comparing what comes out: a
 * number, a string or an error message. The parser works on shared global state (statement text,
 * position, pending error, variables, options), so the fixture resets variables, name cache and
 * error before a test, and texts are loaded with SetStatementText before a reader is called. Most
 * tests are tables run through Eval, which turns a value or an error into one comparable string.
 * The later tests call the typed readers and argument parsers directly and clear an expected error
 * themselves before going on.
 */
#include "core/parse_state.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tav;

namespace {

struct ExprTest : ::testing::Test {
    void SetUp() override {
        ResetVariables(false);
        NameKindCache.Clear();
        ClearError();
        ErrorMessage.clear();
    }
    // Evaluates a whole text; gives the value's text form, or "error: message".
    std::string Eval(const char16_t* text) {
        // A case that expects an error leaves it pending, so it is cleared here or the next row of
        // a table would report it too.
        ClearError();
        SetStatementText(text);
        Value v;
        EvaluateExpression(v);
        // Evaluation stops at the first thing it cannot use, so leftover text becomes an error
        // here: "1E" gives 1 and then fails on 'E'.
        ExpectEndOfStatement();
        if (ErrorPending)
            return "error: " + TextToUtf8(ErrorMessage);
        // The added quotes keep an empty string apart from no output, and the string "5" apart
        // from the number 5.
        if (v.type == ValueString)
            return "\"" + TextToUtf8(v.text) + "\"";
        return TextToUtf8(FormatNumber(v.number));
    }
    void Run(std::u16string_view declaration) {
        ClearError();
        DeclareVariables(declaration, 0);
        // A failed ASSERT returns from this helper, not from the test that called it, so the test
        // body still goes on.
        ASSERT_EQ(ErrorPending, 0) << TextToUtf8(ErrorMessage);
    }
};

struct Case {
    const char16_t* text;
    const char* expected;
};

} // namespace

TEST_F(ExprTest, PrecedenceAndArithmetic) {
    const Case cases[] = {
        {u"2 + 3 * 4", "14"},      {u"(2 + 3) * 4", "20"},  {u"2 ^ 3 ^ 2", "64"},
        {u"-2 ^ 2", "4"},          {u"2 ^ -2", "0.25"},     {u"2^-1", "0.5"},
        {u"7 \\ 2", "3"},          {u"-7 \\ 2", "-3"},      {u"7.5 \\ 2", "4"},
        {u"7.6 \\ 2", "4"},        {u"-7 MOD 3", "-1"},     {u"7 MOD -3", "1"},
        {u"7mod 3", "1"},          {u"1 * 0", "0"},         {u"10 - 2 - 3", "5"},
        {u"--3", "3"},             {u"+-+3", "-3"},         {u"1/3", "0.3333333333"},
        {u"  1.5E3", "1500"},      {u"1E+2", "100"},        {u"2E-2", "0.02"},
        {u".5", "0.5"},            {u"1.2.3", "1.2"},       {u".", "0"},
        {u"007", "7"},             {u"123456789012345678", "123456789012345680"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.text), c.expected) << TextToUtf8(c.text);
}

TEST_F(ExprTest, IntegerOperatorsRoundAndWrap) {
    const Case cases[] = {
        {u"5 AND 3", "1"},
        {u"5 OR 3", "7"},
        {u"5 XOR 3", "6"},
        {u"2.5 OR 0", "3"},
        {u"-2.5 OR 0", "-3"},
        {u"1.6 OR 0", "2"},
        {u"-1 AND 255", "255"},
        {u"1 << 63", "-9223372036854775808"},
        {u"-8 >> 1", "-4"},
        {u"-1 >> 60", "-1"},
        {u"1 << 64", "error: Shift count must be 0 to 63"},
        {u"1 >> -1", "error: Shift count must be 0 to 63"},
        {u"&H8000000000000000 \\ -1", "-9223372036854775808"},
        {u"&H8000000000000000 MOD -1", "0"},
        {u"1E300 OR 0", "-9223372036854775808"},
        {u"5 \\ 0.4", "error: Divide by zero"},
        {u"1 / 0", "error: Divide by zero"},
        {u"0 / 0", "error: Divide by zero"},
        {u"1 MOD 0", "error: Divide by zero"},
        {u"1 ORDER", "error: Syntax error near 'ORDER'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.text), c.expected) << TextToUtf8(c.text);
}

TEST_F(ExprTest, ComparisonsAndNot) {
    // NOT sits between the comparisons and AND: NOT 1 = 2 is NOT (1 = 2) = 1, while NOT 0 AND 2 is
    // (NOT 0) AND 2 = 1 AND 2 = 0. Shifts bind tighter than comparisons, so 1 << 2 < 5 is 4 < 5.
    // Strings compare by character code, which puts "B" before "a".
    const Case cases[] = {
        {u"1 < 2", "1"},
        {u"2 <= 2", "1"},
        {u"2 >= 3", "0"},
        {u"2 <> 2", "0"},
        {u"3 > 2", "1"},
        {u"2 = 2", "1"},
        {u"\"abc\" < \"abd\"", "1"},
        {u"\"B\" < \"a\"", "1"},
        {u"\"ab\" < \"abc\"", "1"},
        {u"\"a\" = \"a\"", "1"},
        {u"\"a\" = 1", "error: Cannot compare a string with a number"},
        {u"NOT 0", "1"},
        {u"NOT 7", "0"},
        {u"NOT 1 = 2", "1"},
        {u"NOT NOT 5", "1"},
        {u"NOT \"a\"", "error: Expected a number"},
        {u"1 < 2 < 3", "1"}, // comparisons are left-associative
        {u"3 > 2 > 1", "0"},
        {u"1 < 2 AND 3 > 2", "1"},
        {u"0 AND NOT 0 OR 4", "4"},
        {u"NOT 0 AND 2", "0"},
        {u"1 + 2 < 3 + 4", "1"},
        {u"1 < 2 = 1", "1"},
        {u"NOT 1 < 2 = 0", "1"},
        {u"2 =< 2", "1"},
        {u"1 => 2", "0"},
        {u"2 * 3 ^ 2", "18"},
        {u"-2 ^ 2 * 3", "12"},
        {u"1 << 2 < 5", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.text), c.expected) << TextToUtf8(c.text);
}

TEST_F(ExprTest, StringsAndTypeErrors) {
    // For + the left operand sets the type wanted on the right, hence the two different messages
    // for "a" + 1 and 1 + "a".
    const Case cases[] = {
        {u"\"a\" + \"b\"", "\"ab\""},
        {u"\"\"", "\"\""},
        {u"\"a\" + 1", "error: Expected a string"},
        {u"1 + \"a\"", "error: Expected a number"},
        {u"\"a\" - \"b\"", "error: Expected a number"},
        {u"\"a\" * 2", "error: Expected a number"},
        {u"\"abc", "error: Missing closing quote"},
        {u"", "error: Expression expected"},
        {u"1 +", "error: Expression expected"},
        {u"(1 + 2", "error: Expected )"},
        {u"1E", "error: Syntax error near 'E'"},
        {u"-\"a\"", "error: Expected a number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.text), c.expected) << TextToUtf8(c.text);
}

TEST_F(ExprTest, BasedLiteralsAndOperandErrors) {
    // A based literal ends at the first digit outside its base: &B102 reads &B10 and leaves the 2
    // as an error. A prefix without digits is 0, and sixteen F digits are the bit pattern of -1.
    const Case cases[] = {
        {u"&H1f", "31"},
        {u"&hFF", "255"},
        {u"&B101", "5"},
        {u"&O17", "15"},
        {u"&H", "0"},
        {u"&HFFFFFFFFFFFFFFFF", "-1"},
        {u"&B102", "error: Syntax error near '2'"},
        {u"&X1", "error: Syntax error near '&X1'"},
        {u"1 + ?", "error: Syntax error near '?'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.text), c.expected) << TextToUtf8(c.text);
}

TEST_F(ExprTest, EvalNestsAndPrefixesItsErrors) {
    SetStatementText(u"EVAL(\"2*3\") + 1 : rest");
    Value v;
    EvaluateExpression(v);
    EXPECT_EQ(ErrorPending, 0);
    EXPECT_EQ(v.number, 7);
    EXPECT_EQ(RestOfStatement(), Text(u": rest")); // the outer parse state came back

    EXPECT_EQ(Eval(u"EVAL(\"1+\")"), "error: EVAL(\"1+\"): Expression expected");
    EXPECT_EQ(Eval(u"EVAL(\"1 2\")"), "error: EVAL(\"1 2\"): Syntax error near '2'");
    EXPECT_EQ(Eval(u"EVAL \"1\""), "error: Expected (");
    // The outer statement text has to come back after a failing EVAL as well, not just after one
    // that succeeds.
    SetStatementText(u"EVAL(\"1+\") tail");
    EvaluateExpression(v);
    EXPECT_EQ(StatementText, Text(u"EVAL(\"1+\") tail"));
}

TEST_F(ExprTest, VariablesUndeclaredAndExplicit) {
    EXPECT_EQ(Eval(u"X"), "0");
    EXPECT_EQ(Eval(u"X$"), "\"\"");
    EXPECT_EQ(FindVariable(u"X"), nullptr); // reading does not create
    Run(u"X = 2.5, N% = 7, S$ = \"hi\"");
    EXPECT_EQ(Eval(u"x * 2"), "5");
    EXPECT_EQ(Eval(u"x * 2"), "5"); // second time through the name cache
    EXPECT_EQ(Eval(u"n% + s$"), "error: Expected a number");
    EXPECT_EQ(Eval(u"s$ + \"!\""), "\"hi!\"");
    // With this setting an undeclared name without a suffix reads as an empty string instead of 0.
    // It is put back before the OptionExplicit checks.
    OptionDefault = 2;
    EXPECT_EQ(Eval(u"Q"), "\"\"");
    OptionDefault = 0;
    OptionExplicit = 1;
    EXPECT_EQ(Eval(u"Q"), "error: Q is not declared");
    EXPECT_EQ(Eval(u"Q$"), "error: Q$ is not declared");
    EXPECT_EQ(Eval(u"x"), "2.5");
}

TEST_F(ExprTest, ArrayElements) {
    // The bound 3 is the highest index, so A holds four elements, 0 to 3. Indexes are rounded like
    // other integers: 2.5 picks A(3) = 40 and -0.4 picks A(0) = 10, while 4 is out of bounds.
    Run(u"A(3) = (10, 20, 30, 40), B$(1, 1)");
    EXPECT_EQ(Eval(u"A(2) + A(3)"), "70");
    EXPECT_EQ(Eval(u"A(2.5)"), "40");
    EXPECT_EQ(Eval(u"A(-0.4)"), "10");
    EXPECT_EQ(Eval(u"A(4)"), "error: Index out of bounds");
    EXPECT_EQ(Eval(u"A(1, 1)"), "error: Array A has 1 dimension(s)");
    EXPECT_EQ(Eval(u"B$(1, 0)"), "\"\"");
    EXPECT_EQ(Eval(u"Z(1)"), "error: Array Z is not declared (use DIM Z(n))");
    EXPECT_EQ(Eval(u"A(A(0) / 10)"), "20"); // nested element access
}

TEST_F(ExprTest, LiteralsOutsideTheDoubleRange) {
    EXPECT_EQ(Eval(u"1E400"), "+Infinity");
    EXPECT_EQ(Eval(u"-1E400"), "-Infinity");
    EXPECT_EQ(Eval(u"1E-400"), "0");
    // The temporary Text lives until the end of the full expression, so the pointer from c_str()
    // stays valid during Eval.
    EXPECT_EQ(Eval((Text(400, u'9')).c_str()), "+Infinity");
    EXPECT_EQ(Eval((u"0." + Text(400, u'0') + u"1").c_str()), "0");
}

TEST_F(ExprTest, PathologicalTextsEndInErrors) {
    // Nesting has to be stopped by a depth limit, since unbounded recursion would exhaust the
    // native stack. Runs of signs count as well, and 200 levels must still be accepted.
    Text deep = Text(5000, u'(') + u"1" + Text(5000, u')');
    EXPECT_EQ(Eval(deep.c_str()), "error: Expression too complex");
    Text signs = Text(5000, u'-') + u"1";
    EXPECT_EQ(Eval(signs.c_str()), "error: Expression too complex");
    Text fine = Text(200, u'(') + u"-1" + Text(200, u')');
    EXPECT_EQ(Eval(fine.c_str()), "-1");
    Run(u"A$ = \"x\"");
    std::string last;
    // A$ doubles in each successful round, 1, 2, 4 characters and so on, so the length limit must
    // be met before 30 rounds, about a billion characters. The rfind call at position 0 tests for
    // the prefix "error" and ends the loop at the first failure.
    for (int i = 0; i < 30 && last.rfind("error", 0) != 0; ++i) {
        SetStatementText(u"A$ + A$");
        Value v;
        EvaluateExpression(v);
        if (!ErrorPending)
            AssignVariable(*FindVariable(u"A$"), v);
        last = ErrorPending ? "error: " + TextToUtf8(ErrorMessage) : "";
    }
    EXPECT_EQ(last, "error: String too long");
}

TEST_F(ExprTest, TypedReaders) {
    // On a type mismatch the typed readers return 0 or an empty string and leave the error
    // pending, so the result alone does not tell failure from a real 0.
    SetStatementText(u"\"x\"");
    EXPECT_EQ(EvaluateNumber(), 0);
    EXPECT_EQ(ErrorMessage, Text(u"Expected a number"));
    ClearError();
    SetStatementText(u"3");
    EXPECT_EQ(EvaluateString(), Text());
    EXPECT_EQ(ErrorMessage, Text(u"Expected a string"));
    ClearError();
    SetStatementText(u"-2.5");
    EXPECT_EQ(EvaluateInteger(), -3);
    EXPECT_EQ(NumberToInt64(2.4999), 2);
    // NaN has no integer value and gives the lowest 64-bit integer, the same result as the
    // out-of-range 1E300 above.
    EXPECT_EQ(NumberToInt64(std::nan("")), INT64_MIN);
}

TEST_F(ExprTest, ArgumentListAndReaders) {
    std::vector<Value> args;
    // The text starts after the opening bracket, which the caller has already read; a closing one
    // at once means no arguments.
    SetStatementText(u")");
    EXPECT_EQ(ParseArgumentList(args, 0), 0);
    SetStatementText(u"1, \"a\" + \"b\")");
    EXPECT_EQ(ParseArgumentList(args, 0), 2);
    EXPECT_EQ(args[1].text, Text(u"ab"));
    // The count is still 2 when the closing bracket is missing, so callers have to look at the
    // error and not at the count.
    SetStatementText(u"1, 2");
    EXPECT_EQ(ParseArgumentList(args, 0), 2);
    EXPECT_EQ(ErrorMessage, Text(u"Expected )"));
    ClearError();

    int64_t out = 0;
    SetStatementText(u", 2.5");
    EXPECT_EQ(ParseOptionalInteger(out), 1);
    EXPECT_EQ(out, 3);
    // An omitted argument returns 0 and leaves the second comma in place to introduce the next
    // argument.
    SetStatementText(u",, 4");
    EXPECT_EQ(ParseOptionalInteger(out), 0);
    EXPECT_EQ(ParsePosition, 2); // the first comma stays consumed
    SetStatementText(u"");
    EXPECT_EQ(ParseOptionalInteger(out), 0);

    SetStatementText(u" \" ab \" ");
    EXPECT_EQ(ParseNameArgument(), Text(u"AB"));
    SetStatementText(u"myName)");
    EXPECT_EQ(ParseNameOrString(), Text(u"MYNAME"));
    // A string variable supplies its value as the file name, while a bare word such as notes is
    // itself the name; both end up in upper case.
    Run(u"F$ = \"data.txt\"");
    SetStatementText(u"F$, 1");
    EXPECT_EQ(ParseFileName(), Text(u"DATA.TXT"));
    SetStatementText(u"notes, 1");
    EXPECT_EQ(ParseFileName(), Text(u"NOTES"));

    EXPECT_EQ(IsStringArgument(u"\"x\""), 1);
    EXPECT_EQ(IsStringArgument(u"F$"), 1);
    EXPECT_EQ(IsStringArgument(u"LEFT$(a, 2)"), 1);
    // The first argument decides: LEN(a$) is a number, whatever strings stand inside its brackets
    // or after the comma.
    EXPECT_EQ(IsStringArgument(u"LEN(a$), x$"), 0);
    EXPECT_EQ(IsStringArgument(u"3 + 4"), 0);
    EXPECT_EQ(EvaluateNumberText(u"6 * 7"), 42);
    EXPECT_EQ(EvaluateNumberText(u"6 7"), 0);
    EXPECT_EQ(ErrorMessage, Text(u"Syntax error near '7'"));
    ClearError();

    // The list holds text that would fail if evaluated, so no pending error shows that it is
    // passed over without evaluation.
    SetStatementText(u"1, ?bad, foo(), 3 : tail");
    SkipExpressionList();
    EXPECT_EQ(ErrorPending, 0);
}
