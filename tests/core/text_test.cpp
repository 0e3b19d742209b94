#include "core/text.h"

#include <gtest/gtest.h>

using namespace tav;

TEST(Text, Utf8RoundTripAndInvalidBytes) {
    std::string s = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    Text t = Utf8ToText(s);
    EXPECT_EQ(t.size(), 5u); // A, e-acute, euro, and a surrogate pair
    EXPECT_EQ(TextToUtf8(t), s);
    EXPECT_TRUE(IsValidUtf8(s));
    EXPECT_FALSE(IsValidUtf8("\xE9t\xE9"));
    EXPECT_EQ(Utf8ToText("\xE9t"), Text(u"\uFFFDt"));
    EXPECT_EQ(Utf8ToText("\xC3"), Text(u"\uFFFD")); // cut short
    EXPECT_EQ(TextToUtf8(Text(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // Plain text before and after the others; a pair or a bad byte last.
    EXPECT_EQ(TextToUtf8(u"abc\u00e9d\xD83D"), "abc\xC3\xA9" "d\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToText("ab\xF0\x9F\x98\x80"), Text(u"ab\U0001F600"));
    EXPECT_EQ(Utf8ToText("ab\xFF"), Text(u"ab\uFFFD"));
    EXPECT_EQ(Utf8ToText(""), Text());
}

TEST(Text, CaseFoldingIsAsciiOnly) {
    EXPECT_EQ(UpperText(u"abc\u00e9"), Text(u"ABC\u00e9"));
    EXPECT_TRUE(EqualsNoCase(u"Print", u"PRINT"));
    EXPECT_FALSE(EqualsNoCase(u"PRINT", u"PRINTS"));
    EXPECT_EQ(TrimSpaces(std::u16string_view(u"  a b\t ")), std::u16string_view(u"a b\t"));
}
