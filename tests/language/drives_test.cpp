/*
 * Turns names written for drives A: and B: into PC paths and checks them against real files in a
 * temporary folder. Each test gets its own tree with a program folder, a home folder and a drive
 * A, and the environment points at that tree so that settings and documents land inside it. A
 * refused name gives an empty path and leaves an error pending. The drive roots, current folders
 * and settings are globals shared by the calls, so the fixture resets them before each test. Later
 * tests cover choosing the drive folders, the recent list, used space and file names.
 */
#include "language/drives.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "shell/boards.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

using namespace tav;
namespace fs = std::filesystem;

namespace {

class DrivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder, so tests run at the same time in separate
        // processes don't delete each other's files.
        base = fs::path(::testing::TempDir()) /
               ("tav-drives-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An interrupted run may have left its files behind, and these tests depend on which names
        // exist.
        fs::remove_all(base);
        fs::create_directories(base / "prog");
        fs::create_directories(base / "home");
        SetProgramFolderForTests((base / "prog").string());
        ::setenv("HOME", (base / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (base / "home/config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (base / "home/Documents").c_str(), 1);
        ResetSettings(Settings);
        ResetDriveStateForTests();
        ClearError();
        driveA = base / "A";
        fs::create_directories(driveA);
        // The root ends in a slash because relative names are joined to it as plain text, as InA
        // does.
        DriveARoot = T(driveA.string() + "/");
    }
    void TearDown() override {
        SetProgramFolderForTests("");
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ResetDriveStateForTests();
        ClearError();
        // The tree goes last, once the globals no longer point into it.
        fs::remove_all(base);
    }
    static Text T(const std::string &s) { return Utf8ToText(s); }
    void Touch(const fs::path &p, const std::string &bytes = "x") {
        fs::create_directories(p.parent_path());
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before the test goes on. Binary mode keeps the size exactly as given.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    Text InA(const std::string &rel) { return DriveARoot + T(rel); }
    fs::path base, driveA;
};

} // namespace

TEST_F(DrivesTest, NormaliseTakesDriveLettersCurrentFoldersAndDots) {
    // Current folders are kept with a slash at both ends, while a normalised path loses its last
    // slash unless it is the root. From /logs/, ../../x.txt would climb above the root and stops
    // there, giving /x.txt.
    DriveACurrentDir = u"/logs/";
    DriveBCurrentDir = u"/b/";
    struct Case {
        const char16_t *path, *expected;
    } cases[] = {
        {u"", u"/logs"},
        {u".", u"/logs"},
        {u"A:", u"/logs"},
        {u"/", u"/"},
        {u"x.txt", u"/logs/x.txt"},
        {u"../x.txt", u"/x.txt"},
        {u"../../x.txt", u"/x.txt"},
        {u"a:\\data\\x.txt", u"/data/x.txt"},
        {u"A:/data/x.txt", u"/data/x.txt"},
        {u"//a///b/", u"/a/b"},
        {u"/a/./b", u"/a/b"},
        {u"  /t  ", u"/t"},
        {u"b:y", u"/b/y"},
        {u"C:/x", u"/logs/C:/x"}, // only A: and B: are drives
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalisePicoPath(c.path), Text(c.expected)) << TextToUtf8(c.path);
    // The normalised path no longer shows its drive, so the drive is asked for separately: 0 is A:
    // and 1 is B:. Leading spaces are skipped.
    EXPECT_EQ(PathDrive(u" b:x"), 1);
    EXPECT_EQ(PathDrive(u"A:"), 0);
    // A name without a letter belongs to the current drive and starts from that drive's own
    // folder, here /b/.
    CurrentDrive = 1;
    EXPECT_EQ(PathDrive(u"x"), 1);
    EXPECT_EQ(NormalisePicoPath(u"x"), u"/b/x");
}

TEST_F(DrivesTest, PcPathsStayInsideTheDriveAndMatchNamesWithoutCase) {
    EXPECT_EQ(PicoPathToPcPath(u"a:\\data\\x.txt"), InA("data/x.txt"));
    EXPECT_EQ(PicoPathToPcPath(u"A:/data/x.txt"), InA("data/x.txt"));
    EXPECT_EQ(PicoPathToPcPath(u"/data/x.txt"), InA("data/x.txt"));
    EXPECT_EQ(PicoPathToPcPath(u"/"), DriveARoot);
    DriveACurrentDir = u"/logs/";
    EXPECT_EQ(PicoPathToPcPath(u"x.txt"), InA("logs/x.txt"));
    EXPECT_EQ(PicoPathToPcPath(u"../../x.txt"), InA("x.txt"));
    DriveACurrentDir = u"/";

    // A name missing as written takes the entry that differs only in case; a name that
    // exists as written is used as it is.
    Touch(driveA / "Data/Readme.TXT");
    Touch(driveA / "both.txt");
    // The two names differ only in case, so this part needs a file system that keeps them apart.
    Touch(driveA / "BOTH.TXT");
    EXPECT_EQ(PicoPathToPcPath(u"/data/readme.txt"), InA("Data/Readme.TXT"));
    // Case is matched part by part: the folder is found as Data, while the missing file keeps the
    // spelling it was given.
    EXPECT_EQ(PicoPathToPcPath(u"DATA/new.txt"), InA("Data/new.txt"));
    EXPECT_EQ(PicoPathToPcPath(u"both.txt"), InA("both.txt"));
    EXPECT_EQ(PicoPathToPcPath(u"BOTH.TXT"), InA("BOTH.TXT"));
    // Capitals sort before small letters, so BOTH.TXT is the one taken.
    EXPECT_EQ(PicoPathToPcPath(u"Both.Txt"), InA("BOTH.TXT")); // first in name order
    EXPECT_EQ(ErrorPending, 0);
}

TEST_F(DrivesTest, NamesThatWouldLeaveTheDriveAreRefused) {
    // This folder lies beside drive A, so a link or a climb of one level from the drive's root
    // would reach it.
    fs::path outside = base / "secret";
    Touch(outside / "key.txt");
    fs::create_directories(driveA / "sub");
    fs::create_symlink(outside, driveA / "out");
    // A relative link is resolved from the folder that holds it, so this one leads to the same
    // outside folder.
    fs::create_symlink("../secret", driveA / "rel");
    fs::create_symlink(outside / "new.txt", driveA / "dangling");
    fs::create_symlink(outside / "key.txt", driveA / "keylink");
    // The link points to itself and never reaches a file, so it has to be refused rather than
    // followed for ever.
    fs::create_symlink("loop", driveA / "loop");
    // The target begins inside the drive and leaves it two steps later, so looking at its first
    // part isn't enough.
    fs::create_symlink("sub/../../secret", driveA / "sneaky");
    fs::create_symlink("sub", driveA / "inlink");
    // An absolute target is accepted when it ends up inside the drive: where a link leads counts,
    // not how it is written.
    fs::create_symlink(driveA / "sub", driveA / "abslink");

    // Dots in the name itself are no reason to refuse: they stop at the drive's root, so
    // ../../../secret/key.txt becomes secret/key.txt under drive A. A null message checks the
    // refusal without its wording. The name with a zero character gives its length, 11, because
    // the text would otherwise end after "ok".
    struct Case {
        Text path;
        const char *allowed; // the path under the drive's root, or nullptr when refused
        const char16_t *message;
    } cases[] = {
        {u"out/key.txt", nullptr, u"Access denied: out/key.txt leads outside drive A:"},
        {u"out", nullptr, nullptr},
        {u"OUT/key.txt", nullptr, nullptr}, // found without case, still a link outside
        {u"rel/key.txt", nullptr, nullptr},
        {u"dangling", nullptr, nullptr}, // would create a file outside
        {u"keylink", nullptr, nullptr},
        {u"loop/x", nullptr, nullptr},
        {u"sneaky/key.txt", nullptr, nullptr},
        {Text(u"ok\0/../../x", 11), nullptr, u"Invalid file name"},
        {u"inlink/f.txt", "inlink/f.txt", nullptr},
        {u"abslink/f.txt", "abslink/f.txt", nullptr},
        {u"../../../secret/key.txt", "secret/key.txt", nullptr},
        {u"/etc/passwd", "etc/passwd", nullptr},
        {u"C:\\Windows\\x", "C:/Windows/x", nullptr},
    };
    for (const auto &c : cases) {
        ClearError();
        Text pc = PicoPathToPcPath(c.path);
        if (c.allowed) {
            EXPECT_EQ(pc, InA(c.allowed)) << TextToUtf8(c.path);
            EXPECT_EQ(ErrorPending, 0) << TextToUtf8(c.path);
        } else {
            // Both signs of a refusal are checked: the empty path, and the error that tells it
            // from an ordinary result.
            EXPECT_EQ(pc, u"") << TextToUtf8(c.path);
            EXPECT_EQ(ErrorPending, 1) << TextToUtf8(c.path);
            if (c.message) {
                EXPECT_EQ(ErrorMessage, Text(c.message));
            }
        }
    }
}

// A name is capped at the platform's path limit (counted in the PC path's bytes) before
// any work; below it, a path of thousands of parts maps in one pass.
TEST_F(DrivesTest, LongNamesAreRefusedAndManyPartsStillMap) {
    // 2000 folders of two characters and a five-character name make 4005. On Linux, where PATH_MAX
    // is 4096, that leaves about 90 bytes for the drive's root.
    Text deep;
    for (int i = 0; i < 2000; ++i)
        deep += u"x/";
    deep += u"f.txt";
    EXPECT_EQ(PicoPathToPcPath(deep), InA(TextToUtf8(deep)));
    EXPECT_EQ(ErrorPending, 0);

    // The accented letter is one code unit but two bytes in UTF-8. With a limit of 4096, 2049 of
    // them take 4098 bytes, so counting code units would let the name through.
    for (const Text &name : {Text(PATH_MAX, u'a'), Text(PATH_MAX / 2 + 1, u'\u00e9')}) {
        ClearError();
        EXPECT_EQ(PicoPathToPcPath(name), u"");
        EXPECT_EQ(ErrorMessage, u"File name too long");
    }
}

TEST_F(DrivesTest, DriveBNeedsAConfiguredAndInsertedCard) {
    // The settings are checked in order: without a chip select pin the card isn't configured, and
    // with a pin but no card it isn't found. The path is worked out after both checks pass.
    EXPECT_EQ(PicoPathToPcPath(u"B:/x.txt"), u"");
    EXPECT_EQ(ErrorMessage, u"SD card not configured");
    ClearError();
    Settings.Board.SdCardCsPin = 5;
    Settings.Board.SdCardPresent = false;
    EXPECT_EQ(PicoPathToPcPath(u"b:x.txt"), u"");
    EXPECT_EQ(ErrorMessage, u"SD card not found");
    ClearError();
    Settings.Board.SdCardPresent = true;
    // Without a chosen folder drive B: is the program's "Drive B" folder, made now.
    EXPECT_EQ(PicoPathToPcPath(u"b:x.txt"), T((base / "prog/Drive B/x.txt").string()));
    EXPECT_TRUE(fs::is_directory(base / "prog/Drive B"));
    EXPECT_EQ(ErrorPending, 0);
}

TEST_F(DrivesTest, DriveAIsNeverTheProgramsFolderAndFallsBackToDocuments) {
    const Text prog = T((base / "prog").string() + "/");
    struct Case {
        Text root;
        Text expected;
    } cases[] = {
        {u"", prog + u"Drive A/"},
        {prog, prog + u"Drive A/"},
        {T((base / "prog").string()), prog + u"Drive A/"},
        {u"relative/place", prog + u"Drive A/"},
        {T((base / "boards").string()), prog + u"Drive A/"}, // holds a commands folder
        {T((base / "made/new").string()), T((base / "made/new/").string())},
    };
    // Made before the loop, because the row for this folder is refused for what the folder
    // contains.
    fs::create_directories(base / "boards/commands");
    for (const auto &c : cases) {
        // The function takes no argument: it reads the root, corrects it in place and makes the
        // folder. The program's folder is recognised with or without its last slash, and a
        // relative path isn't accepted.
        DriveARoot = c.root;
        EnsureDriveAFolder();
        EXPECT_EQ(DriveARoot, c.expected) << TextToUtf8(c.root);
        EXPECT_TRUE(fs::is_directory(TextToUtf8(DriveARoot)));
    }
    // No "Drive A" can be made beside the program: the documents folder's is used.
    Touch(base / "blocked");
    // The program folder is now a plain file, so no sub-folder can be made under it, whatever
    // rights the test runs with.
    SetProgramFolderForTests((base / "blocked").string());
    DriveARoot.clear();
    EnsureDriveAFolder();
    EXPECT_EQ(DriveARoot, T((base / "home/Documents/Tavrino Drive A/").string()));
    EXPECT_TRUE(fs::is_directory(base / "home/Documents/Tavrino Drive A"));
    // A program in its build folder never keeps the drive there (a clean would lose it).
    fs::create_directories(base / "build/CMakeFiles");
    // The CMakeFiles folder made above is what marks this one as a build folder.
    SetProgramFolderForTests((base / "build").string());
    DriveARoot.clear();
    EnsureDriveAFolder();
    EXPECT_EQ(DriveARoot, T((base / "home/Documents/Tavrino Drive A/").string()));
    EXPECT_FALSE(fs::exists(base / "build/Drive A"));
}

TEST_F(DrivesTest, ChosenFoldersKeepTheSettingAndTheRecentList) {
    const Text prog = T((base / "prog").string() + "/");
    // Choosing another folder must take the current folder back to the root, since /sub/ need not
    // exist there.
    DriveACurrentDir = u"/sub/";
    UseDriveAFolder(prog); // the program's folder: its Drive A sub-folder, stored as ""
    EXPECT_EQ(DriveARoot, prog + u"Drive A/");
    EXPECT_EQ(Settings.Board.DriveAFolderSetting, u"");
    EXPECT_EQ(Settings.Board.RecentDriveAFolders[0], u"");
    EXPECT_EQ(DriveACurrentDir, u"/");
    EXPECT_EQ(StatusText(), u"Drive A: is " + prog + u"Drive A/");
    // Naming the default folder outright is stored as an empty setting too, just like naming the
    // program's folder.
    UseDriveAFolder(prog + u"Drive A");
    EXPECT_EQ(Settings.Board.DriveAFolderSetting, u"");

    std::vector<Text> folders;
    // One folder more than the list's eight places, so the last one can push an entry out.
    for (int i = 1; i <= 9; ++i) {
        fs::create_directories(base / ("f" + std::to_string(i)));
        folders.push_back(T((base / ("f" + std::to_string(i))).string() + "/"));
    }
    for (int i = 0; i < 8; ++i)
        UseDriveAFolder(folders[size_t(i)]);
    EXPECT_EQ(Settings.Board.DriveAFolderSetting, folders[7]);
    // Chosen again: to the front, no duplicate.
    UseDriveAFolder(folders[2]);
    auto &recent = Settings.Board.RecentDriveAFolders;
    // f1 to f8 were used in turn, so f8 led the list. Using f3 again gives f3, f8, f7, f6, f5, f4,
    // f2, f1.
    EXPECT_EQ(recent[0], folders[2]);
    EXPECT_EQ(recent[1], folders[7]);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), folders[2]), 1);
    EXPECT_EQ(recent[7], folders[0]);
    // A ninth new folder pushes the oldest out.
    UseDriveAFolder(folders[8]);
    EXPECT_EQ(recent[0], folders[8]);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), folders[0]), 0);

    // The recent items apply only folders that still exist.
    fs::remove_all(TextToUtf8(folders[8]));
    // Item 0 is f9, whose folder has just been deleted.
    UseRecentDriveAFolder(0);
    EXPECT_EQ(DriveARoot, folders[8]); // unchanged: the item did nothing
    // Item 1 is f3, which moved down one place when f9 was chosen.
    UseRecentDriveAFolder(1);
    EXPECT_EQ(DriveARoot, folders[2]);

    Settings.Board.SdCardCsPin = 5;
    UseDriveBFolder(folders[3]);
    EXPECT_EQ(DriveBRoot, folders[3]);
    EXPECT_EQ(Settings.Board.RecentDriveBFolders[0], folders[3]);
    EXPECT_EQ(StatusText(), u"Drive B: (the SD card) is " + folders[3]);
}

TEST_F(DrivesTest, CurrentFolderTextAndUsedBytes) {
    // The root keeps its slash in this text, while a deeper folder loses the last one.
    EXPECT_EQ(CurrentDirectoryText(), u"A:/");
    DriveACurrentDir = u"/dir/sub/";
    EXPECT_EQ(CurrentDirectoryText(), u"A:/dir/sub");
    CurrentDrive = 1;
    EXPECT_EQ(CurrentDirectoryText(), u"B:/");

    Touch(driveA / "a.txt", "12345");
    Touch(driveA / "1/2/3/4/deep.txt", "123");         // every level counts: a file
    Touch(driveA / "1/2/3/4/5/deeper.txt", "1234567"); // deep down still takes room
    Touch(base / "big.txt", std::string(1000, 'x'));
    fs::create_symlink(base / "big.txt", driveA / "link.txt"); // not followed
    // The files hold 5 + 3 + 7 = 15 bytes. Following the link would add 1000 more.
    EXPECT_EQ(DriveAUsedBytes(), 15);
}

TEST_F(DrivesTest, ExtensionsSizesAndFlashFiles) {
    struct Case {
        const char16_t *name, *expected;
    } cases[] = {
        {u"prog", u"prog.bas"},
        {u"prog.txt", u"prog.txt"},
        {u"dir.v2/prog", u"dir.v2/prog.bas"},
        {u"dir.v2\\prog", u"dir.v2\\prog.bas"},
        {u"prog.", u"prog..bas"},
    };
    // The extension is looked for after the last slash or backslash, so the dot in dir.v2 doesn't
    // count. A dot with nothing after it is no extension either, which gives prog..bas.
    for (const auto &c : cases)
        EXPECT_EQ(AddBasExtension(c.name), Text(c.expected)) << TextToUtf8(c.name);

    EXPECT_EQ(Utf8SizeWithCrlf(u""), 0);
    // Each line end counts as two bytes: four letters and two line ends make 4 + 2 * 2 = 8.
    EXPECT_EQ(Utf8SizeWithCrlf(u"ab\ncd\n"), 8);
    // Sizes are in UTF-8 bytes. The emoji is two code units in the text but takes four bytes.
    EXPECT_EQ(Utf8SizeWithCrlf(u"\u00e9\u20ac\U0001F600"), 2 + 3 + 4);

    // The slot file lies under the configuration folder set in SetUp, and the folder exists once
    // its name has been asked for.
    EXPECT_EQ(FlashSlotFileName(2), T((base / "home/config/Tavrino/Flash/slot2.bas").string()));
    EXPECT_TRUE(fs::is_directory(base / "home/config/Tavrino/Flash"));
    EXPECT_EQ(LibraryFilePath(), FlashFolder + u"library.bas");
    EXPECT_EQ(SavedVariablesPath(), FlashFolder + u"savedvars.txt");
}
