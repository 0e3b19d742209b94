// Whole-array services, REDIM and ERASE, OPTION BASE and the element cache.
#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tav;

namespace {

// Variables, the name cache, the FOR stack, OPTION BASE and the pending error are globals shared
// by the whole test program, so the fixture resets them around each test. Set and Element go
// through the same parser a running program uses; Run and Dim call a statement handler directly
// and turn its error into a string that can be compared.
struct ArraysTest : ::testing::Test {
    void SetUp() override {
        ResetVariables(false);
        NameKindCache.Clear();
        // Loop records are made from variables, so a record left from an earlier test would refer
        // to one that the reset above has removed.
        ForStackCount = 0;
        ClearError();
        ErrorMessage.clear();
    }
    void TearDown() override {
        // SetUp does not touch OPTION BASE, so a test that leaves it at 1 would shift the lowest
        // index of every array in the tests after it.
        OptionBase = 0;
        ResetVariables(false);
    }
    // The flag decides, not the text: a message left over with no error pending counts as no
    // error.
    static std::string Error() { return ErrorPending ? TextToUtf8(ErrorMessage) : ""; }
    // Runs a statement handler on text; gives "" or the error message.
    template <typename Fn> std::string Run(Fn fn, std::u16string_view text) {
        // An error still pending from an earlier step would otherwise be returned as this
        // handler's result.
        ClearError();
        fn(text);
        return Error();
    }
    std::string Dim(std::u16string_view text) {
        return Run([](std::u16string_view t) { DeclareVariables(t, 0); }, text);
    }
    // The value of an element written as in a program, e.g. u"A(3)"; -999 after an error.
    double Element(std::u16string_view reference) {
        // The error is cleared only on entry, so after a -999 a test can still ask Error() why the
        // element could not be read. No test stores -999 itself.
        ClearError();
        SetStatementText(reference);
        const Text name = ParseIdentifier();
        const VarRef v = ParseArrayElement(name);
        return v ? v.Number() : -999;
    }
    void Set(std::u16string_view reference, double x) {
        // A reference that cannot be resolved stores nothing and reports nothing here; a test
        // notices only when it reads the element back.
        ClearError();
        SetStatementText(reference);
        const Text name = ParseIdentifier();
        if (const VarRef v = ParseArrayElement(name))
            v.SetNumber(x);
    }
    void Enter() {
        // The depth goes up first, so that the level cleared is the new routine's and not the
        // caller's.
        ++CallDepth;
        ClearScopeLevel(CallDepth);
        Scopes[CallDepth].kind = RoutineKindSub;
    }
    void Leave() {
        // The reverse order of Enter: lowering the depth first would wipe the caller's variables
        // and leave the routine's behind.
        ClearScopeLevel(CallDepth);
        --CallDepth;
    }
};

} // namespace

TEST_F(ArraysTest, FlatOrderAndOptionBase) {
    // The first index runs fastest. With an upper bound of 1 the first dimension has two elements,
    // so flat number 5 is 5 mod 2 = 1 and 5 / 2 = 2, that is B(1,2). The second bound is not
    // needed for this.
    std::vector<Text> keys;
    for (int n = 0; n < 6; ++n)
        keys.push_back(ArrayElementKey(u"B", 2, 1, n));
    EXPECT_EQ(keys, (std::vector<Text>{u"B(0,0)", u"B(1,0)", u"B(0,1)", u"B(1,1)", u"B(0,2)",
                                       u"B(1,2)"}));
    EXPECT_EQ(ArrayElementCount(1, 10, 0), 11);
    // A bound of -2 would give -1 rows; the count is held at 0 instead of going negative.
    EXPECT_EQ(ArrayElementCount(2, -2, 3), 0);

    OptionBase = 1;
    // Under base 1 the first dimension has the two indexes 1 and 2, so flat number 3 is 3 mod 2 +
    // 1 = 2 and 3 / 2 + 1 = 2.
    EXPECT_EQ(ArrayElementKey(u"B", 2, 2, 3), u"B(2,2)");
    EXPECT_EQ(ArrayElementCount(1, 10, 0), 10);
    ASSERT_EQ(Dim(u"A(10)"), "");
    EXPECT_EQ(Element(u"A(10)"), 0);
    EXPECT_EQ(Element(u"A(0)"), -999);
    EXPECT_EQ(Error(), "Index out of bounds");
    // The same text is a valid one-element array under base 0; here the bound lies below the
    // lowest index, so no element would remain.
    EXPECT_EQ(Run(CmdRedim, u"A(0)"), "Dimensions out of bounds");
}

TEST_F(ArraysTest, ElementAccessRulesAndIndexSuffix) {
    ASSERT_EQ(Dim(u"A(10), N(2, 3)"), "");
    Set(u"A(3)", 30);
    EXPECT_EQ(Element(u"A(2.5)"), 30); // halves round away from zero
    Set(u"A(0)", 5);
    // The index is rounded before it is checked, so -0.4 becomes 0 and is within bounds.
    EXPECT_EQ(Element(u"A(-0.4)"), 5);
    EXPECT_EQ(Element(u"A(11)"), -999);
    EXPECT_EQ(Error(), "Index out of bounds");
    EXPECT_EQ(Element(u"A(1, 1)"), -999);
    EXPECT_EQ(Error(), "Array A has 1 dimension(s)");
    EXPECT_EQ(Element(u"Q(1)"), -999);
    EXPECT_EQ(Error(), "Array Q is not declared (use DIM Q(n))");

    ClearError();
    // The text starts after the opening bracket, where ParseIndexSuffix takes over. It gets the
    // number of dimensions and both upper bounds, and gives the indexes back in key form without
    // the blank; an empty result means an error was raised.
    SetStatementText(u"2, 3)");
    EXPECT_EQ(ParseIndexSuffix(u"N", 2, 2, 3), u"(2,3)");
    EXPECT_EQ(LastElementIndexCount, 2);
    SetStatementText(u"2, 4)");
    EXPECT_EQ(ParseIndexSuffix(u"N", 2, 2, 3), u"");
    EXPECT_EQ(Error(), "Index out of bounds");

    EXPECT_EQ(FindArrayElement(0, u"A", 3).Number(), 30);
    EXPECT_FALSE(FindArrayElement(0, u"A", 7)); // never touched: no element
}

TEST_F(ArraysTest, RedimKeepsOrDropsElements) {
    ASSERT_EQ(Dim(u"A(5), B(1, 2), S$(2)"), "");
    Set(u"A(5)", 7);
    // Without PRESERVE the values go even when the array grows and the old index stays valid.
    EXPECT_EQ(Run(CmdRedim, u"A(20)"), "");
    EXPECT_EQ(Element(u"A(5)"), 0);
    Set(u"A(5)", 7);
    Set(u"A(20)", 20);
    // PRESERVE cuts A from 20 to 3 and only the last bound of B, from 2 to 1; the elements past
    // the cut must be gone from storage, not just out of bounds.
    EXPECT_EQ(Run(CmdRedim, u"PRESERVE A(3), B(1, 1)"), "");
    EXPECT_EQ(Element(u"A(4)"), -999);
    // The last argument false only looks the element up. With true, as the long string test uses
    // it, a missing element is made.
    EXPECT_FALSE(FindRefAt(0, u"A(5)", false));
    EXPECT_FALSE(FindRefAt(0, u"A(20)", false));
    EXPECT_EQ(FindVariable(u"B()")->ub2, 1);

    // By now B is B(1, 1), so PRESERVE B(2, 9) is refused for its first bound, 2 instead of 1; the
    // 9 alone would be a permitted change.
    struct Case {
        const char16_t* text;
        const char* error;
    } cases[] = {
        {u"A(5, 5)", "REDIM cannot change the number of dimensions of A()"},
        {u"PRESERVE B(2, 9)", "With PRESERVE only the last dimension can change"},
        {u"Z(3)", "Array Z is not declared (DIM it first)"},
        {u"A", "Expected array(dimensions)"},
        {u"A(3", "Expected )"},
        {u"A(-1)", "Dimensions out of bounds"},
        {u"A(200000000)", "Not enough memory for A(): an array holds at most 134217728 elements"},
        {u"A(4) B", "Syntax error near 'B'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(CmdRedim, c.text), c.error) << TextToUtf8(c.text);
    // Arrays handled before the error stay changed.
    EXPECT_EQ(Run(CmdRedim, u"S$(9), Z(1)"), "Array Z is not declared (DIM it first)");
    EXPECT_EQ(FindVariable(u"S$()")->ub1, 9);
}

// Even a REDIM to the same size replaces the elements, so a cache entry found by name must not
// outlive it.
TEST_F(ArraysTest, RedimDropsTheCachedElements) {
    ASSERT_EQ(Dim(u"A(5)"), "");
    Set(u"A(5)", 7); // the cache now holds A(5)
    EXPECT_EQ(Run(CmdRedim, u"A(5)"), "");
    EXPECT_EQ(Element(u"A(5)"), 0); // a fresh element, not the freed one
}

TEST_F(ArraysTest, EraseLooksAtOwnLevelThenGlobals) {
    ASSERT_EQ(Dim(u"A(3), X"), "");
    Set(u"A(1)", 4);
    // The routine gets its own A at level 1, which hides the global A until it is erased.
    Enter();
    ClearError();
    DeclareVariables(u"A(2)", 1);
    Set(u"A(1)", 9);
    EXPECT_EQ(Run(CmdErase, u"A()"), "");
    EXPECT_EQ(Element(u"A(1)"), 4); // the global shows through
    Leave();
    // Back at the main level the same statement reaches the globals. The name may be given with or
    // without brackets, and the array's elements go together with its descriptor.
    EXPECT_EQ(Run(CmdErase, u"A, X"), "");
    EXPECT_EQ(FindVariable(u"A()"), nullptr);
    EXPECT_EQ(FindVariable(u"A(1)"), nullptr);
    EXPECT_EQ(FindVariable(u"X"), nullptr);

    struct Case {
        const char16_t* text;
        const char* error;
    } cases[] = {
        {u"Q", "ERASE: cannot find Q"},
        {u"A(1)", "ERASE takes whole arrays, e.g. dat()"},
        {u"", "ERASE: variable name expected"},
        {u"1", "ERASE: variable name expected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(CmdErase, c.text), c.error) << TextToUtf8(c.text);
}

TEST_F(ArraysTest, EraseTakesAStructureWithItsMembers) {
    // The structure key scheme: marker P{} and members P.X, P.A(), P.A(1).
    Variable& marker = Scopes[0].variables.Insert(u"P{}");
    marker.isString = true;
    marker.text = u"POINT";
    Scopes[0].variables.Insert(u"P.X").number = 1;
    Scopes[0].variables.Insert(u"P.A()").ndims = 1;
    Scopes[0].variables.Insert(u"P.A(1)");
    // It shares the first letter with the structure but not the dot or brace after it, so a match
    // on the bare prefix P would wrongly take it along.
    Scopes[0].variables.Insert(u"PX").number = 2; // another variable
    EXPECT_EQ(Run(CmdErase, u"P"), "");
    // The marker, the plain member, the member array and its element are gone; PX is the one entry
    // left.
    EXPECT_EQ(Scopes[0].variables.Size(), 1u);
    EXPECT_NE(FindVariable(u"PX"), nullptr);
}

TEST_F(ArraysTest, DeletingAForVariableDropsItsLoop) {
    ASSERT_EQ(Dim(u"I, J"), "");
    // J's record lies below I's on the stack, which makes it the outer loop. Erasing J cuts the
    // stack at its record, so the count falls from 2 to 0 and not to 1.
    ForStack[0] = ForRecord{FindVariable(u"J"), 0, 3, 1, 1};
    ForStack[1] = ForRecord{FindVariable(u"I"), 0, 3, 1, 2};
    ForStackCount = 2;
    EXPECT_EQ(Run(CmdErase, u"J"), "");
    EXPECT_EQ(ForStackCount, 0); // the inner loop goes with the outer one
}

TEST_F(ArraysTest, WholeArrayArguments) {
    ASSERT_EQ(Dim(u"N(1, 2), S$(2), X"), "");
    Set(u"N(1, 0)", 1.5);
    Set(u"N(0, 2)", 4);
    SetStatementText(u" N() , 1");
    EXPECT_EQ(IsWholeArrayArgument(), 1);
    // The test for a whole array only looks ahead, so the caller can still parse the argument from
    // its start.
    EXPECT_EQ(ParsePosition, 1); // restored
    std::vector<double> values;
    EXPECT_EQ(ReadNumericArray(values), 6);
    // The values come in flat order, first index fastest: with two rows N(1, 0) is at 1 and N(0,
    // 2) at 0 + 2 * 2 = 4. Elements never written read as 0.
    EXPECT_EQ(values, (std::vector<double>{0, 1.5, 0, 0, 4, 0}));
    EXPECT_EQ(ArrayDimCount, 2);
    EXPECT_EQ(ArrayDim1Size, 2);
    EXPECT_EQ(ArrayDim2Size, 3);
    EXPECT_EQ(FindVariable(u"N(0,0)"), nullptr); // reading made no elements

    // A string array, a plain variable, a single element, a number and an undeclared array each
    // give -1 with a message of their own.
    struct Case {
        const char16_t* text;
        const char* error;
    } cases[] = {
        {u"S$()", "A numeric array is needed, not S$()"},
        {u"X", "Array expected, e.g. X()"},
        {u"N(1)", "Array expected, e.g. N()"},
        {u"3", "Array expected, e.g. a()"},
        {u"Q()", "Array Q is not declared (use DIM Q(n))"},
    };
    for (const Case& c : cases) {
        ClearError();
        SetStatementText(c.text);
        EXPECT_EQ(ReadNumericArray(values), -1) << TextToUtf8(c.text);
        EXPECT_EQ(Error(), c.error) << TextToUtf8(c.text);
    }
    SetStatementText(u"X(1)");
    EXPECT_EQ(IsWholeArrayArgument(), 0);
    // A FUNCTION's name with empty brackets is a call, also when an array has that name.
    FunctionNames.Insert(u"N") = true;
    FunctionNames.Insert(u"F$") = true;
    for (const char16_t* text : {u"N()", u"f$( )", u"n ( )"}) {
        SetStatementText(text);
        EXPECT_EQ(IsWholeArrayArgument(), 0) << TextToUtf8(text);
    }
    // With the names removed the same text counts as an array again, which shows that the FUNCTION
    // table alone made the difference. It also keeps these names from later tests.
    FunctionNames.Erase(u"N");
    FunctionNames.Erase(u"F$");
    SetStatementText(u"n ( )");
    EXPECT_EQ(IsWholeArrayArgument(), 1);

    ClearError();
    // Each skip must stop right behind the argument, with or without brackets; otherwise the comma
    // or the end of the statement would not be found.
    SetStatementText(u"N(), X");
    SkipVariableOrArray();
    EXPECT_EQ(AcceptToken(","), 1);
    SkipVariableOrArray();
    EXPECT_EQ(AtEndOfStatement(), 1);
    EXPECT_EQ(Error(), "");
}

TEST_F(ArraysTest, ByteSources) {
    ASSERT_EQ(Dim(u"B(2), S$(1)"), "");
    // The three values cover the conversion to a byte: 256 wraps to 0, 2.5 rounds to the even 2,
    // and -1 wraps to 255.
    Set(u"B(0)", 256);
    Set(u"B(1)", 2.5);
    Set(u"B(2)", -1);
    std::vector<uint8_t> bytes;
    SetStatementText(u"B()");
    // The result tells the kind of source: 2 for a numeric array, 1 for a string expression, 0
    // after an error.
    EXPECT_EQ(ParseByteSource(bytes), 2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 2, 255}));
    SetStatementText(u"\"A\" + \"B\"");
    EXPECT_EQ(ParseByteSource(bytes), 1);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{65, 66}));
    SetStatementText(u"S$()");
    EXPECT_EQ(ParseByteSource(bytes), 0);
    EXPECT_EQ(Error(), "A numeric array is needed, not S$()");
}

TEST_F(ArraysTest, ReceivingBytes) {
    // For three bytes A has one element too few with its indexes 0 and 1, while C fits exactly; G
    // has four rows, so its first column takes them all.
    ASSERT_EQ(Dim(u"A(1), C(2), G(3, 1), T$(2), N, S$"), "");
    const std::vector<uint8_t> three{72, 105, 33};
    auto receive = [&](std::u16string_view target, const std::vector<uint8_t>& bytes) {
        ClearError();
        SetStatementText(target);
        ReceiveIntoVariable(bytes);
        return Error();
    };
    EXPECT_EQ(receive(u"A()", three), "Array A is too small");
    EXPECT_EQ(receive(u"C()", three), "");
    EXPECT_EQ(Element(u"C(0)") + Element(u"C(2)"), 72 + 33);
    EXPECT_EQ(receive(u"T$()", three), "");
    // A string array takes one character for each byte, so element 1 holds 105, the letter i.
    EXPECT_EQ(FindRefAt(0, u"T$(1)", false).Str(), u"i");
    EXPECT_EQ(receive(u"G()", three), ""); // down the first column
    EXPECT_EQ(Element(u"G(2, 0)"), 33);
    EXPECT_EQ(receive(u"S$", three), "");
    EXPECT_EQ(FindVariable(u"S$")->text, u"Hi!");
    EXPECT_EQ(receive(u"N", three), "");
    // A plain number keeps just the first byte, and becomes 0 when nothing was received.
    EXPECT_EQ(FindVariable(u"N")->number, 72);
    EXPECT_EQ(receive(u"N", {}), "");
    EXPECT_EQ(FindVariable(u"N")->number, 0);
    EXPECT_EQ(receive(u"Z()", three), "Array Z is not declared");
    EXPECT_EQ(receive(u"5", three), "Variable expected for the received data");

    OptionBase = 1;
    ASSERT_EQ(Dim(u"D(3)"), "");
    // The bytes start at the lowest index allowed, so D(3) has room for all three under base 1
    // although index 0 is not used.
    EXPECT_EQ(receive(u"D()", three), "");
    EXPECT_EQ(Element(u"D(1)"), 72);
    EXPECT_EQ(Element(u"D(3)"), 33);
}

TEST_F(ArraysTest, SplittingLines) {
    // A line feed ends a line and does not begin another: a final one adds no empty piece, while a
    // text of just one line feed is one empty line.
    struct Case {
        const char16_t* text;
        std::vector<Text> pieces;
    } cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\n", {u"a"}},
        {u"a\n\nb", {u"a", u"", u"b"}},
        {u"\n", {u""}},
    };
    for (const Case& c : cases) {
        // The old entries show that the list is replaced, not appended to. Pieces start at index
        // 1, so the count returned is one less than the list's size.
        std::vector<Text> lines{u"old", u"old", u"old"};
        const int64_t n = SplitLinesToArray(c.text, lines);
        ASSERT_EQ(n, int64_t(c.pieces.size())) << TextToUtf8(c.text);
        EXPECT_EQ(std::vector<Text>(lines.begin() + 1, lines.end()), c.pieces);
    }
}

TEST_F(ArraysTest, LongStringTextUsesTheCount) {
    ASSERT_EQ(Dim(u"L%(4)"), "");
    EXPECT_EQ(LongStringText(0, u"L%"), u""); // no element yet
    // Element 0 carries both parts of a long string: its number is the length and its text the
    // characters.
    const VarRef first = FindRefAt(0, u"L%(0)", true);
    first.SetStr(u"Hello");
    first.SetNumber(3);
    EXPECT_EQ(LongStringText(0, u"L%"), u"Hel");
    // A count beyond the five characters stored gives the whole text, and a negative one gives an
    // empty text, so neither reads outside it.
    first.SetNumber(9);
    EXPECT_EQ(LongStringText(0, u"L%"), u"Hello");
    first.SetNumber(-1);
    EXPECT_EQ(LongStringText(0, u"L%"), u"");
}

// The most elements an array may hold count from OPTION BASE, as the refusal says;
// under OPTION BASE 1 the storage's unused index 0 takes nothing from them.
TEST_F(ArraysTest, TheElementLimitCountsFromOptionBase) {
    const std::string limit = ": an array holds at most 134217728 elements";
    const std::string refusal = "Not enough memory for B()" + limit;
    // Each pair lies on both sides of the limit. Under base 0 a bound of kMaxArraySlots - 1 means
    // exactly kMaxArraySlots elements; under base 1 the bound itself is the count. With INT64_MAX
    // twice a plain product would overflow, so the check must refuse without relying on it.
    struct Case {
        int64_t base, ndims, b1, b2;
        bool fits;
    } cases[] = {
        {0, 1, kMaxArraySlots - 1, 0, true},   {0, 1, kMaxArraySlots, 0, false},
        {1, 1, kMaxArraySlots, 0, true},       {1, 1, kMaxArraySlots + 1, 0, false},
        {0, 2, 1, kMaxArraySlots / 2 - 1, true}, {0, 2, 1, kMaxArraySlots / 2, false},
        {1, 2, 2, kMaxArraySlots / 2, true},   {1, 2, 2, kMaxArraySlots / 2 + 1, false},
        {1, 2, INT64_MAX, INT64_MAX, false},   {1, 1, 0, 0, true}, // inverted: not this check's
    };
    for (const Case& c : cases) {
        OptionBase = c.base;
        ClearError();
        EXPECT_EQ(ArraySizeFits(u"B", c.ndims, c.b1, c.b2), c.fits)
            << c.base << " " << c.ndims << " " << c.b1 << " " << c.b2;
        EXPECT_EQ(Error(), c.fits ? "" : refusal);
    }
    // A DIM at the limit only declares the array: nothing is stored until it is used.
    OptionBase = 1;
    EXPECT_EQ(Dim(u"B(134217728)"), "");
    EXPECT_EQ(FindVariable(u"B()")->ub1, kMaxArraySlots);
    EXPECT_EQ(Dim(u"C(134217729)"), "Not enough memory for C()" + limit);
    // Storage refuses a descriptor past what DIM allows under either base.
    FindVariable(u"B()")->ub1 = kMaxArraySlots + 1;
    ClearError();
    // This refusal comes from the storage and not from DIM, so its message lacks the part about
    // the limit.
    EXPECT_FALSE(ArrayStorage(*FindVariable(u"B()"), u"B"));
    EXPECT_EQ(Error(), "Not enough memory for B()");
}

TEST_F(ArraysTest, StorageThePcCannotGiveIsRefusedWithAnError) {
    EXPECT_TRUE(StorageAvailable(1 << 20));
    // Sizes that cannot be had must give false as an ordinary answer, so that the caller can raise
    // an error of its own.
    EXPECT_FALSE(StorageAvailable(INT64_MAX));
    EXPECT_FALSE(StorageAvailable(int64_t(1) << 60));
    // A descriptor whose bounds no DIM would allow (as a saved or copied one might hold):
    // its first element access stops with a message, never an abort.
    ASSERT_EQ(Dim(u"A(3)"), "");
    // Index 2 is still within the changed bounds, so the bounds check passes and the access gets
    // as far as asking for storage.
    FindVariable(u"A()")->ub1 = int64_t(1) << 40;
    EXPECT_EQ(Element(u"A(2)"), -999);
    EXPECT_EQ(Error(), "Not enough memory for A()");
    ClearError();
    // Called without a name, it can only speak of an array in its message.
    EXPECT_FALSE(ArrayStorage(*FindVariable(u"A()")));
    EXPECT_EQ(Error(), "Not enough memory for an array");
}

// DIM refuses an upper bound below OPTION BASE as REDIM does (no array without an
// element), and a third dimension with a message that says why.
TEST_F(ArraysTest, DimRefusesBoundsAndDimensionsClearly) {
    const std::string bounds = "Dimensions out of bounds";
    const std::string third = "Arrays have at most two dimensions";
    struct Case {
        int64_t base;
        const char16_t* dim;
        std::string error;
    } cases[] = {
        {0, u"B(-1)", bounds},        {0, u"B(3, -1)", bounds},   {0, u"B(-1, 3)", bounds},
        {1, u"B(0)", bounds},         {1, u"B(3, 0)", bounds},    {0, u"B(0)", ""},
        {1, u"B(1, 1)", ""},          {0, u"C(2,2,2)", third},    {0, u"C(2, 2, 2, 2)", third},
        {0, u"C$(1, 2, 3) AS STRING", third},
    };
    for (const Case& c : cases) {
        // Some cases do declare B, which would spoil the check below that a refused DIM leaves no
        // B behind.
        ResetVariables(false);
        OptionBase = c.base;
        EXPECT_EQ(Dim(c.dim), c.error) << TextToUtf8(c.dim) << " base " << c.base;
        if (!c.error.empty()) { // nothing was declared
            EXPECT_EQ(FindVariable(u"B()"), nullptr) << TextToUtf8(c.dim);
        }
    }
    ResetVariables(false);
    OptionBase = 0;
    // LOCAL is read as DIM is; REDIM and an element with three indexes say the same.
    Enter();
    EXPECT_EQ(Run([](std::u16string_view t) { DeclareVariables(t, 1); }, u"L(-2)"), bounds);
    Leave();
    ASSERT_EQ(Dim(u"A(3, 3)"), "");
    // Neither statement compares three indexes with the array's two dimensions first: the message
    // about the general limit comes before the one about this array.
    EXPECT_EQ(Run(CmdRedim, u"A(2, 2, 2)"), third);
    EXPECT_EQ(Element(u"A(1, 1, 1)"), -999);
    EXPECT_EQ(Error(), third);
}
