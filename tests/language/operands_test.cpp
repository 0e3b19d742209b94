/*
 * Evaluates expressions and compares the result or error as one string, to pin down how a name or
 * literal is resolved: built-in, user function, board function or variable. The lookups share
 * global tables and a cache of name kinds, which the fixture partly clears before each test. The
 * built-in table is also checked directly, without the fixture. Tests that fill the board or
 * function tables empty them again at their end.
 */
#include "core/parse_state.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/operands.h"
#include "shell/boards.h"

#include <gtest/gtest.h>

#include <string>

using namespace tav;

namespace {

struct OperandsTest : ::testing::Test {
    // FunctionNames and the board globals are not reset here; tests that set them must clear them.
    void SetUp() override {
        ResetVariables(false);
        NameKindCache.Clear();
        ClearError();
        ErrorMessage.clear();
    }
    // Strings come back in quotes and numbers with six decimals, so the text "2" and the number
    // 2.000000 cannot be confused.
    std::string Eval(const char16_t* text) {
        ClearError();
        SetStatementText(text);
        Value v;
        EvaluateExpression(v);
        // Without this check, text left over after a complete expression would go unnoticed.
        ExpectEndOfStatement();
        if (ErrorPending)
            return "error: " + TextToUtf8(ErrorMessage);
        return v.type == ValueString ? "\"" + TextToUtf8(v.text) + "\""
                                     : std::to_string(v.number);
    }
};

} // namespace

TEST(BuiltinTable, CountsAndTexts) {
    // Adding or removing a built-in means updating this count, and the one below if its minArgs is
    // 0 or more.
    EXPECT_EQ(kBuiltinFunctionCount, 114);
    int withArity = 0;
    for (const BuiltinFunction& f : kBuiltinFunctions)
        withArity += f.minArgs >= 0;
    EXPECT_EQ(withArity, 92);
    // Every name has a bar on both sides, so a search for a barred name matches the whole name and
    // not part of a longer one.
    const Text& names = BuiltinFunctionNames();
    EXPECT_EQ(names.substr(0, 16), Text(u"|TILEMAP|DEVICE|"));
    EXPECT_EQ(names.substr(names.size() - 5), Text(u"|PIN|"));
    EXPECT_NE(names.find(u"|MM.VRES|"), Text::npos);
    // Entries have the form name=least,most. A function without a fixed argument count, such as
    // VARADDR, has no entry.
    const Text& arity = BuiltinArityTable();
    EXPECT_EQ(arity.substr(0, 24), Text(u"|TILEMAP=1,99|DEVICE=1,2"));
    EXPECT_EQ(arity.find(u"VARADDR"), Text::npos);
    EXPECT_NE(arity.find(u"|DIR$=0,2|"), Text::npos);
}

// Only the name before the bracket counts, in any letter case. DIR$ is in the table but may be
// called with no arguments, so the answer for it is 0.
TEST(BuiltinTable, IsBuiltinFunctionNameNeedsArguments) {
    EXPECT_EQ(IsBuiltinFunctionName(u"MID$(a$,2)"), 1);
    EXPECT_EQ(IsBuiltinFunctionName(u"mid$"), 1);
    EXPECT_EQ(IsBuiltinFunctionName(u"PI"), 0);
    EXPECT_EQ(IsBuiltinFunctionName(u"DIR$"), 0);
    EXPECT_EQ(IsBuiltinFunctionName(u"VARADDR"), 0);
    EXPECT_EQ(IsBuiltinFunctionName(u"COUNT"), 0);
    EXPECT_EQ(IsBuiltinFunctionName(u""), 0);
    EXPECT_EQ(IsBuiltinFunctionName(u"PI"), 0); // from the cache
    // This lookup ignores case too, but it needs the complete name.
    EXPECT_NE(FindBuiltinFunction(u"Len"), nullptr);
    EXPECT_EQ(FindBuiltinFunction(u"LENX"), nullptr);
}

TEST_F(OperandsTest, BuiltinsWithoutHandlersSaySo) {
    EXPECT_EQ(Eval(u"LEN(1 +)"), "error: Syntax error near ')'"); // its arguments first
    EXPECT_EQ(Eval(u"DATETIME$()"), "error: DATETIME$ needs a value or NOW");
    EXPECT_EQ(Eval(u"PIN(BOOTSEL)"), "0.000000");
    EXPECT_EQ(Eval(u"PIN BOOTSEL"), "error: Expected (");
    // CALL trims the name and folds it to upper case before looking it up.
    EXPECT_EQ(Eval(u"CALL(\" nofn \", 1, 2)"), "error: CALL( ): there is no FUNCTION NOFN");
    EXPECT_EQ(Eval(u"MM.ERRNO"), "0.000000");
    EXPECT_EQ(NameKindCache.Size(), 0u); // built-ins are never recorded as variables
}

TEST_F(OperandsTest, NamesAreRecordedAsVariables) {
    // An unknown name reads as 0 and is recorded as a variable under its upper-case form. Unknown
    // MM. names also read as 0 but are not recorded.
    EXPECT_EQ(Eval(u"abc + 1"), "1.000000");
    const int* kind = NameKindCache.Find(u"ABC");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(*kind, kNameIsVariable);
    EXPECT_EQ(Eval(u"MM.SOMETHING"), "0.000000");
    EXPECT_EQ(NameKindCache.Find(u"MM.SOMETHING"), nullptr);
}

TEST_F(OperandsTest, UserFunctionNamesAreRecorded) {
    FunctionNames.Insert(u"TWICE") = true;
    // Known as a FUNCTION but with no definition line to run.
    EXPECT_EQ(Eval(u"twice(2)"), "error: Unknown FUNCTION TWICE");
    const int* kind = NameKindCache.Find(u"TWICE");
    // ASSERT rather than EXPECT, because the next check dereferences the pointer.
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(*kind, kNameIsFunction);
    // CALL finds the function whatever the letter case and ends in the same error as the direct
    // call.
    EXPECT_EQ(Eval(u"CALL(\"Twice\", 1)"), "error: Unknown FUNCTION TWICE");
    // The name would otherwise remain a FUNCTION for later tests, as SetUp does not clear this
    // table.
    FunctionNames.Clear();
}

// With a restriction on, a built-in missing from BoardFunctions, such as ABS, is refused by name.
// A listed function that has no implementation, such as FOO, gets a different message.
TEST_F(OperandsTest, BoardCheckWhileACommandSetRestricts) {
    BoardRestriction = 1;
    BoardName = u"PicoMite";
    BoardFunctions.Clear();
    BoardFunctions.Insert(u"KEYDOWN") = u"KEYDOWN(n)";
    BoardFunctions.Insert(u"FOO") = u"FOO(n)";
    EXPECT_EQ(Eval(u"ABS(1)"), "error: ABS is not available on PicoMite");
    // KEYDOWN has its own handler: no board check, its own board message.
    EXPECT_EQ(Eval(u"KEYDOWN(1)"),
              "error: KEYDOWN needs a USB keyboard board: pick one ending in USB in the Hardware list");
    EXPECT_EQ(Eval(u"FOO(1)"), "error: FOO is a PicoMite function that Tavrino does not simulate yet");
    EXPECT_EQ(Eval(u"EVAL(\"2\")"), "2.000000"); // own handler: no board check
    EXPECT_EQ(Eval(u"MM.VER"), "7.000000"); // MM. values pass no board check
    ClearError();
    // FOO is still listed as a board function here, so reading 3 shows that a declared variable is
    // looked up first.
    DeclareVariables(u"FOO = 3", 0);
    EXPECT_EQ(Eval(u"FOO"), "3.000000"); // the program's own variable wins
    EXPECT_EQ(NameKindCache.Find(u"FOO"), nullptr);
    // The restriction must end here, or ABS and other unlisted functions would be refused in later
    // tests.
    BoardRestriction = 0;
    BoardFunctions.Clear();
    BoardName.clear();
}

// Calls EvalOperand without going through EvaluateExpression, so the operand code must handle
// brackets, quotes and number forms itself. &o17 is 1 * 8 + 7 = 15.
TEST_F(OperandsTest, DirectCallsRepeatTheLiteralRules) {
    struct Case {
        const char16_t* text;
        const char* expected;
    } cases[] = {
        {u"(1 + 2)", "3.000000"},  {u"\"q\"", "\"q\""},     {u"&o17", "15.000000"},
        {u"2.5E1", "25.000000"},   {u"", "error: Expression expected"},
    };
    for (const auto& c : cases) {
        ClearError();
        SetStatementText(c.text);
        Value v;
        EvalOperand(v);
        // Same format as Eval, but without the check for leftover text.
        std::string got = ErrorPending ? "error: " + TextToUtf8(ErrorMessage)
                          : v.type == ValueString ? "\"" + TextToUtf8(v.text) + "\""
                                                  : std::to_string(v.number);
        EXPECT_EQ(got, c.expected) << TextToUtf8(c.text);
    }
}
