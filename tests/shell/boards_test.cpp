/*
 * Writes small command files and a hardware.lst to a temporary program folder, loads them and
 * checks the board names, the active command and function tables and the status text that result.
 * The results live in globals such as BoardNames, SelectedBoard and BoardCommands, which outlast a
 * test, so every test loads the board list again before it looks at them. Files have to be written
 * before LoadBoardList, and a later board choice replaces the tables of the earlier one.
 */
#include "shell/boards.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "core/ids.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

class BoardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("tav-boards-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of a run that stopped before TearDown would add files to this one. The folder
        // is named after the test, so tests of this fixture do not share it.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "commands");
        SetProgramFolderForTests(folder.string());
    }
    void TearDown() override {
        SetProgramFolderForTests("");
        std::filesystem::remove_all(folder);
    }
    // Binary mode keeps line ends and byte order marks exactly as given on every platform. The
    // temporary stream closes at the end of the statement, so the file is complete before anything
    // loads it, and writing the same name again replaces the contents.
    void Write(const std::string &name, const std::string &text) {
        std::ofstream(folder / "commands" / name, std::ios::binary) << text;
    }
    std::filesystem::path folder;
};

} // namespace

TEST_F(BoardsTest, HardwareListGrammarAndBuiltinBoards) {
    Write("common.txt", "CMD PRINT PRINT x\n");
    Write("picomite.txt", "CMD SETPIN SETPIN pin, mode\n");
    Write("beta.txt", "FUNC BETA$ BETA$(x)\n");
    Write("hardware.lst",
          "; comment\n"
          "= nameless\n"
          "no equals sign\n"
          "Gamma = - ; listed, no files\n"
          "Delta =\n"
          "webmiterp2040 = beta.txt ; own file kept\n"
          "../evil = picomite.txt\n"
          "Beta = beta.txt\n");
    LoadBoardList();
    // Listed boards come first in file order, then the built-in ones the list lacks. The listed
    // webmiterp2040 matches its built-in board without regard to case, so it keeps its spelling
    // and is not added twice. The lines without a name or equals sign and the ../evil line give no
    // board.
    std::vector<Text> expected = {u"Gamma", u"Delta", u"webmiterp2040", u"Beta",
                                  u"PicoMiteRP2040", u"PicoMiteRP2350", u"WebMiteRP2350"};
    EXPECT_EQ(BoardNames, expected);
    // Runs parallel to BoardNames: the 0s are Gamma, whose value is a dash, and Delta, whose value
    // is empty.
    EXPECT_EQ(BoardHasFiles, (std::vector<int>{0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(*BoardFilesMap.Find(u"WEBMITERP2040"), u"beta.txt");
    EXPECT_EQ(GetMenuItemText(PopupBoardList, MenuIdBoardFirst + 0), u"Gamma   (not implemented yet)");
    EXPECT_TRUE(IsMenuItemDisabled(PopupBoardList, MenuIdBoardFirst + 1));
    // The first usable board is selected.
    EXPECT_EQ(SelectedBoard, 2);
    // SelectBoardByIndex gives 0 when the board was chosen and 1 when it was refused, and a
    // refusal leaves the selection as it was.
    EXPECT_EQ(SelectBoardByIndex(0), 1); // no files: nothing done
    EXPECT_EQ(SelectBoardByIndex(99), 1);
    EXPECT_EQ(SelectedBoard, 2);
}

TEST_F(BoardsTest, CommandSetFlagsExtrasAndStatus) {
    Write("common.txt", "CMD\tPRINT   PRINT    [expr]\nFUNC\nCMD OPTION OPTION x\n; skipped\n");
    Write("picomite.txt", "CMD PRINT PRINT again\n");
    Write("hardware.lst", "WebMiteRP2350 = picomite.txt, missing.txt\n");
    LoadBoardList();
    EXPECT_EQ(BoardName, u"WebMiteRP2350");
    EXPECT_TRUE(IsWebMiteBoard && IsRp2350Board && !IsVideoBoard);
    // The missing second file does not lift the restriction; it shows only in the status text.
    EXPECT_EQ(BoardRestriction, 1);
    EXPECT_EQ(*BoardCommands.Find(u"PRINT"), u"PRINT again"); // a later line replaces
    // WEB, JSON$ and STEPPER stand in none of the files written here: they are extras added for
    // the kind of board.
    EXPECT_TRUE(BoardCommands.Contains(u"WEB"));
    EXPECT_TRUE(BoardFunctions.Contains(u"JSON$"));
    EXPECT_TRUE(BoardCommands.Contains(u"STEPPER"));
    EXPECT_NE(BoardCommands.Find(u"OPTION")->find(u"| WIFI |"), Text::npos);
    EXPECT_EQ(StatusText(),
              u"Hardware: WebMiteRP2350 - missing file(s) in the commands folder: missing.txt "
              u"(Tavrino's built-in list is used; copy the new commands files next to Tavrino)");
    EXPECT_EQ(DeviceNameForBoard(), u"WebMiteRP2350");
    SelectBoardByIndex(FindBoardByName(u"picomiterp2040"));
    EXPECT_EQ(DeviceNameForBoard(), u"PicoMite");
    // Without a main window there is no button and both sides are empty; with one, the button must
    // show the new board.
    EXPECT_EQ(GetGadgetText(GadgetBoardButton), GadgetExists(GadgetBoardButton) ? Text(u"PicoMiteRP2040  \u25BE") : Text());
}

TEST_F(BoardsTest, MissingFolderOrCommonFileAllowsEverything) {
    // Only the inner folder goes, so no hardware.lst is found either and the four built-in boards
    // remain.
    std::filesystem::remove_all(folder / "commands");
    LoadBoardList();
    EXPECT_EQ(BoardCount, 4);
    EXPECT_EQ(BoardRestriction, 0);
    EXPECT_EQ(StatusText(), u"No commands folder found: every command Tavrino knows is allowed");
    EXPECT_TRUE(BoardListNotice.empty());
}

TEST_F(BoardsTest, OldHardwareListGetsTheNotice) {
    Write("common.txt", "CMD PRINT PRINT\n");
    Write("hardware.lst", "PicoMiteRP2040 = picomite.txt\n");
    Write("picomite.txt", "");
    LoadBoardList();
    EXPECT_EQ(BoardCount, 4);
    EXPECT_NE(StatusText().find(u"hardware.lst is older than this Tavrino"), Text::npos);
}

TEST(BoardsData, ShippedCommandFilesLoad) {
    SetProgramFolderForTests(std::string(TAV_SOURCE_DIR) + "/data");
    LoadBoardList();
    // There is no fixture here to reset the folder, and a failing ASSERT below would leave the
    // test early, so it is reset before the checks.
    SetProgramFolderForTests("");
    EXPECT_EQ(BoardRestriction, 1);
    EXPECT_EQ(BoardName, u"PicoMiteRP2040");
    EXPECT_TRUE(BoardCommands.Contains(u"PRINT"));
    EXPECT_TRUE(BoardCommands.Contains(u"SETPIN"));
    EXPECT_FALSE(BoardCommands.Contains(u"SOLO"));
    // Compares the beginning only, because the counts after the bracket change with the shipped
    // files.
    EXPECT_EQ(StatusText().rfind(u"Hardware: PicoMiteRP2040 (", 0), 0u);
    int web = FindBoardByName(u"WebMiteRP2040");
    ASSERT_GE(web, 0);
    EXPECT_EQ(SelectBoardByIndex(web), 0);
    EXPECT_TRUE(BoardCommands.Contains(u"WEB"));
    EXPECT_GE(FindBoardByName(u"PicoMiteHDMI"), 0);
    // The family comes from the board's record: the HDMI boards list the RP2350 commands.
    for (const auto &[name, rp2350] : {std::pair{u"PicoMiteHDMI", true}, {u"PicoMiteHDMIUSB", true},
                                       {u"PicoMiteRP2040VGA", false}, {u"PicoMiteRP2350VGA", true},
                                       {u"PicoMiteRP2040", false}}) {
        // The order moves from RP2350 boards to RP2040 ones and back, so STEPPER must also
        // disappear again when the family changes.
        ASSERT_EQ(SelectBoardByIndex(FindBoardByName(name)), 0);
        EXPECT_EQ(IsRp2350Board != 0, rp2350) << TextToUtf8(name);
        EXPECT_EQ(BoardCommands.Contains(u"STEPPER"), rp2350) << TextToUtf8(name);
    }
}

// Plain ASCII files are read without decoding; any other encoding is decoded first. Both
// must give the same command set, whatever the line ends.
TEST_F(BoardsTest, CommandFilesReadAlikeInEveryEncodingAndLineEnd) {
    // Gives three commands and one function: the comment, the bare CMD, the unknown X and the
    // empty line add nothing. Runs of blanks and tabs become one space and the ends are trimmed,
    // so "PRINT \t [expr]  " is stored as "PRINT [expr]".
    const std::string lines[] = {"; comment", "CMD\tPRINT   PRINT \t [expr]  ", "  func  Val  VAL( x$ )",
                                 "CMD", "CMD SOLO", "X Y Z", "", "CMD SETPIN SETPIN pin,\tmode"};
    auto join = [&](const std::string &end) {
        std::string text;
        for (const std::string &line : lines)
            text += line + end;
        return text;
    };
    auto utf16 = [](const std::string &ascii) {
        std::string bytes = "\xFF\xFE";
        // The braces make a string of two chars, the letter and a zero byte, which is UTF-16
        // little endian for ASCII. A literal "\0" would end at its zero and add nothing.
        for (char c : ascii)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    // The last variant lacks the final line end, so SETPIN is found only if an unfinished last
    // line is read too.
    const std::string variants[] = {join("\n"), join("\r\n"), join("\r"), "\xEF\xBB\xBF" + join("\r\n"),
                                    utf16(join("\n")), join("\n").substr(0, join("\n").size() - 1)};
    Write("hardware.lst", "PicoMiteRP2040 = picomite.txt\n");
    Write("picomite.txt", "");
    for (const std::string &bytes : variants) {
        Write("common.txt", bytes);
        LoadBoardList();
        EXPECT_EQ(BoardCommands.Size(), 3u);
        EXPECT_EQ(BoardFunctions.Size(), 1u);
        // Stops the test here, since the lines below dereference what Find returns.
        ASSERT_TRUE(BoardCommands.Contains(u"SOLO") && BoardFunctions.Contains(u"VAL"));
        EXPECT_EQ(*BoardCommands.Find(u"PRINT"), u"PRINT [expr]");
        EXPECT_EQ(*BoardCommands.Find(u"SOLO"), u"");
        EXPECT_EQ(*BoardCommands.Find(u"SETPIN"), u"SETPIN pin, mode");
        EXPECT_EQ(*BoardFunctions.Find(u"val"), u"VAL( x$ )");
    }
}

// A board choice counts its words for the status text before the tables are filled (they
// are filled when first looked at): the counts must be the filled tables' sizes, extras
// and repeated names included, and a choice made while words wait replaces them.
TEST_F(BoardsTest, StatusCountsAreTheTablesFilledWhenTheNoticeIsRead) {
    const auto counts = [](const Text &status) {
        const size_t open = status.find(u'(');
        EXPECT_NE(open, Text::npos) << TextToUtf8(status);
        // Falls back to the whole text when there is no bracket, as substr would throw on npos.
        return TextToUtf8(status.substr(open == Text::npos ? 0 : open));
    };
    const auto sizes = [] {
        return "(" + std::to_string(BoardCommands.Size()) + " commands, " +
               std::to_string(BoardFunctions.Size()) + " functions)";
    };
    // Repeats are deliberate: the five CMD lines hold four different names, since print replaces
    // PRINT, and VAL comes again in rp.txt. web and json$ also meet the WebMite extras, so adding
    // up lines would count too many.
    Write("common.txt", "CMD PRINT PRINT\ncmd print PRINT twice\nFUNC val VAL(x$)\nCMD web WEB x\n"
                        "FUNC json$ JSON$(a)\nCMD Astro ASTRO x\nCMD OPTION OPTION\n");
    Write("rp.txt", "FUNC VAL VAL again\nCMD SOLO\n");
    Write("p.txt", "");
    Write("hardware.lst", "WebMiteRP2350 = rp.txt\nPicoMiteRP2350 = rp.txt\nWebMiteRP2040 = p.txt\n"
                          "PicoMiteRP2040 = p.txt\n");
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", WindowInvisible), 0);
    CreateMainStatusBar();
    LoadBoardList();
    for (const char16_t *board : {u"WebMiteRP2350", u"PicoMiteRP2350", u"WebMiteRP2040", u"PicoMiteRP2040"}) {
        ASSERT_EQ(SelectBoardByIndex(FindBoardByName(board)), 0);
        EXPECT_NE(PendingBoardWords, nullptr) << "filled before anything looked";
        // The status bar's field and StatusText() make one text, with the extras counted.
        const Text shown = GetStatusBarText(kMainStatusBar, kStatusFieldNotice);
        // Reading the notice needed the counts, so it filled the tables. This has to be checked
        // before sizes() looks at them.
        EXPECT_EQ(PendingBoardWords, nullptr);
        EXPECT_EQ(counts(shown), sizes()) << TextToUtf8(board);
        EXPECT_EQ(StatusText(), shown);
    }
    // RP2040 last: the RP2350 extras and the second file are gone.
    EXPECT_FALSE(BoardCommands.Contains(u"STEPPER"));
    EXPECT_FALSE(BoardCommands.Contains(u"SOLO"));
    EXPECT_EQ(*BoardCommands.Find(u"PRINT"), u"PRINT twice");

    // Two choices before anything reads the notice: it counts the second board's words,
    // and a newer notice replaces it unmade.
    ASSERT_EQ(SelectBoardByIndex(FindBoardByName(u"WebMiteRP2350")), 0);
    ASSERT_EQ(SelectBoardByIndex(FindBoardByName(u"PicoMiteRP2040")), 0);
    EXPECT_EQ(counts(StatusText()), sizes());
    EXPECT_FALSE(BoardCommands.Contains(u"SOLO"));
    ASSERT_EQ(SelectBoardByIndex(FindBoardByName(u"WebMiteRP2350")), 0);
    SetStatusText(u"later");
    // Setting a text does not need the counts, so the words go on waiting.
    EXPECT_NE(PendingBoardWords, nullptr);
    EXPECT_EQ(GetStatusBarText(kMainStatusBar, kStatusFieldNotice), u"later");

    // The shipped files, every board.
    SetProgramFolderForTests(std::string(TAV_SOURCE_DIR) + "/data");
    LoadBoardList();
    for (int i = 0; i < BoardCount; ++i)
        if (SelectBoardByIndex(i) == 0 && StatusText().find(u" commands, ") != Text::npos) {
            EXPECT_EQ(counts(StatusText()), sizes()) << TextToUtf8(BoardNames[size_t(i)]);
        }
    CloseWindow(WindowMain);
}
