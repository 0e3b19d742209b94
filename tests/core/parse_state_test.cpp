/*
 * Checks the layer that reads a BASIC statement piece by piece, along with its text helpers, the
 * name map and value comparison. SetStatementText loads a statement into global state and sets a
 * position that counts from 1; the accept, match, parse and expect calls then move that position
 * on. Errors are not thrown but kept in globals, where the first one stays until ClearError. Tests
 * that depend on this state therefore reset it first.
 */
#include "core/name_map.h"
#include "core/parse_state.h"
#include "core/value.h"

#include <gtest/gtest.h>

#include <string>

using namespace tav;

namespace {

// The parser keeps its state in globals, so each test starts by clearing what an earlier one left.
// The message needs its own clear because ClearError resets the flag and leaves the text.
struct ParseStateTest : ::testing::Test {
    void SetUp() override {
        ClearError();
        ErrorMessage.clear();
        CurrentLine = 0;
        InlineMode = 0;
    }
};

} // namespace

TEST_F(ParseStateTest, EmptyTextIsAtEnd) {
    SetStatementText(u"");
    EXPECT_EQ(ParsePosition, 1);
    EXPECT_EQ(AtEndOfStatement(), 1);
    EXPECT_EQ(PeekNextChar(), Text());
    // Positions outside the text, on either side, read as 0, so callers can look ahead without
    // checking the length.
    EXPECT_EQ(StatementCharAt(0), 0);
    EXPECT_EQ(StatementCharAt(1), 0);
}

TEST_F(ParseStateTest, AcceptTokenSkipsBlanksButNeedsExactText) {
    SetStatementText(u" <= 3");
    EXPECT_EQ(AcceptToken(u"<="), 1);
    // The text is blank, <, =, blank, 3. The token ends at position 3 and the blank after it isn't
    // consumed.
    EXPECT_EQ(ParsePosition, 4); // on the blank before 3
    SetStatementText(u"< = 3");
    // A blank inside the token breaks it, and the failed try leaves the position alone so that
    // another token can be tried.
    EXPECT_EQ(AcceptToken("<="), 0);
    EXPECT_EQ(ParsePosition, 1);
    // An empty token matches at once and moves nothing.
    EXPECT_EQ(AcceptToken(u""), 1);
    EXPECT_EQ(ParsePosition, 1);
    SetStatementText(u"\t,x");
    EXPECT_EQ(AcceptToken(","), 1);
    EXPECT_EQ(CurrentChar(), u'x');
}

// A letter, digit, underscore or dot after the keyword makes it part of a longer name, so TOTAL
// and TO.X don't match. A blank, a bracket or the end of the text does end it.
TEST_F(ParseStateTest, MatchKeywordNeedsWordBoundary) {
    struct Case {
        const char16_t* text;
        int match;
    } cases[] = {{u"to 10", 1}, {u"To(10)", 1}, {u"TOTAL", 0}, {u"TO.X", 0}, {u"TO", 1},
                 {u"  tO", 1},  {u"T", 0},      {u"TO_", 0},   {u"TO1", 0}};
    for (const Case& c : cases) {
        SetStatementText(c.text);
        EXPECT_EQ(MatchKeyword("TO"), c.match) << std::string(c.text, c.text + 3);
        if (!c.match) {
            // A failed match must leave the position at the start of the word, so that it can
            // still be read as an identifier.
            EXPECT_EQ(ParsePosition, 1 + int64_t(Text(c.text).find_first_not_of(u' ')));
        }
    }
    SetStatementText(u"to 10");
    MatchKeyword(u"TO");
    EXPECT_EQ(ParsePosition, 3);
}

// A name may hold dots, underscores and digits but can't start with a digit. One type suffix
// belongs to it; in "x%$" the $ is left as the next character.
TEST_F(ParseStateTest, ParseIdentifierTakesOneSuffixAndUpperCases) {
    SetStatementText(u" count% = 1");
    EXPECT_EQ(ParseIdentifier(), Text(u"COUNT%"));
    SetStatementText(u"a.b$(2)");
    EXPECT_EQ(ParseIdentifier(), Text(u"A.B$"));
    EXPECT_EQ(CurrentChar(), u'(');
    SetStatementText(u"1abc");
    // An empty result with the position unmoved is how the caller learns that no name stands here.
    EXPECT_EQ(ParseIdentifier(), Text());
    EXPECT_EQ(ParsePosition, 1);
    SetStatementText(u"x%$");
    EXPECT_EQ(ParseIdentifier(), Text(u"X%"));
    EXPECT_EQ(CurrentChar(), u'$');
    SetStatementText(u"_under_score9!");
    EXPECT_EQ(ParseIdentifier(), Text(u"_UNDER_SCORE9!"));
}

TEST_F(ParseStateTest, ExpectEndReportsTheRestOnce) {
    SetStatementText(u"A  , B");
    ParseIdentifier();
    ExpectEndOfStatement();
    EXPECT_EQ(ErrorPending, 1);
    // The message quotes the rest from its first non-blank character, which is why the two spaces
    // before the comma are missing.
    EXPECT_EQ(ErrorMessage, Text(u"Syntax error near ', B'"));
    ClearError();
    ErrorMessage = u"first";
    ErrorPending = 1;
    // With an error already pending, the unread text must not overwrite the message: the first
    // error is the cause and later ones are often its effects.
    ExpectEndOfStatement();
    EXPECT_EQ(ErrorMessage, Text(u"first"));
}

TEST_F(ParseStateTest, ExpectCommaRaisesCallersMessage) {
    SetStatementText(u" , 2");
    EXPECT_EQ(ExpectComma("Expected a comma"), 1);
    // The first call consumed the comma, so the second finds the 2, raises the given message and
    // returns 0.
    EXPECT_EQ(ExpectComma("Expected a comma"), 0);
    EXPECT_EQ(ErrorMessage, Text(u"Expected a comma"));
}

TEST_F(ParseStateTest, FirstErrorWinsWithItsLine) {
    CurrentLine = 7;
    RaiseError("one");
    CurrentLine = 8;
    RaiseError(u"two");
    EXPECT_EQ(ErrorMessage, Text(u"one"));
    // The line is stored together with the first message, so a later change of CurrentLine can't
    // shift the report.
    EXPECT_EQ(ErrorLineIndex, 7);
    ClearError();
    EXPECT_EQ(ErrorMessage, Text(u"one")); // the message outlives the flag
    InlineMode = 1;
    RefuseInSingleLineIf("DO");
    EXPECT_EQ(ErrorMessage, Text(u"DO cannot be used in a single-line IF"));
}

// Text, position and length must come back together; a length left over from "inner" would cut the
// outer statement short.
TEST_F(ParseStateTest, SaveAndRestore) {
    SetStatementText(u"outer text");
    ParsePosition = 4;
    SavedParseState saved;
    SaveParseState(saved);
    SetStatementText(u"inner");
    RestoreParseState(saved);
    EXPECT_EQ(StatementText, Text(u"outer text"));
    EXPECT_EQ(ParsePosition, 4);
    EXPECT_EQ(StatementLength, 10);
}

TEST_F(ParseStateTest, RestOfStatementTrimsSpacesOnly) {
    SetStatementText(u"X =  abc \t ");
    ParsePosition = 4;
    // Reading starts at the blank after the equals sign. The last space is trimmed, but the tab
    // stays and shields the space before it. The position doesn't move, so this is a look ahead
    // and not a read.
    EXPECT_EQ(RestOfStatement(), Text(u"abc \t"));
    EXPECT_EQ(ParsePosition, 4);
}

// The second argument is the position of the opening bracket, counted from 1, and close receives
// that of its partner. Commas in inner brackets or quotes don't count, so the longer text has 3
// arguments and closes at 16. Without a partner close is 0, though the arguments are still
// counted.
TEST(TextOperations, ArgumentCounting) {
    int64_t close = -1;
    EXPECT_EQ(CountArguments(u"f()", 2, close), 0);
    EXPECT_EQ(close, 3);
    Text t = u"f(a,(b,c),\"x,y\") + 1";
    EXPECT_EQ(CountArguments(t, 2, close), 3);
    EXPECT_EQ(close, 16);
    EXPECT_EQ(CountArguments(u"f(a, b", 2, close), 2);
    EXPECT_EQ(close, 0);
    // One comma separates two arguments even if both are empty, whereas nothing but blanks means
    // none.
    EXPECT_EQ(CountArguments(u"f(,)", 2, close), 2);
    EXPECT_EQ(CountArguments(u"f(  )", 2, close), 0);
}

TEST(TextOperations, SplitArgumentsKeepsQuotesAndBrackets) {
    std::vector<Text> list;
    SplitArguments(u"a, (b,c), \"d,e\"", list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Text(u"a"));
    EXPECT_EQ(list[1], Text(u"(b,c)"));
    EXPECT_EQ(list[2], Text(u"\"d,e\""));
    SplitArguments(u"", list);
    // Splitting an empty text gives one empty item, unlike CountArguments, which gives 0 for empty
    // brackets.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], Text());
    SplitArguments(u"a,,b", list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], Text());
    // The stray bracket takes the depth to -1, and commas split at depth 0, so the text stays in
    // one piece.
    SplitArguments(u"a),b,c", list); // depth below 0: no split points
    EXPECT_EQ(list.size(), 1u);
}

TEST(TextOperations, SmallHelpers) {
    // A line feed ends a line and doesn't start another, so a last line counts the same with or
    // without it.
    EXPECT_EQ(CountTextLines(u"a\nb\n"), 2);
    EXPECT_EQ(CountTextLines(u"a\nb"), 2);
    EXPECT_EQ(CountTextLines(u"\n"), 1);
    EXPECT_EQ(CountTextLines(u""), 0);
    // Just the low byte is shown: 300 - 256 = 44, which is 2C.
    EXPECT_EQ(FormatHexByte(300), Text(u"&H2C"));
    EXPECT_EQ(FormatHexByte(10), Text(u"&H0A"));
    EXPECT_EQ(SignExtend16(65535), -1);
    EXPECT_EQ(SignExtend16(32767), 32767);
    // BaseNameOf cuts at the first dot, bracket or brace, while StripIndexSuffix drops the index
    // and keeps the dotted member.
    EXPECT_EQ(BaseNameOf(u"S.X"), Text(u"S"));
    EXPECT_EQ(BaseNameOf(u"A(3)"), Text(u"A"));
    EXPECT_EQ(BaseNameOf(u"P{}"), Text(u"P"));
    EXPECT_EQ(StripIndexSuffix(u"A.B(1,2)"), Text(u"A.B"));
    EXPECT_EQ(IsWholeParenGroup(u"(a + (b))"), 1);
    // The text starts and ends with brackets, but the first one closes before the end, so they
    // aren't a pair. In the next case the quoted bracket must not be counted.
    EXPECT_EQ(IsWholeParenGroup(u"(a) + (b)"), 0);
    EXPECT_EQ(IsWholeParenGroup(u"(\")\" + a)"), 1);
    EXPECT_EQ(IsWholeParenGroup(u"(a"), 0);
    EXPECT_EQ(SkipWhiteSpaceAt(u" \t\r\nx", 1), 5);
    // With blanks to the end, the result is one past the last character.
    EXPECT_EQ(SkipWhiteSpaceAt(u"  ", 1), 3);
    EXPECT_EQ(IsIdentifierStart(u"_a"), 1);
    EXPECT_EQ(IsIdentifierStart(u"1a"), 0);
    EXPECT_EQ(StartsWithDigit(u"1a"), 1);
}

// Callers may hold pointers to stored values, so neither growth to 1000 entries nor the removal of
// every other one may move those that remain. Keys go in as "k" and are looked up as "K" to cover
// case as well.
TEST(NameMapTest, CaseInsensitiveLookupStableAddressesAndErase) {
    NameMap<int> map;
    std::vector<int*> addresses;
    for (int i = 0; i < 1000; ++i) {
        std::u16string key = u"k" + Utf8ToText(std::to_string(i));
        bool inserted = false;
        int& v = map.Insert(key, &inserted);
        EXPECT_TRUE(inserted);
        v = i;
        addresses.push_back(&v);
    }
    EXPECT_EQ(map.Size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        std::u16string key = u"K" + Utf8ToText(std::to_string(i));
        ASSERT_EQ(map.Find(key), addresses[size_t(i)]); // survived growth
    }
    for (int i = 0; i < 1000; i += 2)
        EXPECT_TRUE(map.Erase(u"k" + Utf8ToText(std::to_string(i))));
    EXPECT_FALSE(map.Erase(u"k0"));
    for (int i = 0; i < 1000; ++i) {
        int* found = map.Find(u"K" + Utf8ToText(std::to_string(i)));
        if (i % 2)
            ASSERT_EQ(found, addresses[size_t(i)]);
        else
            ASSERT_EQ(found, nullptr);
    }
    auto keys = map.Keys();
    EXPECT_EQ(keys.size(), 500u);
    EXPECT_EQ(keys[0][0], u'K'); // stored upper case
    // The copy must own its values: it is still read after the source has been cleared.
    NameMap<int> copy = map;
    EXPECT_EQ(*copy.Find(u"k1"), 1);
    map.Clear();
    EXPECT_EQ(map.Find(u"k1"), nullptr);
    EXPECT_EQ(*copy.Find(u"k999"), 999);
}

TEST(ValueTest, CompareValuesOrdersCodeUnits) {
    Value a, b;
    StringValue(a, u"B");
    StringValue(b, u"a");
    // Order follows the code units and not the alphabet: B is 0x42 and a is 0x61, so B comes
    // first. A text that is the start of a longer one is the smaller.
    EXPECT_EQ(CompareValues(a, b), -1);
    StringValue(a, u"ab");
    StringValue(b, u"abc");
    EXPECT_EQ(CompareValues(a, b), -1);
    EXPECT_EQ(CompareValues(b, a), 1);
    InitValue(a, 2);
    InitValue(b, 2);
    EXPECT_EQ(CompareValues(a, b), 0);
    // A pending error would keep its own message and hide the one expected below. A mixed
    // comparison returns 0 and raises the error, so 0 alone doesn't prove that two values are
    // equal.
    ClearError();
    StringValue(b, u"x");
    EXPECT_EQ(CompareValues(a, b), 0);
    EXPECT_EQ(ErrorMessage, Text(u"Cannot compare a string with a number"));
    ClearError();
}
