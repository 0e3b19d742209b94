// The word lists of LIST COMMANDS, LIST FUNCTIONS and the What works text.
#include <gtest/gtest.h>

#include "core/word_list.h"

namespace tav {
namespace {

TEST(FormatWordList, SortsTrimsAndDropsEmptyWordsRemAndRepeats) {
    const struct {
        const char16_t *Words;
        const char16_t *Expected;
    } cases[] = {
        {u"", u""},
        {u"|  | REM |rem", u""},
        {u" PRINT |CLS| abs |Abs|CLS",
         u"    abs, Abs, CLS, PRINT\r\n"}, // case kept, sorted without it
        {u"B|a|C", u"    a, B, C\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatWordList(c.Words), c.Expected) << TextToUtf8(c.Words);
}

TEST(FormatWordList, LinesHoldAtMostSeventyCharactersAfterTheIndent) {
    // Nine words of eight letters: seven fill 7 * 8 + 6 * 2 = 68 characters, the eighth
    // would make 78.
    const Text eight = u"AAAAAAA";
    Text words;
    for (char16_t c = u'A'; c <= u'I'; ++c)
        words += Text(eight) + c + u'|';
    const Text list = FormatWordList(words);
    const Text first = list.substr(0, list.find(u"\r\n"));
    EXPECT_EQ(first.size(), 4u + 7 * 8 + 6 * 2);
    EXPECT_EQ(list.substr(first.size() + 2), u"    AAAAAAAH, AAAAAAAI\r\n");

    // A line of exactly 70 characters is not broken; one of 71 is.
    EXPECT_EQ(FormatWordList(Text(67, u'X') + u"|Y"), u"    " + Text(67, u'X') + u", Y\r\n");
    EXPECT_EQ(FormatWordList(Text(68, u'X') + u"|Y"), u"    " + Text(68, u'X') + u"\r\n    Y\r\n");
}

} // namespace
} // namespace tav
