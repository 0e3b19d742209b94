// What a filled array costs the process: elements are stored by index, 8 bytes a number,
// so the biggest numeric array an RP2350 board allows stays well under a megabyte.
#include "core/board_commands.h"
#include "interpreter/arrays.h"
#include "interpreter/variables.h"
#include "support/statement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tav;

namespace {

// The resident set of this process in KB (VmRSS), or -1 when /proc can't tell.
int64_t ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

} // namespace

TEST(ArrayMemory, FortyThousandNumbersTakeUnderAMegabyte) {
    ResetVariables(false);
    const int wasRp2350 = IsRp2350Board;
    IsRp2350Board = 1; // 360 K of board RAM: room for 40,001 numbers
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
