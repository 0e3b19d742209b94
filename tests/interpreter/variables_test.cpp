/*
 * Runs declarations and references as BASIC text through the interpreter's variable store, then
 * reads the results back by key, by reference or from the listing. Scopes are numbered levels:
 * level 0 holds the globals, and entering a routine raises CallDepth and clears the level it lands
 * on. Options, scopes and the pending error are global state, so the fixture resets the store
 * before each test and a test that enters a routine must also leave it. Errors are reported
 * through ErrorPending and ErrorMessage rather than by return values.
 */
#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"

#include <gtest/gtest.h>

#include <string>

using namespace tav;

namespace {

struct VariablesTest : ::testing::Test {
    void SetUp() override {
        ResetVariables(false);
        NameKindCache.Clear();
        ClearError();
        ErrorMessage.clear();
    }
    // Runs a declaration; gives "" or the error message.
    std::string Declare(std::u16string_view text, int mode = 0) {
        // An error left by an earlier call would otherwise be taken for this declaration's. Mode 0
        // declares as DIM does, 1 as LOCAL and 2 as CONST.
        ClearError();
        DeclareVariables(text, mode);
        return ErrorPending ? TextToUtf8(ErrorMessage) : "";
    }
    // A scalar's or an element's number (NAME(i)), as the running level sees it.
    double Number(std::u16string_view key) {
        // Looks at the running level, then at level 0, and skips the levels between, so a caller's
        // locals stay hidden.
        VarRef v = FindRefAt(CallDepth, key, false);
        if (!v)
            v = FindRefAt(0, key, false);
        // A missing variable gives -999 rather than 0, so it can't pass for one that holds zero.
        return v ? v.Number() : -999;
    }
    // Enters a routine level as the call machinery does.
    void Enter(const char16_t* routine) {
        ++CallDepth;
        // The level may have been used by an earlier call at the same depth, so it is emptied
        // before the new routine's details go in.
        ClearScopeLevel(CallDepth);
        Scopes[CallDepth].routineName = routine;
        Scopes[CallDepth].kind = RoutineKindSub;
    }
    void Leave() {
        // The order matters: copying back and saving statics both read the locals, so they come
        // before the level is cleared, and CallDepth drops last because the three calls are given
        // it as the level.
        CopyBackReferenceArguments(CallDepth);
        SaveStaticVariables(CallDepth);
        ClearScopeLevel(CallDepth);
        --CallDepth;
    }
};

} // namespace

TEST_F(VariablesTest, ScopesSeeOwnLevelAndGlobalsOnly) {
    EXPECT_EQ(Declare(u"X = 1"), "");
    Enter(u"OUTER");
    EXPECT_EQ(Declare(u"X = 2", 1), "");
    EXPECT_EQ(Number(u"X"), 2);
    EXPECT_EQ(Declare(u"G = 5"), ""); // DIM inside a routine declares a global
    EXPECT_EQ(FindVariableScope(u"G"), 0);
    Enter(u"INNER");
    EXPECT_EQ(Number(u"X"), 1); // the caller's LOCAL is not visible
    Leave();
    Leave();
    EXPECT_EQ(Number(u"X"), 1);
    EXPECT_EQ(Number(u"G"), 5);
}

TEST_F(VariablesTest, DeclarationRules) {
    struct Case {
        const char16_t* text;
        int mode;
        const char* error;
    } cases[] = {
        {u"A", 0, ""},
        {u"A", 0, "A is already declared"},
        {u"INTEGER N = 2.5", 0, ""},
        {u"M% = -2.5", 0, ""},
        {u"S AS STRING = 5", 0, "Expected a string"},
        {u"T AS WORD", 0, "Expected INTEGER, FLOAT or STRING"},
        {u"SIN", 0, "SIN is the name of a built-in function, so it can't be a variable: choose "
                    "another name"},
        {u"PI = 3", 0, ""}, // PI takes no arguments, so it may be a variable
        {u"L LENGTH 20", 0, ""},
        {u"PI2 = 6.28", 2, ""},
        {u"CS = \"x\"", 2, ""},
        {u"CN", 2, "Expected CONST name = value"},
        {u"1X", 0, "Variable name expected"},
        {u"Q = 1 R", 0, "Syntax error near 'R'"},
    };
    // The rows share one store and run in order: the second A fails because the first one declared
    // it.
    for (const auto& c : cases)
        EXPECT_EQ(Declare(c.text, c.mode), c.error) << TextToUtf8(c.text);
    // Halves round away from zero on the way into an integer: 2.5 becomes 3 and -2.5 becomes -3.
    EXPECT_EQ(Number(u"N"), 3);
    EXPECT_EQ(Number(u"M%"), -3);
    EXPECT_TRUE(FindVariable(u"N")->isInteger);
    EXPECT_TRUE(FindVariable(u"CS")->isString);
    EXPECT_TRUE(FindVariable(u"CS")->isConstant);
    EXPECT_FALSE(FindVariable(u"PI2")->isInteger);
    // The last row left a syntax error pending, which must go before the assignment to the
    // constant is tested.
    ClearError();
    Value two;
    InitValue(two, 2);
    AssignVariable(*FindVariable(u"PI2"), two);
    EXPECT_EQ(ErrorMessage, Text(u"Cannot change a constant"));
}

TEST_F(VariablesTest, PrescannedGlobalMayBeDeclaredOnceMore) {
    EXPECT_EQ(Declare(u"P = 5"), "");
    // A name in this set may be declared again, even with another type, but the allowance is used
    // up by that one declaration: the third attempt is refused.
    PrescannedGlobals.insert(u"P");
    EXPECT_EQ(Declare(u"P AS STRING"), "");
    EXPECT_TRUE(FindVariable(u"P")->isString);
    EXPECT_EQ(Declare(u"P"), "P is already declared");
}

TEST_F(VariablesTest, ArrayInitialiserLists) {
    EXPECT_EQ(Declare(u"A(2) = (1, 2, 3)"), "");
    EXPECT_EQ(Number(u"A(2)"), 3);
    EXPECT_EQ(Declare(u"B(2) = (1, 2)"), "Not enough values for B() (it has 3 elements)");
    EXPECT_EQ(Declare(u"C(1) = (1, 2, 3)"), "Too many values for C() (it has 2 elements)");
    EXPECT_EQ(Declare(u"D(1, 2) = (1, 2, 3, 4, 5, 6)"), "");
    // The first index runs fastest: value 2 lands in D(1,0) and value 3 in D(0,1).
    const char16_t* keys[] = {u"D(0,0)", u"D(1,0)", u"D(0,1)", u"D(1,1)", u"D(0,2)", u"D(1,2)"};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Number(keys[k]), k + 1);
    EXPECT_EQ(Declare(u"INTEGER E(1) = (1.5, \"x\")"), "Expected a number");
    EXPECT_EQ(Number(u"E(0)"), 2); // stored before the failing value
    EXPECT_EQ(Declare(u"F(1) = 1, 2"), "Expected ( before the list of values");
    OptionBase = 1;
    // With base 1 a bound of 10 gives elements 1 to 10; with base 0 it would be 11.
    EXPECT_EQ(ArrayElementCount(1, 10, 0), 10);
    // The last argument fits a position counted from 0: with a first bound of 2 and base 1,
    // position 3 is 3 % 2 + 1 = 2 and 3 / 2 + 1 = 2.
    EXPECT_EQ(ArrayElementKey(u"G", 2, 2, 3), Text(u"G(2,2)"));
}

TEST_F(VariablesTest, ParseVariableRefCreatesGlobalsWithTheirType) {
    Enter(u"SUBR");
    SetStatementText(u"count% ");
    // An undeclared name is created at level 0 even inside a routine, under its upper-case key,
    // and the % suffix makes it an integer.
    const VarRef v = ParseVariableRef();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v.IsInteger());
    EXPECT_EQ(FindVariableScope(u"COUNT%"), 0);
    Leave();
    // With this default a name without a suffix becomes an integer, so 1.6 is stored as 2.
    OptionDefault = 1;
    SetStatementText(u"N");
    AssignNumber(ParseVariableRef(), 1.6);
    EXPECT_EQ(Number(u"N"), 2);
    OptionExplicit = 1;
    SetStatementText(u"Z");
    EXPECT_FALSE(ParseVariableRef());
    EXPECT_EQ(ErrorMessage, Text(u"Z is not declared"));
    ClearError();
    OptionExplicit = 0;
    EXPECT_FALSE(ParseFloatVariable(u"S$"));
    EXPECT_EQ(ErrorMessage, Text(u"Invalid variable"));
    ClearError();
    EXPECT_TRUE(ParseFloatVariable(u"F!"));
}

TEST_F(VariablesTest, StaticKeepsValuesBetweenCalls) {
    const char16_t* results[] = {u"11", u"12"};
    for (const char16_t* expected : results) {
        Enter(u"COUNTER");
        ClearError();
        CmdStatic(u"COUNT = 10, K%(2)");
        ASSERT_EQ(ErrorPending, 0) << TextToUtf8(ErrorMessage);
        Variable* count = FindVariable(u"COUNT");
        // The first call starts at 10 and ends at 11. The second finds 11 saved by Leave, skips
        // the initial value and ends at 12.
        AssignNumber(*count, count->number + 1);
        EXPECT_EQ(FormatDeclarationLine(u"COUNT", *count), Text(u"FLOAT COUNT = ") + (expected));
        Leave();
    }
    EXPECT_EQ(FindVariable(u"COUNT"), nullptr);
    ClearError();
    CmdStatic(u"X");
    EXPECT_EQ(ErrorMessage, Text(u"STATIC can only be used inside a SUB or FUNCTION"));
}

TEST_F(VariablesTest, ByReferenceCopyBack) {
    EXPECT_EQ(Declare(u"INTEGER N = 1, A(2)"), "");
    EXPECT_EQ(Declare(u"S$ = \"a\""), "");
    Declare(u"K = 4", 2);
    Enter(u"CHANGE");
    Declare(u"P = 2.5, T$ = \"changed\", Q = 9, B(2)", 1);
    SetElementValue(CallDepth, u"B(1)", false, false, [] {
        Value v;
        InitValue(v, 42);
        return v;
    }());
    // One line for each argument: the local name, the target's level (0 here) and the target's
    // name, parted by tabs. Empty brackets stand for a whole array.
    Scopes[CallDepth].refList = u"P\t0\tN\nT$\t0\tS$\nQ\t0\tK\nB()\t0\tA()\n";
    Leave();
    EXPECT_EQ(Number(u"N"), 3); // rounded into the integer
    EXPECT_EQ(FindVariable(u"S$")->text, Text(u"changed"));
    EXPECT_EQ(Number(u"K"), 4); // a constant is left alone
    EXPECT_EQ(Number(u"A(1)"), 42);
}

TEST_F(VariablesTest, ListingIsSortedWithLocalsLast) {
    EXPECT_EQ(Declare(u"X = 1.5, A$ = \"hi\""), "");
    EXPECT_EQ(Declare(u"INTEGER N(10, 5)"), "");
    Declare(u"K = 2", 2);
    SetStatementText(u"(1, 1)");
    ParseArrayElement(u"N"); // elements are not listed
    Enter(u"MYSUB");
    Declare(u"L = 3", 1);
    // The order fits the whole line, type before name, so A$ comes after X and N.
    EXPECT_EQ(VariablesListingText(), Text(u"CONST FLOAT K = 2\nFLOAT X = 1.5\nINTEGER N(10, 5)\n"
                                           u"STRING A$ = \"hi\"\nLOCAL in MYSUB:\nFLOAT L = 3\n"));
    Leave();
    ResetVariables(false);
    EXPECT_EQ(VariablesListingText(), Text(u"No variables\n"));
}

TEST_F(VariablesTest, ElementStorageFollowsRedeclaration) {
    Declare(u"A(5)");
    SetStatementText(u"(5)");
    const VarRef first = ParseArrayElement(u"A");
    AssignNumber(first, 7);
    SetStatementText(u"(5)");
    // Asking again for the same element must give the same storage, not a fresh element.
    EXPECT_TRUE(ParseArrayElement(u"A") == first);
    Enter(u"S");
    Leave();
    SetStatementText(u"(5)");
    EXPECT_EQ(ParseArrayElement(u"A").Number(), 7);
    // Bounds widened by hand (DIM refuses an array beyond the board's RAM): the storage
    // follows, and the element written is the one read back by its key.
    Declare(u"BIG(2, 2)");
    FindVariable(u"BIG()")->ub1 = 2000;
    FindVariable(u"BIG()")->ub2 = 2000;
    SetStatementText(u"(2000, 1999)");
    const VarRef e = ParseArrayElement(u"BIG");
    ASSERT_TRUE(e);
    AssignNumber(e, 5);
    // The two indexes differ, so a key built with them swapped would miss the element.
    EXPECT_EQ(Number(u"BIG(2000,1999)"), 5);
}
