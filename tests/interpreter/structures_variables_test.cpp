/*
 * Runs single statements on structures and checks the variables they leave behind or the message
 * they produce. A structure is stored as separate entries: a marker with {} after its name that
 * holds the type name, and one entry per plain member under a dotted key. SetUp links the types
 * and SUBs first, since the DIM and call statements of the tests refer to them. Exec then runs a
 * statement, and At reads entries back by key.
 */
#include <gtest/gtest.h>

#include <deque>

#include "core/parse_state.h"
#include "editor/checker.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/executor.h"
#include "interpreter/program_table.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"
#include "support/statement.h"

using namespace tav;

namespace {

// Types and routines linked from a small program; statements then run one by one.
class StructuresTest : public ::testing::Test {
protected:
    // Links the program in checking mode, then switches the mode off and empties the variables, so
    // the test body starts with the types and SUBs known but nothing declared. A failed ASSERT
    // here keeps the body from running.
    void SetUp() override {
        LoadProgram(u"TYPE POINT\n x, y AS FLOAT\nEND TYPE\n"
                    u"TYPE SHAPE\n c AS POINT\n tag(2) AS INTEGER\nEND TYPE\n"
                    u"TYPE NAMED\n n$ AS STRING\n p AS POINT\nEND TYPE\n"
                    u"SUB TAKE(a AS POINT)\nEND SUB\nSUB TAKEALL(a() AS POINT)\nEND SUB");
        ProblemList.clear();
        CheckingMode = 1;
        ASSERT_EQ(BuildBlockLinks(), 1);
        CheckingMode = 0;
        ResetVariables(false);
        // Global state: names recorded by a prescan in another test must not carry over into the
        // declarations made here.
        PrescannedGlobals.clear();
    }
    // Gives the error message of the statement, or an empty text when it succeeded.
    Text Exec(const char16_t *statement) {
        return test::StatementMessage(statement);
    }
    // An entry by its key; an element NAME(i) as a stand-in record of its value.
    std::deque<Variable> elements;
    const Variable *At(const char16_t *key) {
        // Keys such as S{} or PTS.X() name a whole entry and are looked up directly, so their
        // bounds and type flags can be read. A key with indices, such as PTS.X(2), has to go
        // through a reference to the element.
        if (!IsElementKey(key))
            return FindVariable(key);
        const VarRef e = FindRefAt(0, key, false);
        // A missing element gives null, just as a missing variable does, so callers test both the
        // same way.
        if (!e)
            return nullptr;
        // The deque keeps earlier records in place when it grows, so pointers returned before
        // remain valid for the whole test. The record is a snapshot: a later statement does not
        // change it, and just the three fields below are filled in.
        Variable &v = elements.emplace_back();
        v.isString = e.IsString();
        v.number = e.Number();
        v.text = e.Str();
        return &v;
    }
};

} // namespace

// The marker of a structure array carries the bounds, and its members become parallel arrays with
// the same bounds. A structure nested in an array takes over the outer bounds as well, so for
// arr(1, 2) both ARR.P{} and ARR.P.Y() have two dimensions. In a member's key the indices move to
// the end: arr(1, 2).p.y is ARR.P.Y(1,2).
TEST_F(StructuresTest, KeysOfStructuresAndStructureArrays) {
    ASSERT_EQ(Exec(u"DIM s AS SHAPE, pts(3) AS POINT, arr(1, 2) AS NAMED"), u"");
    const Variable *marker = At(u"S{}");
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isString);
    EXPECT_EQ(marker->text, u"SHAPE");
    EXPECT_EQ(marker->ndims, 0);
    EXPECT_EQ(At(u"S.C{}")->text, u"POINT");
    EXPECT_NE(At(u"S.C.X"), nullptr);
    EXPECT_EQ(At(u"S.TAG()")->ndims, 1);
    EXPECT_EQ(At(u"S.TAG()")->ub1, 2);
    EXPECT_TRUE(At(u"S.TAG()")->isInteger);
    EXPECT_EQ(At(u"PTS{}")->ub1, 3);
    EXPECT_EQ(At(u"PTS.X()")->ub1, 3);
    const Variable *nested = At(u"ARR.P{}");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->ndims, 2);
    EXPECT_EQ(nested->ub2, 2);
    EXPECT_EQ(At(u"ARR.P.Y()")->ub2, 2);
    EXPECT_TRUE(At(u"ARR.N$()")->isString);
    // Members of elements are elements of the member arrays.
    ASSERT_EQ(Exec(u"pts(2).x = 5"), u"");
    ASSERT_EQ(Exec(u"arr(1, 2).p.y = 6"), u"");
    ASSERT_EQ(Exec(u"arr(0, 1).n$ = \"z\""), u"");
    EXPECT_EQ(At(u"PTS.X(2)")->number, 5);
    EXPECT_EQ(At(u"ARR.P.Y(1,2)")->number, 6);
    EXPECT_EQ(At(u"ARR.N$(0,1)")->text, u"z");
}

TEST_F(StructuresTest, InitialisationListsAndCopies) {
    // Indices start at 0, so qs(1) has two elements of two members and needs four values. They
    // fill one element completely before the next: qs(0) gets 1 and 2, qs(1) gets 3 and 4.
    ASSERT_EQ(Exec(u"DIM qs(1) AS POINT = (1, 2, 3, 4)"), u"");
    EXPECT_EQ(At(u"QS.X(0)")->number, 1);
    EXPECT_EQ(At(u"QS.Y(0)")->number, 2);
    EXPECT_EQ(At(u"QS.X(1)")->number, 3);
    // Nested members take their values in declaration order: c.x is 1, c.y is 2, and the three
    // elements of tag take 7.5, 8 and 9.
    ASSERT_EQ(Exec(u"DIM s AS SHAPE = (1, 2, 7.5, 8, 9)"), u"");
    EXPECT_EQ(At(u"S.TAG(0)")->number, 8); // integer member rounds
    ASSERT_EQ(Exec(u"DIM a AS NAMED = (\"hi\", 5, 6), b AS NAMED"), u"");
    ASSERT_EQ(Exec(u"b = a"), u"");
    EXPECT_EQ(At(u"B.N$")->text, u"hi");
    EXPECT_EQ(At(u"B.P.Y")->number, 6);
    // Either side of a copy may be an element or a nested structure, as long as the types match.
    // After these two statements qs(0) is (5, 6) from b.p, and s.c is (3, 4) from qs(1).
    ASSERT_EQ(Exec(u"qs(0) = b.p"), u"");
    ASSERT_EQ(Exec(u"s.c = qs(1)"), u"");
    EXPECT_EQ(At(u"QS.X(0)")->number, 5);
    EXPECT_EQ(At(u"S.C.Y")->number, 4);
}

// The rows run in order on the same four variables. The DIM rows for q to q5 use a new name each
// time, so no row depends on whether a failed DIM left something declared. The row p = s.c expects
// an empty message: it shows that a nested structure of the right type is accepted, next to p = s,
// which is refused.
TEST_F(StructuresTest, Errors) {
    ASSERT_EQ(Exec(u"DIM p AS POINT, pts(3) AS POINT, s AS SHAPE, arr(2) AS NAMED"), u"");
    struct Case {
        const char16_t *statement;
        const char16_t *message;
    } cases[] = {
        {u"DIM q AS POINT = (1)", u"Not enough initialisation values"},
        {u"DIM q2 AS POINT = (1, 2, 3)", u"Too many initialisation values"},
        {u"DIM q3 AS POINT = 1", u"Expected '(' for structure initialisation"},
        {u"DIM q4 AS POINT = (1, 2", u"Expected )"},
        {u"DIM q5 AS POINT = (\"a\", 2)", u"Expected a number"},
        {u"DIM p AS POINT", u"P{} is already declared"},
        {u"DIM bad(2) AS SHAPE",
         u"Tavrino can't make an array of structures whose members are arrays yet"},
        {u"DIM z AS NOSUCH", u"Expected INTEGER, FLOAT or STRING"},
        {u"v = pts(1)", u"PTS(1) is a structure: use a member, e.g. PTS(1).name"},
        {u"v = p(1).x", u"P is a structure, not an array"},
        {u"v = pts(1).z", u"Unknown structure member Z"},
        {u"v = pts(1).", u"Structure member name expected after ."},
        {u"v = arr(1).p", u"ARR.P is a structure: use one of its members"},
        {u"v = pts(4).x", u"Index out of bounds"},
        {u"pts(1, 1).x = 2", u"Array PTS has 1 dimension(s)"},
        {u"p = s.c", u""},
        {u"p = s", u"Structure type mismatch"},
        {u"pts() = pts()", u"Use STRUCT COPY to copy a whole array of structures"},
        {u"p = 5", u"Expected a structure (of type POINT) after ="},
        {u"p = pts(1", u"Expected )"},
        {u"p = pts(1) + 1", u"Syntax error near '+ 1'"},
        {u"TAKE 5", u"Argument 1 of TAKE must be a structure (POINT)"},
        {u"TAKE s", u"Structure type mismatch: argument 1 of TAKE must be POINT"},
        {u"TAKE pts()", u"Argument 1 of TAKE is a whole array: pass one element, e.g. name(1)"},
        {u"TAKEALL p", u"Argument 1 of TAKEALL must be a structure array, e.g. name()"},
        {u"TAKEALL", u"Argument 1 of TAKEALL (a structure array) is missing"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Exec(c.statement), c.message) << TextToUtf8(c.statement);
    // The TAKE and TAKEALL rows fail while their arguments are bound, and such a failure must not
    // leave a call level open.
    EXPECT_EQ(CallDepth, 0);
}

TEST_F(StructuresTest, BoundOfAStructureArray) {
    ASSERT_EQ(Exec(u"DIM pts(3) AS POINT, grid(2, 5) AS POINT, p AS POINT"), u"");
    struct Case {
        // The text that follows the opening bracket of BOUND, including its closing bracket.
        const char16_t *argument;
        double value;
        const char16_t *message;
    } cases[] = {
        {u"pts())", 3, u""},
        {u"pts(), 0)", 0, u""},
        {u"grid(), 2)", 5, u""},
        {u"pts(), 2)", 0, u"PTS() has no dimension 2"},
        {u"grid(), 3)", 0, u"GRID() has no dimension 3"},
    };
    for (const Case &c : cases) {
        // An error left by the previous row would otherwise be taken for this row's result.
        ClearError();
        SetStatementText(c.argument);
        Value result;
        // The result 1 means that the argument was recognised as a whole structure array, even
        // when the dimension is wrong and an error is pending. Without a dimension the first one
        // is used, so pts() gives 3; dimension 0 gives 0.
        EXPECT_EQ(StructureArrayBound(result), 1) << TextToUtf8(c.argument);
        EXPECT_EQ(ErrorPending ? ErrorMessage : Text(), c.message) << TextToUtf8(c.argument);
        if (!ErrorPending) {
            EXPECT_EQ(result.number, c.value) << TextToUtf8(c.argument);
        }
    }
    ClearError();
    // Anything but a whole structure array is left to BOUND's own array reading.
    for (const char16_t *argument : {u"a())", u"p)", u"pts(1))"}) {
        SetStatementText(argument);
        Value result;
        EXPECT_EQ(StructureArrayBound(result), 0) << TextToUtf8(argument);
        // The position must be back at the start, because the caller goes on to read the same text
        // as an ordinary array.
        EXPECT_EQ(ParsePosition, 1);
        EXPECT_FALSE(ErrorPending);
    }
}
