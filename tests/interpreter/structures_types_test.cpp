/*
 * Checks how TYPE ... END TYPE blocks are read while a program is linked: the members stored for a
 * type, the link from TYPE to END TYPE, and the problem reported for a malformed block. Tests hand
 * program text to Link, which leaves its results in the global StructTypes, ProgramLines and
 * ProblemList for the assertions to read. These tables are shared, so a test sees the outcome of
 * its latest Link call.
 */
#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "editor/checker.h"
#include "interpreter/block_linking.h"
#include "interpreter/program_table.h"
#include "language/type_definitions.h"

#include <string>

using namespace tav;

namespace {

// Links a program in checking mode; the first problem's line and message, if any.
int Link(const std::string &program, Text *message = nullptr, int *line = nullptr) {
    LoadProgram(Utf8ToText(program));
    ProblemList.clear();
    // The mode is on just for the link pass and goes back to 0 before the results are read, so
    // that it does not leak into later tests.
    CheckingMode = 1;
    int ok = BuildBlockLinks();
    CheckingMode = 0;
    // With an empty ProblemList the caller's message and line stay as they were, so a caller that
    // compares them has to initialise them first.
    if (!ProblemList.empty()) {
        if (message)
            *message = ProblemList[0].message;
        if (line)
            *line = int(ProblemList[0].line);
    }
    return ok;
}

} // namespace

TEST(TypeDefinitions, MembersInOrderWithTypesBoundsAndLengths) {
    ASSERT_EQ(Link("TYPE Inner\n z AS INTEGER\nEND TYPE\n"
                   "type Rec\n  x, Y% AS FLOAT\n  Name AS STRING LENGTH 20\n  s AS STRING\n"
                   "  grid(3, 2.5) AS INTEGER\n  in AS INNER\n  end   type\nPRINT 1"),
              1);
    // Lookup takes the upper-case name, while writtenName keeps the spelling of the source. Member
    // names follow the same rule.
    const StructType *rec = StructTypes.Find(u"REC");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->writtenName, u"Rec");
    // Five member lines give six members, because "x, Y% AS FLOAT" declares two that share one AS
    // clause.
    ASSERT_EQ(rec->members.size(), 6u);
    const StructMember &x = rec->members[0];
    EXPECT_EQ(x.name, u"X");
    EXPECT_FALSE(x.isString || x.isInteger || x.isStruct);
    // The AS clause decides the type, not the suffix.
    EXPECT_EQ(rec->members[1].name, u"Y%");
    EXPECT_FALSE(rec->members[1].isInteger);
    EXPECT_EQ(rec->members[2].writtenName, u"Name");
    EXPECT_TRUE(rec->members[2].isString);
    EXPECT_EQ(rec->members[2].length, 20);
    // A STRING without a LENGTH clause gets the largest length, 255.
    EXPECT_EQ(rec->members[3].length, 255);
    const StructMember &grid = rec->members[4];
    EXPECT_TRUE(grid.isInteger);
    EXPECT_EQ(grid.ndims, 2);
    EXPECT_EQ(grid.ub1, 3);
    EXPECT_EQ(grid.ub2, 3); // 2.5 rounds half away from zero
    EXPECT_TRUE(rec->members[5].isStruct);
    EXPECT_EQ(rec->members[5].structType, u"INNER");
    // The TYPE line is linked to its END TYPE, which is skipped at run time.
    EXPECT_EQ(ProgramLines[4].link, 10);
}

// Link does not empty StructTypes itself, so this holds that loading and linking a new program
// drops the types of the previous one. Otherwise relinking an edited program would report its own
// types as defined twice.
TEST(TypeDefinitions, LinkPassStartsAfresh) {
    ASSERT_EQ(Link("TYPE A\n x AS FLOAT\nEND TYPE"), 1);
    ASSERT_EQ(Link("PRINT 1"), 1);
    EXPECT_TRUE(StructTypes.Empty());
}

TEST(TypeDefinitions, ErrorsAtTheirLines) {
    std::string sixteen, thirtyTwo;
    for (int i = 1; i <= 16; ++i)
        sixteen += " m" + std::to_string(i) + " AS FLOAT\n";
    for (int i = 1; i <= 32; ++i)
        thirtyTwo += "TYPE T" + std::to_string(i) + "\n x AS FLOAT\nEND TYPE\n";
    struct Case {
        std::string program;
        // Counted from 1. A block that is empty or has no END TYPE is reported at its TYPE line, a
        // bad member at the member's own line.
        int line;
        const char16_t *message;
    } cases[] = {
        {"TYPE\n x AS FLOAT\nEND TYPE", 1, u"Use TYPE name (then the members, then END TYPE)"},
        {"TYPE A B\n x AS FLOAT\nEND TYPE", 1, u"Use TYPE name (then the members, then END TYPE)"},
        {"TYPE Pt\n x AS FLOAT\nEND TYPE\nTYPE PT\n y AS FLOAT\nEND TYPE", 4,
         u"TYPE PT is defined twice"},
        {thirtyTwo + "TYPE Extra\n x AS FLOAT\nEND TYPE", 97, u"Too many TYPEs (32 at most)"},
        {"TYPE A\n = 1\nEND TYPE", 2, u"Member name expected, e.g. x AS INTEGER"},
        {"TYPE A\n x(3 AS FLOAT\nEND TYPE", 2, u"Expected )"},
        {"TYPE A\n x FLOAT\nEND TYPE", 2, u"Expected AS, e.g. x AS INTEGER"},
        {"TYPE A\n s AS STRING LENGTH 256\nEND TYPE", 2, u"STRING LENGTH must be 1 to 255"},
        {"TYPE A\n s AS STRING LENGTH 0\nEND TYPE", 2, u"STRING LENGTH must be 1 to 255"},
        {"TYPE A\n x AS FLOAT\n me AS a\nEND TYPE", 3, u"A TYPE can't contain itself"},
        {"TYPE A\n b AS B\nEND TYPE\nTYPE B\n x AS FLOAT\nEND TYPE", 2,
         u"Structure type not found (a TYPE used inside another must be defined first)"},
        {"TYPE A\n x AS FLOAT extra\nEND TYPE", 2, u"Syntax error near 'extra'"},
        {"TYPE Rec\n x AS FLOAT\n y, X AS INTEGER\nEND TYPE", 3, u"Member X is in TYPE Rec twice"},
        {"TYPE Big\n" + sixteen + " m17 AS FLOAT\nEND TYPE", 18,
         u"Too many members in TYPE Big (16 at most)"},
        {"TYPE Empty\nEND TYPE", 1, u"TYPE Empty has no members"},
        {"TYPE A\n x AS FLOAT\nENDTYPE", 1, u"TYPE without END TYPE"},
        // Bounds are read when the program is linked, before any FUNCTION may run.
        {"FUNCTION F()\n F = 3\nEND FUNCTION\nTYPE A\n x(F()) AS FLOAT\nEND TYPE", 5,
         u"FUNCTION F can't run before the program starts"},
    };
    for (const Case &c : cases) {
        Text message;
        int line = 0;
        EXPECT_EQ(Link(c.program, &message, &line), 0) << c.program;
        EXPECT_EQ(message, Text(c.message)) << c.program;
        EXPECT_EQ(line, c.line) << c.program;
    }
    // The 16th member and the 32nd TYPE are still accepted.
    EXPECT_EQ(Link("TYPE Big\n" + sixteen + "END TYPE"), 1);
    // Guards the limit against being one too low; the cases above guard it against being one too
    // high.
    EXPECT_EQ(Link(thirtyTwo), 1);
}
