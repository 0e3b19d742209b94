/*
 * Checks the reading, editing, formatting and saving of INI files. Text is parsed into ordered
 * groups of keys, which are looked up without regard to case and changed through the write and
 * remove functions. Formatting turns them back into bytes, and the file functions save and load
 * those bytes. Reads take a default that is returned when the group or key is missing, so a bad or
 * partial file still gives usable values.
 */
#include "core/ini_file.h"
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tav;

// Line feeds and CR LF are mixed on purpose. Blanks and tabs around names and values are dropped,
// while the space inside "Lucida Console" stays.
TEST(IniFile, ParsesGroupsAndKeysWithoutRegardToCase) {
    IniFile ini = ParseIniText(u"\n[Main]\r\nX = 5\r\n  width=\t700  \r\n[options]\nFontName =  Lucida Console \t\n"
                               u"[MAIN]\nY = 7\nX = 99\n");
    EXPECT_EQ(ReadIniInteger(ini, u"main", u"x", -1), 5); // first value wins
    EXPECT_EQ(ReadIniInteger(ini, u"MAIN", u"WIDTH", -1), 700);
    EXPECT_EQ(ReadIniInteger(ini, u"Main", u"Y", -1), 7);  // repeated group merged
    EXPECT_EQ(ReadIniString(ini, u"Options", u"fontname", u""), Text(u"Lucida Console"));
    EXPECT_EQ(ReadIniString(ini, u"Options", u"Missing", u"dflt"), Text(u"dflt"));
    EXPECT_EQ(ReadIniInteger(ini, u"Nowhere", u"X", 42), 42);
    ASSERT_EQ(ini.Groups.size(), 2u);
    // X, width and Y: the second X was not stored at all, so it can't reappear when the file is
    // written.
    EXPECT_EQ(ini.Groups[0].Keys.size(), 3u);
}

TEST(IniFile, MalformedLinesAreDroppedNotFatal) {
    IniFile ini = ParseIniText(u"garbage line\n= no name\n[unclosed\nStray = 1\n[Good]\n"
                               u"; comment\nA = 1 = 2\n\x01\x02\n[]\nB=\n");
    // "[unclosed" opens no group, so Stray lands in the group with the empty name. "[]" later
    // leads back to that same group, which is why B is found there too.
    EXPECT_EQ(ReadIniString(ini, u"", u"Stray", u""), Text(u"1"));
    // The first equals sign splits the line; later ones belong to the value.
    EXPECT_EQ(ReadIniString(ini, u"Good", u"A", u""), Text(u"1 = 2"));
    // A key with an empty value is present, so the default "x" must not be used.
    EXPECT_EQ(ReadIniString(ini, u"", u"B", u"x"), Text(u""));
}

// Look-ups go through an index of names; it must follow keys and groups that were
// removed, appended by other code, or copied with their file.
TEST(IniFile, LookupsFollowEditsMadeAroundTheIndex) {
    IniFile ini = ParseIniText(u"[Main]\nA = 1\nB = 2\nC = 3\n");
    // This look-up comes before the edits, so that an index can already exist and go stale.
    ASSERT_NE(FindIniValue(ini, u"main", u"c"), nullptr);
    // Removing the first key moves B and C down one place. An index still holding the old
    // positions would miss C or return the wrong key.
    RemoveIniKey(ini, u"Main", u"a");
    EXPECT_EQ(FindIniValue(ini, u"Main", u"A"), nullptr);
    EXPECT_EQ(ReadIniInteger(ini, u"Main", u"C", -1), 3);
    // The key and the group below are pushed straight into the vectors, past the write functions,
    // and must still be found.
    FindIniGroup(ini, u"Main")->Keys.push_back({u"D", u"4"});
    ini.Groups.push_back({u"Extra", {{u"E", u"5"}}, {}});
    EXPECT_EQ(ReadIniInteger(ini, u"MAIN", u"d", -1), 4);
    EXPECT_EQ(ReadIniInteger(ini, u"extra", u"e", -1), 5);
    IniFile copy = ini;
    // The copy must not share look-up state with its source: b changes to 20 here and stays 2 in
    // the original. B is overwritten in place, so the copy keeps three keys: B, C and D.
    WriteIniString(copy, u"Main", u"b", u"20");
    EXPECT_EQ(ReadIniInteger(copy, u"Main", u"B", -1), 20);
    EXPECT_EQ(ReadIniInteger(ini, u"Main", u"B", -1), 2);
    EXPECT_EQ(copy.Groups[0].Keys.size(), 3u);
}

// A number must fill the whole text apart from blanks around it, so "12abc" is 0 and not 12. The
// integer reader also gives 0 for "1.5" and "1e3", which the real reader accepts. Integers out of
// range stop at the limit, and "nan" and "inf" read as 0, so no such value can come in from a
// file.
TEST(IniFile, NumberRules) {
    struct Case {
        const char16_t *text;
        int64_t integer;
        double real;
    };
    const Case cases[] = {
        {u"42", 42, 42},         {u" -7 ", -7, -7},      {u"+3", 3, 3},
        {u"abc", 0, 0},          {u"12abc", 0, 0},       {u"", 0, 0},
        {u"-", 0, 0},            {u"1.5", 0, 1.5},       {u"-0.0015", 0, -0.0015},
        {u"1e3", 0, 1000},       {u"nan", 0, 0},         {u"inf", 0, 0},
        {u"\u0661", 0, 0}, // a non-ASCII digit is no number
        {u"99999999999999999999", INT64_MAX, 1e20},
        {u"-9223372036854775808", INT64_MIN, -9223372036854775808.0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IniTextToInteger(c.text), c.integer) << TextToUtf8(c.text);
        EXPECT_DOUBLE_EQ(IniTextToDouble(c.text), c.real) << TextToUtf8(c.text);
    }
    // The comparison is exact, not approximate: the text must carry enough digits to give back the
    // same double.
    for (double d : {51.4779, -0.0015, 46.0, 0.1, 1e-300, 123456789.125})
        EXPECT_EQ(IniTextToDouble(IniDoubleToText(d)), d);
    EXPECT_EQ(IniDoubleToText(46), Text(u"46"));
}

TEST(IniFile, WrittenFormKeepsOrderAndCase) {
    IniFile ini;
    WriteIniInteger(ini, u"Main", u"X", -1);
    WriteIniString(ini, u"Main", u"Hardware", u"PicoMite");
    WriteIniDouble(ini, u"Options", u"GpsLat", 51.4779);
    WriteIniInteger(ini, u"MAIN", u"x", 12); // existing key: place and case kept
    // A line feed inside a value would start a new line and split the entry when read back, so it
    // is written as a space.
    WriteIniString(ini, u"Options", u"Multi", u"a\nb");
    // The UTF-8 mark is followed by a line end of its own, so the first group header starts on a
    // fresh line.
    EXPECT_EQ(FormatIniFile(ini), "\xEF\xBB\xBF\r\n[Main]\r\nX = 12\r\nHardware = PicoMite\r\n"
                                  "[Options]\r\nGpsLat = 51.4779\r\nMulti = a b\r\n");
    RemoveIniKey(ini, u"main", u"HARDWARE");
    EXPECT_EQ(FindIniValue(ini, u"Main", u"Hardware"), nullptr);
}

TEST(IniFile, FileRoundTripIsAtomic) {
    char tmpl[] = "/tmp/tav_ini_XXXXXX";
    // mkdtemp fills in the X characters in place, so it needs a writable array and not a string
    // literal.
    std::string dir = mkdtemp(tmpl);
    std::string path = dir + "/t.ini";
    IniFile ini;
    EXPECT_FALSE(ReadIniFile(path, ini));
    WriteIniString(ini, u"G", u"Name", u"caf\u00e9");
    ASSERT_TRUE(WriteIniFile(path, ini, 0600, true));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    IniFile back;
    ASSERT_TRUE(ReadIniFile(path, back));
    EXPECT_EQ(ReadIniString(back, u"g", u"name", u""), Text(u"caf\u00e9"));

    WriteIniString(ini, u"G", u"Name", u"changed");
    // Makes the last step of a save fail. The call must report it, and the file must still hold
    // the earlier value. The switch is global, so it is turned off again straight after.
    SetAtomicRenameFailsForTests(true);
    EXPECT_FALSE(WriteIniFile(path, ini));
    SetAtomicRenameFailsForTests(false);
    ASSERT_TRUE(ReadIniFile(path, back));
    EXPECT_EQ(ReadIniString(back, u"G", u"Name", u""), Text(u"caf\u00e9"));
    std::string cmd = "rm -rf '" + dir + "'";
    (void)std::system(cmd.c_str());
}
