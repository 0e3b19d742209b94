/*
 * Runs BASIC statements through the interpreter and checks the error message and the values they
 * leave. The interpreter keeps variables, flags, DATA items and labels in globals, so the fixture
 * clears them before each test, while inside a test later steps build on what earlier ones left.
 * The table tests execute a statement and then read an expression back, also after a failure. The
 * INPUT test needs a console window with its gadgets too, because the statement only starts a wait
 * and a later console event delivers the answer.
 */
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/block_linking.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "language/assignment.h"
#include "language/input_statement.h"
#include "language/read_restore.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/console.h"

#include <gtest/gtest.h>

#include <string>

using namespace tav;

namespace {

// RunState, Paused, KeyBuffer and the console are not reset by SetUp, so a test that changes them
// has to set them up and put them back itself.
struct StatementsTest : ::testing::Test {
    void SetUp() override {
        ResetVariables(false);
        NameKindCache.Clear();
        ClearError();
        FlagBits = 0;
        DataItems.clear();
        DataItemLines.clear();
        DataItemCount = 0;
        DataReadPointer = 0;
        LabelMap.Clear();
    }
    // "" when the statements (joined by ":") ran, else the first error message.
    std::string Exec(const char16_t* statements) {
        const Text all = statements;
        size_t start = 0;
        bool quoted = false;
        // The index goes one past the last character, so the end of the text closes the final
        // statement as a colon would: for INC x the loop reaches i = 5 and runs substr(0, 5).
        for (size_t i = 0; i <= all.size(); ++i) {
            if (i < all.size() && all[i] == u'"')
                quoted = !quoted;
            // A colon inside quotes belongs to the string, so only one outside them ends a
            // statement.
            if (i < all.size() && (quoted || all[i] != u':'))
                continue;
            ClearError();
            ExecuteStatement(all.substr(start, i - start));
            // The first error ends the run: later statements are not executed, and ErrorPending
            // stays set until the next Exec or Value clears it.
            if (ErrorPending)
                return TextToUtf8(ErrorMessage);
            start = i + 1;
        }
        return std::string();
    }
    // Clears the pending error first, so a step can read what a failed statement left behind. Text
    // comes back without quotes, so a result of 5 may be the number or a string.
    std::string Value(const char16_t* expression) {
        ClearError();
        SetStatementText(expression);
        // The qualified name is needed because inside this struct a plain Value means the method.
        tav::Value v;
        EvaluateExpression(v);
        if (ErrorPending)
            return "error: " + TextToUtf8(ErrorMessage);
        if (v.IsString())
            return TextToUtf8(v.text);
        std::string s = std::to_string(v.number);
        // std::to_string writes six decimals. Trimming stops at the point, which then goes too:
        // 13.000000 becomes "13." and then "13", and 10.000000 keeps the zero before its point.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        return s;
    }
    // DataItems and DataItemLines run in parallel, one line number for each item, and
    // DataItemCount must match their size. Calls append, so add items in rising line order.
    void AddData(std::initializer_list<const char16_t*> items, int line) {
        for (const char16_t* item : items) {
            DataItems.push_back(item);
            DataItemLines.push_back(line);
        }
        DataItemCount = int(DataItems.size());
    }
};

struct Step {
    const char16_t* statement;
    const char* error;    // "" when it runs
    const char16_t* what; // expression read afterwards
    const char* value;
};

// The expression is read even when the statement is expected to fail, which shows whether the
// failure changed anything. Steps share their variables, so moving or removing one can change the
// results of those after it.
void RunSteps(StatementsTest& t, std::initializer_list<Step> steps) {
    for (const Step& s : steps) {
        EXPECT_EQ(t.Exec(s.statement), s.error) << TextToUtf8(s.statement);
        EXPECT_EQ(t.Value(s.what), s.value) << TextToUtf8(s.statement);
    }
}

} // namespace

TEST_F(StatementsTest, MidByteAndBitAssignments) {
    // Without a length, MID$ overwrites as many characters as the new text has; with one, that
    // many are replaced, so length 1 with XY grows the string and length 0 inserts. Start 7 on a
    // string of six appends, but 9 is refused once it holds seven. Every refused step leaves its
    // variable as it was. BIT on f = 2.6 works on 3, and setting bit 2 gives 7; setting bit 63
    // makes i% negative.
    RunSteps(*this, {
        {u"a$ = \"abcdef\" : MID$(a$, 2) = \"XY\"", "", u"a$", "aXYdef"},
        {u"a$ = \"abcdef\" : MID$(a$, 2, 1) = \"XY\"", "", u"a$", "aXYcdef"},
        {u"a$ = \"abcdef\" : MID$(a$, 2, 0) = \"XY\"", "", u"a$", "aXYbcdef"},
        {u"a$ = \"abcdef\" : MID$(a$, 7) = \"Z\"", "", u"a$", "abcdefZ"},
        {u"MID$(a$, 9) = \"Z\"", "MID$: start 9 is outside the string", u"a$", "abcdefZ"},
        {u"MID$(a$, 0) = \"Z\"", "MID$: start 0 is outside the string", u"a$", "abcdefZ"},
        {u"MID$(a$, 1) = 5", "Expected a string", u"a$", "abcdefZ"},
        {u"MID$(n, 1) = \"x\"", "MID$( ) = needs a string variable", u"n", "0"},
        {u"MID$(a$ 1) = \"x\"", "Expected ,", u"a$", "abcdefZ"},
        {u"MID$(a$, 1 x) = \"x\"", "Expected )", u"a$", "abcdefZ"},
        {u"MID$(a$, 1) \"x\"", "Expected =", u"a$", "abcdefZ"},
        {u"MID$(a$, 1) = \"x\" y", "Syntax error near 'y'", u"a$", "abcdefZ"},
        {u"b$ = \"xyz\" : BYTE(b$, 1) = 65", "", u"b$", "Ayz"},
        {u"BYTE(b$, 2) = 66.5", "", u"b$", "ABz"},
        {u"BYTE(b$, 4) = 65", "BYTE: byte 4 is outside the string", u"b$", "ABz"},
        {u"BYTE(b$, 0) = 65", "BYTE: byte 0 is outside the string", u"b$", "ABz"},
        {u"BYTE(b$, 1) = 256", "BYTE: the value must be 0 to 255", u"b$", "ABz"},
        {u"BYTE(b$, 1) = -1", "BYTE: the value must be 0 to 255", u"b$", "ABz"},
        {u"BYTE b$, 1 = 1", "Expected (", u"b$", "ABz"},
        {u"i% = 4 : BIT(i%, 0) = 1", "", u"i%", "5"},
        {u"BIT(i%, 2) = 0", "", u"i%", "1"},
        {u"f = 2.6 : BIT(f, 2) = 1", "", u"f", "7"},
        {u"i% = 0 : BIT(i%, 63) = 1", "", u"i% < 0", "1"},
        {u"BIT(i%, 64) = 1", "BIT: the bit must be 0 to 63", u"i% < 0", "1"},
        {u"BIT(b$, 1) = 1", "BIT( ) = needs an integer variable", u"b$", "ABz"},
    });
}

TEST_F(StatementsTest, IncAndFlags) {
    // A variable not assigned before starts at 0, so INC x gives 1 and adding -2.5 gives -1.5. In
    // k% the sum 1.5 is stored as 2. FLAGS = 5 junk stores its value before the trailing text is
    // reported, so bit 2 reads 1 afterwards, whereas MID$ rejects trailing text without assigning.
    RunSteps(*this, {
        {u"INC x", "", u"x", "1"},
        {u"INC x, -2.5", "", u"x", "-1.5"},
        {u"k% = 1 : INC k%, 0.5", "", u"k%", "2"},
        {u"s$ = \"ab\" : INC s$, \"cd\"", "", u"s$", "abcd"},
        {u"INC s$", "INC on a string needs a value", u"s$", "abcd"},
        {u"FLAG(3) = 1", "", u"FLAG(3)", "1"},
        {u"FLAG(2) = 0", "", u"FLAG(3) + FLAG(2)", "1"},
        {u"FLAG(64) = 1", "FLAG number must be 0 to 63", u"FLAG(3)", "1"},
        {u"FLAG 3 = 1", "Use FLAG(n) = value", u"FLAG(3)", "1"},
        {u"FLAG(3) 1", "Use FLAG(n) = value or FLAGS = value", u"FLAG(3)", "1"},
        {u"FLAGS = 0", "", u"FLAG(3)", "0"},
        {u"FLAGS = 5 junk", "Syntax error near 'junk'", u"FLAG(2)", "1"},
        {u"x = FLAG(-1)", "FLAG number must be 0 to 63", u"FLAG(0)", "1"},
    });
    // 5 is bits 0 and 2, left by the FLAGS step; the refused FLAG(-1) read after it changed
    // nothing.
    EXPECT_EQ(FlagBits, 5);
}

TEST_F(StatementsTest, ReadTakesItemsAsExpressionsOrText) {
    AddData({u"1", u" \"two\"", u"3*4", u"5", u"hello world", u"x", u"\"5\"", u""}, 1);
    AddData({u"7"}, 3);
    LabelMap.Insert(u"LATER") = 2;
    LabelMap.Insert(u"END") = 9;
    // A numeric variable gets its item evaluated at the moment of the READ: 3*4 gives 12, and x
    // gives 7 because x was set just before. An item that fails is still used up, so the READ
    // after the quoted 5 meets the empty item, and the next one gets 7.
    RunSteps(*this, {
        {u"READ a, b$, c", "", u"a + c", "13"},
        {u"READ d$", "", u"d$", "5"}, // unquoted text into a string: the text itself
        {u"x = 7 : READ e$, f", "", u"e$ + STR$(f)", "hello world7"},
        {u"READ g", "READ: \"5\" is not a number", u"g", "0"},
        {u"READ h", "READ: \"\" is not a number", u"h", "0"},
        {u"READ h", "", u"h", "7"},
        {u"READ h", "No more DATA to READ", u"h", "7"},
        {u"RESTORE", "", u"h", "7"},
        {u"READ h", "", u"h", "1"},
        {u"RESTORE later", "", u"h", "1"},
        {u"READ h", "", u"h", "7"},
        {u"RESTORE end", "", u"h", "7"},
        {u"READ h", "No more DATA to READ", u"h", "7"},
        {u"RESTORE nowhere", "RESTORE: label or line NOWHERE not found", u"h", "7"},
    });
    // The index counts from 0, so 2 is the item 3*4. An index outside the list gives 0.
    EXPECT_EQ(DataItemInteger(2), 12);
    EXPECT_EQ(DataItemInteger(99), 0);
    EXPECT_EQ(DataItemInteger(-1), 0);
}

TEST_F(StatementsTest, ReadKeepsEarlierVariablesWhenALaterOneFails) {
    AddData({u"4", u"\"x\""}, 1);
    EXPECT_EQ(Exec(u"READ a, b"), "READ: \"x\" is not a number");
    EXPECT_EQ(Value(u"a"), "4");
    // The pointer has moved past the failing item as well as the one that was read.
    EXPECT_EQ(DataReadPointer, 2);
}

// INPUT does not block: Exec returns with RunState at kWaitingInput, and ConsoleInputEntered later
// takes the field's text, fills the variables and sets RunState back to kRunning.
TEST_F(StatementsTest, InputWaitsAndTheAnswerFillsTheVariables) {
    HeadlessResetUi();
    ResetConsoleState();
    ASSERT_GE(OpenWindow(WindowConsole, 0, 0, 560, 380, u"Tavrino - Console", WindowInvisible), 0);
    ASSERT_GE(CreateGadget(GadgetKind::Label, GadgetConsoleInputLabel, GadgetParent(WindowConsole),
                           6, 340, 60, 24, u"Input:"),
              0);
    ASSERT_GE(CreateGadget(GadgetKind::TextField, GadgetConsoleInput, GadgetParent(WindowConsole),
                           68, 340, 480, 32),
              0);
    struct InputCase {
        const char16_t* print;     // pending PRINT text before the INPUT
        const char16_t* statement;
        const char16_t* answer;
        const char* promptLine;    // the console line once answered
        const char16_t* what;
        const char* value;
    };
    // A semicolon after the prompt adds "? " and a comma adds nothing. With too few answers the
    // remaining variable becomes 0: b still held 4 from the case before, yet a * 10 + b is 30.
    // Surplus answers are dropped. A number is read as far as it goes, so 12abc gives 12 and abc
    // gives 0. LINE INPUT takes the whole line, commas and quotes included.
    const InputCase cases[] = {
        {u"", u"INPUT \"Name\"; n$", u"Bob", "Name? Bob", u"n$", "Bob"},
        {u"", u"INPUT \"Age\", a", u"42", "Age42", u"a", "42"},
        {u"x", u"INPUT a", u" 7", "x?  7", u"a", "7"},
        {u"", u"INPUT a, b", u"3, 4", "? 3, 4", u"a * 10 + b", "34"},
        {u"", u"INPUT a, b", u"3", "? 3", u"a * 10 + b", "30"},
        {u"", u"INPUT a, b", u"3,4,5", "? 3,4,5", u"a * 10 + b", "34"},
        {u"", u"INPUT a", u"abc", "? abc", u"a", "0"},
        {u"", u"INPUT a", u"12abc", "? 12abc", u"a", "12"},
        {u"", u"INPUT a%", u"2.5", "? 2.5", u"a%", "3"},
        {u"", u"LINE INPUT \"L\"; l$", u"a, \"b\"", "La, \"b\"", u"l$", "a, \"b\""},
        {u"", u"INPUT s$", u"\"q\"", "? \"q\"", u"s$", "\"q\""},
    };
    for (const InputCase& c : cases) {
        RunState = kRunning;
        // Stands in for an earlier PRINT that ended in a semicolon; the prompt must continue that
        // open line, as in "x? ".
        PendingConsoleOutput = c.print;
        EXPECT_EQ(Exec(c.statement), "") << TextToUtf8(c.statement);
        EXPECT_EQ(RunState, kWaitingInput);
        EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:");
        // A line written during the wait must not catch the answer. The answer joins the prompt's
        // own line, which is now the last but one, hence count - 2 below.
        ConsoleWriteLine(u"another line meanwhile");
        SetConsoleInputText(c.answer);
        ConsoleInputEntered();
        EXPECT_EQ(RunState, kRunning);
        EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:");
        const int count = ConsoleLineCount();
        EXPECT_EQ(TextToUtf8(ConsoleLineText(count - 2)), c.promptLine) << TextToUtf8(c.statement);
        EXPECT_EQ(TextToUtf8(ConsoleLineText(count - 1)), "another line meanwhile");
        EXPECT_EQ(Value(c.what), c.value) << TextToUtf8(c.statement);
    }
    RunState = kRunning;
    EXPECT_EQ(Exec(u"INPUT \"x\" a"), "Expected ; or , after the prompt");
    EXPECT_EQ(Exec(u"INPUT"), "INPUT needs a variable");
    EXPECT_EQ(Exec(u"INPUT #1, a$"), "File number #1 is not open");
    EXPECT_EQ(Exec(u"LINE INPUT #1, a$"), "File number #1 is not open");
    // None of the refused statements may leave the program waiting for an answer.
    EXPECT_EQ(RunState, kRunning);

    // Typed while the program runs and no INPUT waits: keys for INKEY$.
    KeyBuffer.clear();
    SetConsoleInputText(u"hi");
    ConsoleInputEntered();
    // The Enter key reaches the buffer as a carriage return after the typed text.
    EXPECT_EQ(KeyBuffer, u"hi\r");
    // Paused while INPUT waits: the text stays in the field.
    Exec(u"INPUT q");
    Paused = 1;
    SetConsoleInputText(u"5");
    ConsoleInputEntered();
    // Still waiting shows that the answer was not taken while paused.
    EXPECT_EQ(RunState, kWaitingInput);
    // SetUp does not touch these globals, so they are put back here for the tests that follow.
    Paused = 0;
    RunState = kStopped;
    ResetConsoleState();
    HeadlessResetUi();
}

// A long string holds bytes: UCASE and LCASE change a character only to another byte, so
// LGETBYTE stays within 0 to 255 and a round trip gives the text back.
TEST_F(StatementsTest, LongstringCaseKeepsBytes) {
    // Seven bytes go in: 255, 181, a, Z, 224, 192 and 223. They mix plain letters with characters
    // whose upper case does not fit in one byte.
    ASSERT_EQ(Exec(u"DIM s%(8) : LONGSTRING APPEND s%(), CHR$(255) + CHR$(181) + \"aZ\" + "
                   u"CHR$(224) + CHR$(192) + CHR$(223)"),
              "");
    const auto bytes = [&] {
        std::string out;
        for (int n = 0; n < 7; ++n) {
            // The index is written as a single digit, so this works for at most ten bytes.
            const std::u16string call = u"LGETBYTE(s%(), " + std::u16string(1, char16_t(u'0' + n)) + u")";
            out += Value(call.c_str()) + " ";
        }
        return out;
    };
    ASSERT_EQ(Exec(u"LONGSTRING UCASE s%()"), "");
    // 224 becomes 192, since both are bytes. 255 and 181 stay because their capitals are U+0178
    // and U+039C, beyond 255, and 223 has no capital within a byte.
    EXPECT_EQ(bytes(), "255 181 65 90 192 192 223 ");
    ASSERT_EQ(Exec(u"LONGSTRING LCASE s%()"), "");
    EXPECT_EQ(bytes(), "255 181 97 122 224 224 223 ");
    // Starts from the lower-case text of the step above, so the round trip must give exactly those
    // bytes again.
    ASSERT_EQ(Exec(u"LONGSTRING UCASE s%() : LONGSTRING LCASE s%()"), "");
    EXPECT_EQ(bytes(), "255 181 97 122 224 224 223 ");
}
