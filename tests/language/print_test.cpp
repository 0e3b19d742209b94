#include "core/parse_state.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "language/print.h"
#include "shell/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tav;

namespace {

struct PrintTest : ::testing::Test {
    void SetUp() override {
        ResetConsoleState();
        ResetVariables(false);
        NameKindCache.Clear();
        ClearError();
        ErrorMessage.clear();
    }
    void Print(std::u16string_view rest) {
        ClearError();
        CmdPrint(rest);
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const Text& t : ConsoleLines())
            out.push_back(TextToUtf8(t));
        return out;
    }
};

using LineList = std::vector<std::string>;

} // namespace

TEST_F(PrintTest, ZonesSeparatorsAndPendingLines) {
    Print(u"\"A\", \"B\"");
    Print(u"\"ABCDEFGH\", \"X\"");
    Print(u"1; 2; -3");
    Print(u"\"A\";");
    EXPECT_EQ(TextToUtf8(PendingConsoleOutput), "A");
    Print(u"\"B\"");
    Print(u"\"C\",");
    Print(u"\"D\"");
    Print(u"");
    Print(u"\"A\" \"B\"");
    EXPECT_EQ(Lines(), (LineList{"A       B", "ABCDEFGH        X", " 1 2-3", "AB", "C       D", "", "AB"}));
    EXPECT_TRUE(PendingConsoleOutput.empty());
}

TEST_F(PrintTest, TabColumns) {
    Print(u"TAB(5); \"X\"");
    Print(u"\"ABCDEF\"; TAB(3); \"X\"");
    Print(u"tab (2) \"Y\"");
    EXPECT_EQ(Lines(), (LineList{"    X", "ABCDEFX", " Y"}));
    Print(u"TAB(3");
    EXPECT_EQ(TextToUtf8(ErrorMessage), "Expected )");
}

// A column far right is padded in full up to the longest string a program may build;
// past that it is the size error, and nothing of the statement is printed.
TEST_F(PrintTest, FarColumnsPadInFullOrRefuse) {
    Print(u"TAB(200001) \"Z\"");
    Print(u"@(1600000) \"W\"");
    Print(u"TAB(1000001) \"X\"");
    EXPECT_EQ(ErrorPending, 0);
    ASSERT_EQ(ConsoleLineCount(), 3);
    const Text z = ConsoleLineText(0), w = ConsoleLineText(1), x = ConsoleLineText(2);
    EXPECT_EQ(z.size(), 200001u);
    EXPECT_EQ(z.find_first_not_of(u' '), 200000u);
    EXPECT_EQ(w.size(), 200001u);
    EXPECT_EQ(w.back(), u'W');
    EXPECT_EQ(x.size(), 1000001u);
    struct Case {
        const char16_t* rest;
        const char* message;
    } cases[] = {
        {u"\"kept\"; TAB(1000002) \"Z\"", "TAB: the size must not exceed 1000000 characters"},
        {u"\"kept\"; TAB(1E12)", "TAB: the size must not exceed 1000000 characters"},
        {u"\"kept\"; @(8000008) \"W\"", "PRINT @: the size must not exceed 1000000 characters"},
        {u"\"kept\"; @(1E15, 0) \"W\"", "PRINT @: the size must not exceed 1000000 characters"},
    };
    for (const Case& c : cases) {
        Print(c.rest);
        EXPECT_EQ(TextToUtf8(ErrorMessage), c.message) << TextToUtf8(c.rest);
        EXPECT_TRUE(PendingConsoleOutput.empty());
    }
    EXPECT_EQ(ConsoleLineCount(), 3);
}

TEST_F(PrintTest, AnErrorPrintsNothing) {
    Print(u"\"kept\";");
    Print(u"\"lost\"; \"A\" + 1");
    EXPECT_EQ(TextToUtf8(ErrorMessage), "Expected a string");
    EXPECT_EQ(TextToUtf8(PendingConsoleOutput), "kept");
    EXPECT_TRUE(Lines().empty());
    Print(u"@ 1");
    EXPECT_EQ(TextToUtf8(ErrorMessage), "Expected ( after @");
}

TEST_F(PrintTest, AtPlacesTextOnConsoleRows) {
    Print(u"\"line0\"");
    Print(u"\"line1\"");
    Print(u"\"ABC\"; @(-8, 0) \"Z\"");
    Print(u"@(16, 48) \"Hi\"");
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], "ABC");           // the open line ends before @ moves to a row
    EXPECT_EQ(lines[0].substr(0, 1), "Z"); // x -8 counts as column 0
    EXPECT_EQ(lines[4].substr(0, 4), "  Hi");
    Print(u"\"Q\"; @(8) \"R\"");
    EXPECT_EQ(TextToUtf8(ConsoleLineText(ConsoleLineCount() - 1)).substr(0, 2), "QR");
}

TEST_F(PrintTest, FileNumbersNeedAnOpenFile) {
    Print(u"#1, \"A\"");
    EXPECT_EQ(TextToUtf8(ErrorMessage), "File number #1 is not open");
    Print(u"#11");
    EXPECT_EQ(TextToUtf8(ErrorMessage), "File number must be 1 to 10");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(PrintTest, ChannelZeroWritesAWholeLine) {
    Print(u"\"pending\";");
    PrintLineToChannel(0, u"direct");
    EXPECT_EQ(Lines(), (LineList{"direct"}));
    EXPECT_EQ(TextToUtf8(PendingConsoleOutput), "pending");
}
