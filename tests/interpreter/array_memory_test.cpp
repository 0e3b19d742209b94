// What a filled array costs the process: elements are stored by index, 8 bytes a number,
// so the biggest numeric array an RP2350 board allows stays well under a megabyte.
#include "core/board_commands.h"
#include "interpreter/arrays.h"
#include "interpreter/variables.h"
#include "support/statement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/resident_memory.h"

using namespace tav;

namespace {

using test::ResidentKb;

} // namespace

TEST(ArrayMemory, FortyThousandNumbersTakeUnderAMegabyte) {
    ResetVariables(false);
    const int wasRp2350 = IsRp2350Board;
    IsRp2350Board = 1; // 360 K of board RAM: room for 40,001 numbers
    // The code of DIM and element access read in once first: its pages are not the array's.
    ASSERT_EQ(test::StatementMessage(u"DIM W(10)"), u"");
    ASSERT_EQ(test::StatementMessage(u"W(3) = 1"), u"");
    ASSERT_EQ(test::StatementMessage(u"ERASE W"), u"");
    const int64_t before = ResidentKb();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/status";
    ASSERT_EQ(test::StatementMessage(u"DIM F(40000)"), u"");
    Variable* f = FindVariable(u"F()");
    ASSERT_NE(f, nullptr);
    for (int64_t i = 0; i <= 40000; ++i)
        AssignNumber(ArrayElementAt(*f, i, 0, true), double(i));
    const int64_t grown = ResidentKb() - before;
    EXPECT_LT(grown, 1024) << "KB more resident memory for DIM F(40000), every element set";
    EXPECT_EQ(MadeElementCount(*f), 40001);
    EXPECT_EQ(ArrayElementAt(*f, 39999, 0, false).Number(), 39999);
    IsRp2350Board = wasRp2350;
    ResetVariables(false);
}

// An array of the most elements DIM allows, one element written: the storage's pages are
// given as they are first written, and from OPTION BASE on, so the process grows by a few
// pages, not by the gigabyte the whole array would take. The views' and MEMORY's count,
// a copy and ERASE visit only the element reached.
TEST(ArrayMemory, ABigArrayCostsOnlyTheElementsTouched) {
    struct Case {
        int64_t base;
        const char16_t* dim;
        const char16_t* assign;
        const char16_t* read; // into X or X$
        double number;
        const char16_t* text;
    } cases[] = {
        {0, u"DIM B(134217727)", u"B(3) = 5", u"X = B(3) + B(134217727)", 5, u""},
        {1, u"DIM B(134217728)", u"B(134217728) = 7", u"X = B(134217728) + B(1)", 7, u""},
        {1, u"DIM B(1, 134217728)", u"B(1, 5) = 2", u"X = B(1, 5) + B(1, 134217728)", 2, u""},
        {0, u"DIM B%(1, 67108863)", u"B%(1, 5) = -3", u"X = B%(1, 5) + B%(0, 0)", -3, u""},
        {0, u"DIM B$(134217727)", u"B$(3) = \"abc\"", u"X$ = B$(3) + B$(134217727)", 0, u"abc"},
        {1, u"DIM B$(1, 134217728)", u"B$(1, 5) = \"de\"", u"X$ = B$(1, 5) + B$(1, 1)", 0, u"de"},
    };
    for (const Case& c : cases) {
        const std::string what = TextToUtf8(c.dim);
        ResetVariables(false);
        OptionBase = c.base;
        const int64_t before = ResidentKb();
        if (before < 0)
            GTEST_SKIP() << "no /proc/self/status";
        ASSERT_EQ(test::StatementMessage(c.dim), u"") << what;
        ASSERT_EQ(test::StatementMessage(c.assign), u"") << what;
        ASSERT_EQ(test::StatementMessage(c.read), u"") << what;
        const bool isString = c.text[0] != 0;
        if (isString)
            EXPECT_EQ(FindVariable(u"X$")->text, Text(c.text)) << what;
        else
            EXPECT_EQ(FindVariable(u"X")->number, c.number) << what;
        const Text key = TextToUtf8(c.dim).find('%') != std::string::npos ? u"B%()"
                         : isString                                     ? u"B$()"
                                                                        : u"B()";
        Variable* d = FindVariable(key);
        ASSERT_NE(d, nullptr) << what;
        // No slot lies below OPTION BASE: exactly one per element.
        EXPECT_EQ(d->elements->Slots(), ArrayElementCount(d->ndims, d->ub1, d->ub2)) << what;
        // The elements reached: the one written and the ones read.
        EXPECT_EQ(MadeElementCount(*d), 2) << what;
        int64_t visited = 0;
        ForEachEntry(Scopes[0].variables, [&](const Text& k, const Variable&) {
            if (k.rfind(key.substr(0, key.size() - 1), 0) == 0)
                ++visited;
        });
        EXPECT_EQ(visited, 3) << what; // the descriptor and its two elements
        {
            Variable copy;
            CopyVariable(copy, *d);
            EXPECT_EQ(MadeElementCount(copy), 2) << what;
        }
        const int64_t grown = ResidentKb() - before;
        EXPECT_LT(grown, 64 * 1024) << "KB more resident memory after " << what
                                    << " and one element written";
        ASSERT_EQ(test::StatementMessage(u"ERASE B" + key.substr(1, key.size() - 3)), u"")
            << what;
        EXPECT_LT(ResidentKb() - before, 64 * 1024) << what;
    }
    OptionBase = 0;
    ResetVariables(false);
}
