// SPRITE LOAD's files: header forms, digits and transparent characters, comments, short
// and long rows, files that end early, and the messages.
#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "language/drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tav {
namespace {

namespace fs = std::filesystem;

std::vector<Text> ConsoleLines;

struct SpriteFiles : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) /
                 ("tav-sprite-files-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ResetDriveStateForTests();
        DriveARoot = Utf8ToText(folder.string() + "/");
        ConsoleLines.clear();
        Host.ConsoleWriteLine = [](const Text &line) { ConsoleLines.push_back(line); };
        PanelCount = 0;
        SetLcdPanel(u"ILI9341", u"LANDSCAPE");
        ResetGraphicsState();
        ClearError();
    }
    void TearDown() override {
        Host.ConsoleWriteLine = [](const Text &) {};
        ResetDriveStateForTests();
        ResetGraphicsState();
        ClearError();
        fs::remove_all(folder);
    }
    Text Load(const std::string &text, std::u16string_view args = u"\"s\"") {
        std::ofstream(folder / "s.spr", std::ios::binary) << text;
        ClearError();
        CmdSprite(u"LOAD " + Text(args));
        return ErrorPending ? ErrorMessage : Text();
    }
    // The sprite's pixels as palette digits, "." for the transparent colour (set to 0x123456).
    std::string Rows(int n) {
        std::string out;
        const SpriteRecord &s = SpriteTable[n];
        for (int64_t r = 0; r < s.height; ++r) {
            if (r)
                out += '/';
            for (int64_t c = 0; c < s.width; ++c) {
                const uint32_t p = s.pixels[size_t(r * s.width + c)];
                char digit = '?';
                for (int d = 0; d < 16; ++d)
                    if (uint32_t(PaletteColour(d)) == p)
                        digit = "0123456789ABCDEF"[d];
                out += p == 0x123456u ? '.' : digit;
            }
        }
        return out;
    }
};

TEST_F(SpriteFiles, RowsDigitsAndTransparentCharacters) {
    SpriteTransparentColour = 0x123456;
    struct Case {
        const char *file;
        int first;
        std::vector<std::string> sprites; // from sprite first on
        const char16_t *notice;           // console line, "" for none
    } cases[] = {
        // Square sprites; lower-case hex, "G", "." and blanks are transparent; a tab is one
        // blank; long rows are cut, short rows filled; comments anywhere are skipped.
        {"' a comment\n\n2, 2\r\n0f\r\nG.\n  ' between rows\n\tA\n1234\n8\n",
         1,
         {
             "0F/..",
             ".A/12",
         },
         u""},
        // Width, count, height: three 3 x 1 sprites; "$" and "%" numbers in the header.
        {"%11, 3, $1\nabc\n\n  9\n", 5, {"ABC", "...", "..9"}, u""},
        // Promises 4 sprites of 2 x 2 and holds 2 and one row of a third: 3 of 4.
        {"2,4,2\n11\n11\n22\n22\n33\n",
         59,
         {"11/11", "22/22", "33/00"},
         u"(SPRITE LOAD: s.spr has 3 of 4 sprites)"},
        // Sprite 59 with 6 sprites goes to 64 exactly.
        {"1,6\n1\n2\n3\n4\n5\n6\n", 59, {"1", "2", "3", "4", "5", "6"}, u""},
    };
    for (const Case &c : cases) {
        ConsoleLines.clear();
        EXPECT_EQ(Load(c.file, u"\"s\", " + Utf8ToText(std::to_string(c.first))), u"") << c.file;
        for (size_t k = 0; k < c.sprites.size(); ++k)
            EXPECT_EQ(Rows(c.first + int(k)), c.sprites[k]) << c.file << " sprite " << k;
        if (Text(c.notice).empty())
            EXPECT_TRUE(ConsoleLines.empty()) << c.file;
        else
            EXPECT_EQ(ConsoleLines, std::vector<Text>{c.notice}) << c.file;
    }
}

TEST_F(SpriteFiles, BadHeadersChangeNothing) {
    EXPECT_EQ(Load("2,1\n12\n12\n"), u"");
    const std::string before = Rows(1);
    struct Case {
        const char *file;
        const char16_t *args;
        const char16_t *message;
    } cases[] = {
        {"0, 1\n", u"\"s\"",
         u"SPRITE LOAD: the first line of s.spr must be width, count [, height]"},
        {"2\n12\n", u"\"s\"",
         u"SPRITE LOAD: the first line of s.spr must be width, count [, height]"},
        {"2, 1, 0\n", u"\"s\"",
         u"SPRITE LOAD: the first line of s.spr must be width, count [, height]"},
        {"9000, 1\n", u"\"s\"",
         u"SPRITE LOAD: the first line of s.spr must be width, count [, height]"},
        {"2, 6\n", u"\"s\", 60", u"SPRITE LOAD: 6 sprites from 60 goes past 64"},
        {"2, 1\n", u"\"s\", 0", u"SPRITE LOAD: the first sprite must be 1 to 64"},
        {"2, 1\n", u"\"other\"", u"File not found: other.spr"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Load(c.file, c.args), c.message) << c.file;
        EXPECT_EQ(Rows(1), before) << c.file;
    }
    // Only comments and blank lines: nothing changes and nothing is said.
    EXPECT_EQ(Load("' nothing here\n\n"), u"");
    EXPECT_EQ(Rows(1), before);
    EXPECT_TRUE(ConsoleLines.empty());
}

} // namespace
} // namespace tav
