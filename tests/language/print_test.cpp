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

// A column far right is padded in full up to the longest string a program may build
// (and wrapped at the console's width, as a terminal wraps); past that it is the size
// error, and nothing of the statement is printed.
TEST_F(PrintTest, FarColumnsPadInFullOrRefuse) {
    Print(u"TAB(200001) \"Z\"");
    Print(u"@(1600000) \"W\"");
    Print(u"TAB(1000001) \"X\"");
    EXPECT_EQ(ErrorPending, 0);
    // Each statement's text again, from its pieces.
    const int64_t width = kConsoleLineWidth;
    std::vector<Text> texts;
    const int64_t sizes[] = {200001, 200001, 1000001};
    int line = 0;
    for (int64_t size : sizes) {
        Text text;
        for (int64_t pieces = (size + width - 1) / width; pieces > 0; --pieces) {
            ASSERT_LE(int64_t(ConsoleLineText(line).size()), width);
            text += ConsoleLineText(line++);
        }
        texts.push_back(text);
    }
    ASSERT_EQ(ConsoleLineCount(), line);
    const Text z = texts[0], w = texts[1], x = texts[2];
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
    EXPECT_EQ(ConsoleLineCount(), line);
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

// A program that prints without line ends, or prints huge lines, keeps at most one line
// of the console's width open, and the console's lines are at most that wide: a long
// line goes out in pieces, as a terminal wraps it, and nothing printed is lost.
TEST_F(PrintTest, TheOpenLineAndTheConsoleLinesHaveABound) {
    const size_t width = size_t(kConsoleLineWidth);
    for (int i = 0; i < 100000; ++i) {
        Print(u"\"3 \";");
        ASSERT_LE(PendingConsoleOutput.size(), width);
    }
    size_t total = PendingConsoleOutput.size();
    for (const Text& line : ConsoleLines()) {
        EXPECT_EQ(line.size(), width);
        total += line.size();
    }
    EXPECT_EQ(total, 200000u);
    // POS counts in the row the open line has reached; the line end ends that row.
    const Text open = PendingConsoleOutput;
    Print(u"\"end\"");
    EXPECT_EQ(ConsoleLineText(ConsoleLineCount() - 1), open + u"end");
    EXPECT_TRUE(PendingConsoleOutput.empty());

    // A whole line wider than the console: its pieces in order.
    ResetConsoleState();
    Print(u"STRING$(2500, \"x\") + \"!\"");
    EXPECT_EQ(Lines(), (LineList{std::string(1024, 'x'), std::string(1024, 'x'),
                                 std::string(452, 'x') + "!"}));

    // PRINT @ on a row: the text wraps onto the row below and writes over its start.
    ResetConsoleState();
    Print(u"\"row0\"");
    Print(u"\"row1\"");
    Print(u"\"row2-and-more\"");
    Print(u"@(0, 12) STRING$(1030, \"a\")");
    EXPECT_EQ(Lines(), (LineList{"row0", std::string(1024, 'a'), "aaaaaand-more"}));
    EXPECT_EQ(ConsoleCursorLine, -1);

    // A program printing 20 million characters without a line end leaves the console as
    // big as 2000 lines of the width, and the open line no wider.
    ResetConsoleState();
    for (int i = 0; i < 20000; ++i)
        Print(u"STRING$(1000, \"y\");");
    EXPECT_EQ(ConsoleLineCount(), kConsoleMaxLines);
    for (const Text& line : ConsoleLines())
        ASSERT_EQ(line.size(), width);
    EXPECT_EQ(PendingConsoleOutput.size(), 20000000u % width);

    // Lines written whole (listings, messages) and a line rewritten in place keep the
    // bound too.
    ResetConsoleState();
    ConsoleWriteLine(Text(2100, u'w'));
    ASSERT_EQ(ConsoleLineCount(), 3);
    EXPECT_EQ(ConsoleLineText(2), Text(52, u'w'));
    ReplaceConsoleLine(2, Text(5000, u'v'));
    EXPECT_EQ(ConsoleLineText(2), Text(width, u'v'));
}

// The open line is cut as the text is written: what follows a cut in the same PRINT (TAB,
// @, a zone, MM.HPOS, POS) sees the same column as in a PRINT of its own.
TEST_F(PrintTest, TheConsoleCutIsTheSameForOnePrintOrSeveral) {
    const struct {
        const char16_t* one;
        const char16_t* first;
        const char16_t* second;
    } cases[] = {
        {u"STRING$(1030, \"y\"); TAB(10); \"A\"", u"STRING$(1030, \"y\");", u"TAB(10); \"A\""},
        {u"STRING$(1030, \"y\"); @(16) \"B\"", u"STRING$(1030, \"y\");", u"@(16) \"B\""},
        {u"STRING$(1030, \"y\"), \"C\"", u"STRING$(1030, \"y\");", u", \"C\""},
        {u"STRING$(1030, \"y\"); MM.HPOS; POS", u"STRING$(1030, \"y\");", u"MM.HPOS; POS"},
        {u"STRING$(1030, \"y\"); @(0, 0) \"D\"", u"STRING$(1030, \"y\");", u"@(0, 0) \"D\""},
        {u"STRING$(1024, \"y\"); TAB(3); \"E\";", u"STRING$(1024, \"y\");", u"TAB(3); \"E\";"},
        {u"STRING$(2000, \"y\"); TAB(980); \"F\"", u"STRING$(2000, \"y\");",
         u"TAB(980); \"F\""},
        {u"\"ab\"; STRING$(1022, \"y\"); \"G\"; TAB(4); \"H\"",
         u"\"ab\"; STRING$(1022, \"y\"); \"G\";", u"TAB(4); \"H\""},
    };
    for (const auto& c : cases) {
        ResetConsoleState();
        Print(c.one);
        ASSERT_EQ(ErrorPending, 0) << TextToUtf8(c.one);
        const LineList oneLines = Lines();
        const Text oneOpen = PendingConsoleOutput;
        ResetConsoleState();
        Print(c.first);
        Print(c.second);
        ASSERT_EQ(ErrorPending, 0) << TextToUtf8(c.one);
        EXPECT_EQ(oneLines, Lines()) << TextToUtf8(c.one);
        EXPECT_EQ(oneOpen, PendingConsoleOutput) << TextToUtf8(c.one);
    }
    // What the issue saw: the row after the cut is padded to column 10.
    ResetConsoleState();
    Print(u"STRING$(1030, \"y\"); TAB(10); \"A\"");
    EXPECT_EQ(Lines(), (LineList{std::string(1024, 'y'), "yyyyyy   A"}));
    ResetConsoleState();
    Print(u"STRING$(1030, \"y\"); MM.HPOS; POS");
    EXPECT_EQ(Lines(), (LineList{std::string(1024, 'y'), "yyyyyy 48 10"}));
    // An error after the cut: the wrapped row stays, as on a terminal, and so does the
    // rest of the open line.
    ResetConsoleState();
    Print(u"\"kept\";");
    Print(u"STRING$(1030, \"y\"); \"A\" + 1");
    EXPECT_EQ(TextToUtf8(ErrorMessage), "Expected a string");
    EXPECT_EQ(Lines(), (LineList{"kept" + std::string(1020, 'y')}));
    EXPECT_EQ(PendingConsoleOutput, Text(10, u'y'));
}
