/*
 * Checks how settings travel between INI text and the settings record, and where the settings file
 * lives. Some tests take the disk route: WriteIni puts a file in place, LoadSettings fills the
 * global Settings, SaveSettings writes it back, and OnDisk or ReadIniBytes looks at the result.
 * Others stay in memory, with ParseIniText and ReadSettingsFrom one way, WriteSettingsTo and
 * FormatIniFile the other. The fixture redirects the environment to a temporary home before each
 * test, because the paths are worked out from HOME and XDG_CONFIG_HOME.
 */
#include "shell/settings.h"

#include "core/app_paths.h"
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tav;

namespace {

// Settings itself is not reset between tests, so a disk test calls LoadSettings before it looks at
// Settings.
class SettingsTest : public ::testing::Test {
  protected:
    std::string home;
    std::string savedHome, savedConfig;
    // These flags tell a variable that was unset from one that was set to an empty text; Restore
    // needs the difference to unset it again.
    bool hadHome = false, hadConfig = false;
    static void Restore(const char *name, bool had, const std::string &value) {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
    void SetUp() override {
        if (const char *h = getenv("HOME"))
            hadHome = true, savedHome = h;
        if (const char *c = getenv("XDG_CONFIG_HOME"))
            hadConfig = true, savedConfig = c;
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/tav_settings_XXXXXX";
        home = mkdtemp(tmpl);
        setenv("HOME", home.c_str(), 1);
        // The config folder is only named here, not made. A test gets it from WriteIni or from
        // LoadSettings, which lets the start without any folder be tested too.
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        // File state and hooks are globals of the process, so what an earlier test loaded or
        // hooked in would otherwise reach this one.
        SettingsFile = SettingsFileState{};
        SettingsHookTable = SettingsHooks{};
    }
    void TearDown() override {
        // The switch is global as well: left on, it would make the saves of later tests fail.
        SetAtomicRenameFailsForTests(false);
        SettingsHookTable = SettingsHooks{};
        Restore("HOME", hadHome, savedHome);
        Restore("XDG_CONFIG_HOME", hadConfig, savedConfig);
        std::string cmd = "rm -rf '" + home + "'";
        (void)std::system(cmd.c_str());
    }
    std::string IniPath() const { return home + "/config/Tavrino/Tavrino.ini"; }
    // Writes the bytes as given, with no BOM or line end added, so a test controls the exact file.
    // mkdir makes one level at a time, hence the parent first; its result is ignored because an
    // existing folder will do.
    void WriteIni(const std::string &utf8) const {
        std::string folder = home + "/config/Tavrino";
        mkdir((home + "/config").c_str(), 0700);
        mkdir(folder.c_str(), 0700);
        std::ofstream(IniPath(), std::ios::binary) << utf8;
    }
    // Gives an empty string when the file cannot be opened.
    std::string ReadIniBytes() const {
        std::ifstream in(IniPath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Reads one group/key text from the file on disk.
    Text OnDisk(const char16_t *group, const char16_t *key) const {
        IniFile f;
        ReadIniFile(IniPath(), f);
        const Text *v = FindIniValue(f, group, key);
        // The marker keeps an absent key apart from a key with an empty value.
        return v ? *v : Text(u"<missing>");
    }
    // Reads text as if it came from a settings file that exists, without touching the disk or the
    // global Settings.
    static SettingsRecord Read(const std::u16string &text) {
        SettingsRecord s;
        ReadSettingsFrom(ParseIniText(text), true, s);
        return s;
    }
};

} // namespace

// A group name matches in any case, as [options] does here, but is saved in its standard spelling.
// A font size out of range is replaced by 10, not cut to the nearest limit, and the next save
// writes that 10.
TEST_F(SettingsTest, AcceptanceLowerCaseGroupAndBadFontSize) {
    WriteIni("[options]\r\nFontSize = 100\r\n");
    LoadSettings();
    EXPECT_TRUE(SettingsFile.Found);
    EXPECT_EQ(Settings.Editor.CodeFontSize, 10);
    SaveSettings();
    EXPECT_EQ(OnDisk(u"Options", u"FontSize"), Text(u"10"));
    std::string bytes = ReadIniBytes();
    // Three BOM bytes, then an empty line: the first group starts at byte 5.
    EXPECT_EQ(bytes.substr(0, 5), "\xEF\xBB\xBF\r\n");
    EXPECT_EQ(bytes.find("[options]"), std::string::npos); // one group, written once
    // The first line feed followed by a bracket is the one right before [Main], at 4 = 5 - 1, so
    // no group comes earlier.
    EXPECT_EQ(bytes.find("\n["), bytes.find("[Main]") - 1);
}

TEST_F(SettingsTest, NoFileGivesStartValuesAndFolderModes) {
    LoadSettings();
    EXPECT_FALSE(SettingsFile.Found);
    const auto &s = Settings;
    EXPECT_EQ(s.Layout.MainWindowWidth, 1000);
    EXPECT_EQ(s.Layout.MainWindowHeight, 660);
    EXPECT_TRUE(s.Program.OpenUsedModulesOnLoad);
    // 58880 is 230 * 256: only the middle byte of the colour is set. The 200 * 65536 below sets
    // only the highest of the three.
    EXPECT_EQ(s.Console.ConsoleTextColour, 58880);
    EXPECT_EQ(s.Wifi.WifiNetworkCount, 3);
    EXPECT_EQ(s.Wifi.WifiNetworkNames[1], Text(u"Neighbours WiFi"));
    EXPECT_EQ(s.Editor.StyleTable[1].Fore, 200 * 65536);
    EXPECT_EQ(s.Editor.StyleTable[1].Bold, 1);
    EXPECT_EQ(s.Editor.StyleTable[1].Case, 1);
    EXPECT_EQ(s.Program.ToolWindowX[10], -1);
    EXPECT_EQ(s.Board.PinLedColourTable[29], -1);
    // The word struct is needed because a function named stat hides the type.
    struct stat st {};
    // LoadSettings has made the folder although there was no file to read.
    ASSERT_EQ(stat((home + "/config/Tavrino").c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions: owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    SaveSettings();
    ASSERT_EQ(stat(IniPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // What was written reads back to the same values.
    SettingsRecord before = Settings;
    // Overwrites Settings, which is why the copy is taken first.
    LoadSettings();
    EXPECT_TRUE(SettingsFile.Found);
    // An exact comparison of the number: the text in the file must carry enough digits to give the
    // same value back.
    EXPECT_EQ(Settings.Board.GpsLongitude, before.Board.GpsLongitude);
    EXPECT_EQ(Settings.Editor.StyleTable[14].Back, before.Editor.StyleTable[14].Back);
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[1], Text(u"dobray"));
    // True here because the save wrote the key. A file without the key gives false, unlike having
    // no file at all; ReadChecks has that case.
    EXPECT_TRUE(Settings.Program.OpenUsedModulesOnLoad);
    EXPECT_EQ(OnDisk(u"Options", u"BreakColumns"), Text(u"200,200,200,200,200"));
}

// Values here are chosen to differ from the start values or to strain the format. Some depend on
// others: a pin that breaks a rule of the reader would be dropped and not come back.
TEST_F(SettingsTest, FullRoundTripKeepsEveryValue) {
    SettingsRecord s;
    ResetSettings(s);
    s.Layout.MainWindowX = 12;
    s.Layout.StartMaximised = true;
    // Goes out from SavedCodeSplit but comes back in StartCodeSplit, so the check below names
    // another field.
    s.Layout.SavedCodeSplit = 333;
    s.Layout.CodeWindowDetached = true;
    s.Console.ConsoleBackColour = 0x123456;
    s.Editor.CodeFontName = u"DejaVu Sans Mono";
    s.Editor.BreakColumns = {100, 150, 250, 300, 200};
    // Watches are separated by tabs, so the comma in c(1, 2) and the blanks around b$ must
    // survive.
    s.Editor.WatchList = {u"a%", u" b$ ", u"c(1, 2)"};
    s.Editor.CommandHistory = {u"print 1", u"run"};
    // The font name contains a comma, which is also the separator of the fields. It has to be read
    // as everything after the fifth comma.
    s.Editor.StyleTable[3] = {1, 2, 1, 1, 2, u"Serif, Bold"};
    s.Editor.EditorZoom = -3;
    s.Program.ModulesTicked[2] = s.Program.ModulesTicked[12] = true;
    s.Program.RecentFileList = {u"/home/u/a.bas", u"/home/u/b b.bas"};
    s.Program.ToolWindowFontName[4] = u"Mono";
    s.Program.ToolWindowY[10] = 77;
    // The pins in the next line are kept only when this text is not empty.
    s.Board.AudioOptionText = u"GP2,GP3";
    s.Board.AudioPins = {2, 3};
    s.Board.GpsLatitude = -33.8688;
    s.Board.PinLedColourTable[5] = 0xFF0000;
    s.Board.SystemSpiClk = 10, s.Board.SystemSpiMosi = 11, s.Board.SystemSpiMiso = 12;
    // The card has no clock pin of its own here, so this pin is accepted only because the three
    // system SPI pins above are set.
    s.Board.SdCardCsPin = 13;
    // Slot 7 must come back as slot 7: the folders are places in a table, not a list that closes
    // its gaps.
    s.Board.RecentDriveAFolders[7] = u"/data/eight";
    s.Deploy.DeployPort = u"/dev/ttyACM0";
    s.Wifi.WifiNetworkCount = 1;
    s.Wifi.WifiNetworkNames[0] = u"Home \u00e9";
    s.Wifi.WifiNetworkSignals[0] = -55;
    IniFile written = WriteSettingsTo(s, IniFile{});
    SettingsRecord r;
    // substr(3) cuts off the BOM, because this path calls Utf8ToText and ParseIniText directly and
    // not the decoder for whole files.
    ReadSettingsFrom(ParseIniText(Utf8ToText(FormatIniFile(written).substr(3))), true, r);
    EXPECT_EQ(r.Layout.MainWindowX, 12);
    EXPECT_TRUE(r.Layout.StartMaximised);
    EXPECT_EQ(r.Layout.StartCodeSplit, 333);
    EXPECT_EQ(r.Console.ConsoleBackColour, 0x123456);
    EXPECT_EQ(r.Editor.CodeFontName, s.Editor.CodeFontName);
    EXPECT_EQ(r.Editor.BreakColumns, s.Editor.BreakColumns);
    EXPECT_EQ(r.Editor.WatchList, s.Editor.WatchList);
    EXPECT_EQ(r.Editor.CommandHistory, s.Editor.CommandHistory);
    EXPECT_EQ(r.Editor.StyleTable[3].FontName, Text(u"Serif, Bold"));
    EXPECT_EQ(r.Editor.StyleTable[3].Case, 2);
    EXPECT_EQ(r.Editor.EditorZoom, -3);
    EXPECT_EQ(r.Program.ModulesTicked, s.Program.ModulesTicked);
    EXPECT_EQ(r.Program.RecentFileList, s.Program.RecentFileList);
    EXPECT_EQ(r.Program.ToolWindowFontName[4], Text(u"Mono"));
    EXPECT_EQ(r.Program.ToolWindowY[10], 77);
    EXPECT_EQ(r.Board.AudioPins, s.Board.AudioPins);
    EXPECT_EQ(r.Board.GpsLatitude, -33.8688);
    EXPECT_EQ(r.Board.PinLedColourTable, s.Board.PinLedColourTable);
    EXPECT_EQ(r.Board.SdCardCsPin, 13);
    EXPECT_EQ(r.Board.RecentDriveAFolders[7], Text(u"/data/eight"));
    EXPECT_EQ(r.Deploy.DeployPort, s.Deploy.DeployPort);
    EXPECT_EQ(r.Wifi.WifiNetworkCount, 1);
    EXPECT_EQ(r.Wifi.WifiNetworkNames[0], s.Wifi.WifiNetworkNames[0]);
    EXPECT_EQ(r.Wifi.WifiNetworkSignals[0], -55);
    EXPECT_EQ(r.Wifi.WifiNetworkChannels[0], 6);
    // Written again, the file is the same (Detached is written but never read).
    EXPECT_FALSE(r.Layout.CodeWindowDetached);
    // Put back by hand so that the two texts can be equal.
    r.Layout.CodeWindowDetached = true;
    // Comparing the whole text also covers written fields that have no check of their own above.
    EXPECT_EQ(FormatIniFile(WriteSettingsTo(r, IniFile{})), FormatIniFile(written));
}

// Saving merges into what was loaded: keys and groups that Tavrino does not know are carried over,
// while a known key whose value went back to standard is removed.
TEST_F(SettingsTest, UnknownKeysAndGroupsSurviveLoadAndSave) {
    // No I2C hooks are set in this test, so [I2CDevices] has nobody to read or write it and must
    // pass through like an unknown group.
    WriteIni("\xEF\xBB\xBF\r\n[Main]\r\nX = 40\r\nFutureKey = keep me\r\n"
             "[I2CDevices]\r\nCount = 1\r\nDev0 = 3,32,1,0,255,0,0,0,0\r\n"
             "[PinColours]\r\nGP3 = 255\r\nGP4 = 65280\r\n"
             "[Plugins]\r\nA = 1\r\nb = two\r\n");
    LoadSettings();
    Settings.Board.PinLedColourTable[4] = -1; // set back to standard: key must go
    SaveSettings();
    EXPECT_EQ(OnDisk(u"Main", u"FutureKey"), Text(u"keep me"));
    EXPECT_EQ(OnDisk(u"I2CDevices", u"Dev0"), Text(u"3,32,1,0,255,0,0,0,0"));
    EXPECT_EQ(OnDisk(u"Plugins", u"b"), Text(u"two"));
    EXPECT_EQ(OnDisk(u"PinColours", u"GP3"), Text(u"255"));
    EXPECT_EQ(OnDisk(u"PinColours", u"GP4"), Text(u"<missing>"));
    std::string bytes = ReadIniBytes();
    // Groups in the written order, the unknown one last.
    EXPECT_LT(bytes.find("[Appearance]"), bytes.find("[I2CDevices]"));
    EXPECT_LT(bytes.find("[I2CDevices]"), bytes.find("[WiFiSim]"));
    EXPECT_LT(bytes.find("[PinColours]"), bytes.find("[Plugins]"));
    EXPECT_EQ(bytes.find("\r\n\r\n["), std::string::npos); // no blank line between groups
    // The first line feed stands at byte 4, behind the BOM and a carriage return, so i - 1 stays
    // inside the string.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_EQ(bytes[i - 1], '\r');
        }
    }
}

TEST_F(SettingsTest, I2cHooksReadAndWriteTheirGroup) {
    // Static, because the hook below captures nothing and could not reach ordinary locals.
    static bool loadedFound = false;
    static Text loadedCount;
    SettingsHookTable.LoadI2cDeviceSettings = [](const IniFile &f, bool found) {
        loadedFound = found;
        loadedCount = ReadIniString(f, u"I2CDevices", u"Count", u"none");
    };
    // Writes 0 where the file had 2, so the check at the end shows both that the hook ran during
    // the save and that its value won.
    SettingsHookTable.SaveI2cDeviceSettings = [](IniFile &f) {
        WriteIniInteger(f, u"I2CDevices", u"Count", 0);
    };
    WriteIni("[I2CDevices]\r\nCount = 2\r\n");
    LoadSettings();
    EXPECT_TRUE(loadedFound);
    EXPECT_EQ(loadedCount, Text(u"2"));
    SaveSettings();
    EXPECT_EQ(OnDisk(u"I2CDevices", u"Count"), Text(u"0"));
}

// A save that fails at its last step, the rename, must leave the old file byte for byte. The text
// has no BOM, so even a rewrite with the same values would show.
TEST_F(SettingsTest, FailedSaveKeepsThePreviousFile) {
    WriteIni("[Main]\r\nX = 40\r\n");
    LoadSettings();
    Settings.Layout.MainWindowX = 99;
    SetAtomicRenameFailsForTests(true);
    SaveSettings();
    SetAtomicRenameFailsForTests(false);
    EXPECT_EQ(ReadIniBytes(), "[Main]\r\nX = 40\r\n");
}

TEST_F(SettingsTest, ReadChecks) {
    // One INI text and a test of the record read from it. Lambdas without captures convert to the
    // plain function pointer.
    struct Case {
        const char *what;
        std::u16string text;
        bool (*check)(const SettingsRecord &);
    };
    const Case cases[] = {
        {"FontSize 100", u"[Options]\nFontSize = 100",
         [](const SettingsRecord &s) { return s.Editor.CodeFontSize == 10; }},
        {"FontSize 5 and console 73", u"[Options]\nFontSize = 5\nConsoleFontSize = 73",
         [](const SettingsRecord &s) {
             return s.Editor.CodeFontSize == 10 && s.Console.ConsoleFontSize == 10;
         }},
        {"empty font name", u"[Options]\nFontName =  \t",
         [](const SettingsRecord &s) { return s.Editor.CodeFontName == u"Consolas"; }},
        {"number that is no number", u"[Main]\nX = left\nWidth = wide",
         [](const SettingsRecord &s) {
             // Text that is no number does not bring back the start width of 1000: the width ends
             // at its minimum of 400.
             return s.Layout.MainWindowX == 0 && s.Layout.MainWindowWidth == 400;
         }},
        {"window minimums", u"[Main]\nWidth=10\nHeight=10\n[Console]\nWidth=1\nHeight=1\n"
                            u"[CodeWindow]\nWidth=1\nHeight=1",
         [](const SettingsRecord &s) {
             // Sizes that are too small are raised to the minimum, whereas a bad font size falls
             // back to its default.
             const auto &l = s.Layout;
             return l.MainWindowWidth == 400 && l.MainWindowHeight == 300 &&
                    l.ConsoleWindowWidth == 200 && l.ConsoleWindowHeight == 120 &&
                    l.CodeWindowWidth == 250 && l.CodeWindowHeight == 150;
         }},
        {"places and sizes at the int limits (fitted to the 1920 x 1080 monitor)",
         u"[Main]\nX=2147483647\nY=-2147483648\nWidth=2147483647\nHeight=2147483647\n"
         u"[Console]\nX=-2147483648\nWidth=2147483647\n[Modules]\nX3=2147483647\nY3=-1",
         [](const SettingsRecord &s) {
             const auto &l = s.Layout;
             // Places may lie up to one monitor beyond the edge: X from -1920 to 3840 (2 * 1920),
             // Y down to -1080. Sizes stop 64 below the monitor: 1920 - 64 = 1856 and 1080 - 64 =
             // 1016. A Y of -1 is within range and stays.
             return l.MainWindowX == 3840 && l.MainWindowY == -1080 &&
                    l.MainWindowWidth == 1856 && l.MainWindowHeight == 1016 &&
                    l.ConsoleWindowX == -1920 && l.ConsoleWindowWidth == 1856 &&
                    s.Program.ToolWindowX[3] == 3840 && s.Program.ToolWindowY[3] == -1;
         }},
        {"HoverDelay 50, Zoom 25", u"[Appearance]\nHoverDelay = 50\nZoom = 25",
         [](const SettingsRecord &s) { return s.Editor.HoverDelay == 600 && s.Editor.EditorZoom == 0; }},
        {"DeploySaveTo 5", u"[Options]\nDeploySaveTo = 5",
         [](const SettingsRecord &s) { return s.Deploy.DeploySaveTo == 0; }},
        {"file without OpenUsedModules", u"[Main]\nX=1",
         [](const SettingsRecord &s) { return !s.Program.OpenUsedModulesOnLoad; }},
        {"empty lists", u"[Options]\nWatches =\n[CodeWindow]\nCommandHistory =\nRecentFiles =",
         [](const SettingsRecord &s) {
             // An empty value gives a list without entries, not a list with one empty entry.
             return s.Editor.WatchList.empty() && s.Editor.CommandHistory.empty() &&
                    s.Program.RecentFileList.empty();
         }},
        {"12 recent files give 10", u"[CodeWindow]\nRecentFiles = 1|2||3|4|5|6|7|8|9|10|11|12",
         [](const SettingsRecord &s) {
             // The empty entry is skipped before counting, so index 2 holds 3 and index 9 holds
             // 10; 11 and 12 are cut off.
             return s.Program.RecentFileList.size() == 10 && s.Program.RecentFileList[2] == u"3" &&
                    s.Program.RecentFileList[9] == u"10";
         }},
        {"command history blank entries, at most 20",
         u"[CodeWindow]\nCommandHistory = a\t \tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to\tp\tq\tr\ts\tt\tu",
         [](const SettingsRecord &s) {
             // The text has 21 letters and one blank entry. The blank is dropped, a to t fill the
             // 20 places, and u is lost from the end.
             return s.Editor.CommandHistory.size() == 20 && s.Editor.CommandHistory[1] == u"b" &&
                    s.Editor.CommandHistory.back() == u"t";
         }},
        {"watches blank skipped, others as written", u"[Options]\nWatches = a\t  \t x y \tb",
         [](const SettingsRecord &s) {
             // Only entries that are wholly blank go; blanks around a kept watch are not trimmed.
             return s.Editor.WatchList == std::vector<Text>{u"a", u" x y ", u"b"};
         }},
        {"BreakColumns with three commas ignored", u"[Options]\nBreakColumns = 1,2,3,4",
         [](const SettingsRecord &s) { return s.Editor.BreakColumns == std::array<int, 5>{}; }},
        {"BreakColumns with four commas", u"[Options]\nBreakColumns = 100,150,250,300,200",
         [](const SettingsRecord &s) {
             return s.Editor.BreakColumns == std::array<int, 5>{100, 150, 250, 300, 200};
         }},
        {"ModulesTicked 101", u"[Options]\nModulesTicked = 101",
         [](const SettingsRecord &s) {
             // The first digit belongs to module 1, not 0: 101 ticks modules 1 and 3. Modules past
             // the end of the text stay unticked.
             const auto &t = s.Program.ModulesTicked;
             bool rest = false;
             for (int m = 4; m <= 12; ++m)
                 rest = rest || t[m];
             return t[1] && !t[2] && t[3] && !rest;
         }},
        {"WiFi Count 9", u"[WiFiSim]\nCount = 9\nName0 = X",
         [](const SettingsRecord &s) {
             // A count out of range discards the whole group, so Name0 = X is ignored and the
             // three standard networks come back.
             return s.Wifi.WifiNetworkCount == 3 && s.Wifi.WifiNetworkNames[0] == u"Tavrino";
         }},
        {"WiFi Count -1", u"[WiFiSim]\nCount = -1",
         [](const SettingsRecord &s) { return s.Wifi.WifiNetworkCount == 3; }},
        {"WiFi Count 0", u"[WiFiSim]\nCount = 0",
         [](const SettingsRecord &s) {
             // Zero is a valid count and means no networks; it must not be taken for a missing
             // one.
             return s.Wifi.WifiNetworkCount == 0 && s.Wifi.WifiNetworkNames[0].empty();
         }},
        {"WiFi network defaults", u"[WiFiSim]\nCount = 1\nName0 = Cafe",
         [](const SettingsRecord &s) {
             const auto &w = s.Wifi;
             return w.WifiNetworkNames[0] == u"Cafe" && w.WifiNetworkChannels[0] == 6 &&
                    w.WifiNetworkSecured[0] && w.WifiNetworkSignals[0] == -60;
         }},
        {"SdCs 5, no clock, no system SPI", u"[WiFiSim]\nSdCs = 5\nSdClk = -1",
         [](const SettingsRecord &s) { return s.Board.SdCardCsPin == -1; }},
        {"SdCs 5 with system SPI",
         u"[WiFiSim]\nSdCs = 5\nSdClk = -1\nSysSpiClk = 10\nSysSpiMosi = 11\nSysSpiMiso = 12",
         [](const SettingsRecord &s) { return s.Board.SdCardCsPin == 5 && s.Board.SystemSpiClk == 10; }},
        {"SdCs 30", u"[WiFiSim]\nSdCs = 30\nSdClk = 2\nSdMosi = 3\nSdMiso = 4",
         [](const SettingsRecord &s) {
             // One bad pin drops the card's whole set, including the clock pin 2, which is valid
             // by itself.
             return s.Board.SdCardCsPin == -1 && s.Board.SdCardClk == -1 && s.Board.SdCardMiso == -1;
         }},
        {"SD pins kept", u"[WiFiSim]\nSdCs = 5\nSdClk = 2\nSdMosi = 3\nSdMiso = 4",
         [](const SettingsRecord &s) {
             return s.Board.SdCardCsPin == 5 && s.Board.SdCardClk == 2 && s.Board.SdCardMiso == 4;
         }},
        {"system SPI with one bad pin",
         u"[WiFiSim]\nSysSpiClk = 10\nSysSpiMosi = 31\nSysSpiMiso = 12",
         [](const SettingsRecord &s) {
             return s.Board.SystemSpiClk == -1 && s.Board.SystemSpiMosi == -1 &&
                    s.Board.SystemSpiMiso == -1;
         }},
        {"I2C and GPS pins in pairs", u"[WiFiSim]\nSysI2cSda = 4\nSysI2cScl = -1\nGpsTx = 0\nGpsRx = 1",
         [](const SettingsRecord &s) {
             // A pair counts only when both pins are set, so SDA 4 goes with the missing SCL. Pin
             // 0 is a real pin: unset is -1, and a test for non-zero would lose it.
             return s.Board.SystemI2cSda == -1 && s.Board.GpsTxPin == 0 && s.Board.GpsRxPin == 1;
         }},
        {"audio pins need AudioOption", u"[WiFiSim]\nAudioPins = 2,3",
         [](const SettingsRecord &s) { return s.Board.AudioPins.empty(); }},
        {"at most 8 audio pins", u"[WiFiSim]\nAudioOption = PWM\nAudioPins = 1,2,3,4,5,6,7,8,9",
         [](const SettingsRecord &s) { return s.Board.AudioPins.size() == 8; }},
        {"Kind with five fields changes nothing", u"[Appearance]\nKind1 = 1,2,0,1,0",
         [](const SettingsRecord &s) {
             // Six fields are required. With five the line is ignored as a whole and the start
             // style stays, rather than being changed in part.
             return s.Editor.StyleTable[1].Fore == 200 * 65536 && s.Editor.StyleTable[1].Bold == 1;
         }},
        {"Kind with case 7", u"[Appearance]\nKind2 = 255, 0, 1, 0, 7,  Courier New ",
         [](const SettingsRecord &s) {
             // Here only the bad case value falls back to 0; the other fields are taken, and the
             // font name loses its outer blanks.
             const auto &k = s.Editor.StyleTable[2];
             return k.Fore == 255 && k.Back == 0 && k.Bold == 1 && k.Italic == 0 && k.Case == 0 &&
                    k.FontName == u"Courier New";
         }},
        {"Kind bold and italic any non-zero", u"[Appearance]\nKind0 = 1,2,5,-3,2,",
         [](const SettingsRecord &s) {
             // 5 and -3 both become 1. The last comma matters: it makes the empty font name the
             // sixth field.
             const auto &k = s.Editor.StyleTable[0];
             return k.Bold == 1 && k.Italic == 1 && k.Case == 2 && k.FontName.empty();
         }},
        {"DriveBFolder missing is dropped", u"[WiFiSim]\nDriveBFolder = /no/such/folder",
         [](const SettingsRecord &s) { return s.Board.DriveBFolderSetting.empty(); }},
        {"DriveAFolder missing is remembered", u"[Options]\nDriveAFolder = /no/such/folder",
         [](const SettingsRecord &s) {
             // A drive A folder that is gone leaves the active setting empty but is remembered
             // separately; the drive B case above just drops it.
             return s.Board.DriveAFolderSetting.empty() &&
                    s.Board.MissingDriveAFolder == u"/no/such/folder";
         }},
        {"DriveAFolder existing is kept", u"[Options]\nDriveAFolder = /tmp",
         [](const SettingsRecord &s) {
             return s.Board.DriveAFolderSetting == u"/tmp" && s.Board.MissingDriveAFolder.empty();
         }},
    };
    // EXPECT lets the remaining cases run after a failure, and c.what names the one that failed.
    for (const auto &c : cases)
        EXPECT_TRUE(c.check(Read(c.text))) << c.what;
}

// The environment changes between the calls, so each answer must follow the current values and not
// an earlier result. The folder functions return a path with a closing slash.
TEST_F(SettingsTest, AppPaths) {
    EXPECT_EQ(SettingsFolder(), home + "/config/Tavrino/");
    EXPECT_EQ(SettingsFilePath(), home + "/config/Tavrino/Tavrino.ini");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1); // ignored: not absolute
    EXPECT_EQ(SettingsFolder(), home + "/.config/Tavrino/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFolder(), home + "/.config/Tavrino/");
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(DocumentsFolder(), home + "/Documents/");
    mkdir((home + "/.config").c_str(), 0700);
    // Without XDG_CONFIG_HOME the file is looked for under HOME/.config. The comment line in it
    // has to be skipped and $HOME replaced by the real folder.
    std::ofstream(home + "/.config/user-dirs.dirs") << "# x\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    EXPECT_EQ(DocumentsFolder(), home + "/Docs/");
    // The variable wins over the file, which is still there.
    setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
    EXPECT_EQ(DocumentsFolder(), "/srv/docs/");
    unsetenv("XDG_DOCUMENTS_DIR");
    std::string exe = ExecutableFolder();
    // ASSERT, because back() on an empty string is undefined.
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
    // Ties the test to its program: the executable has to be called test_shell and lie in the
    // folder found.
    EXPECT_EQ(access((exe + "test_shell").c_str(), X_OK), 0);
}

// Feeds 200 pseudo-random files through read and write. The fixed seed makes the same files on
// each run, so a failing round can be repeated.
TEST_F(SettingsTest, GarbageFilesNeverCrash) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition. The byte comes from bits 16 to 23, as the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return static_cast<char>((seed >> 16) & 0xFF);
    };
    const std::string fragments[] = {"[Main]\n", "[WiFiSim]\n", "[Appearance]\n", "Count = ",
                                  "Kind3 = ,,,,,", "=", "\r", "\n", "SdCs = 99999999999999\n",
                                  "AudioPins = ,,,-5,x,\n", "BreakColumns = ,,,,\n"};
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int i = 0; i < 60; ++i) {
            char c = next();
            // About one byte in four is replaced by a fragment, so that the noise gets past the
            // group and key syntax. With 11 fragments, 8 picks the SdCs line and 12 picks
            // [WiFiSim], as 12 % 11 = 1.
            if ((c & 3) == 0)
                bytes += fragments[static_cast<unsigned char>(c) % std::size(fragments)];
            else
                bytes.push_back(c);
        }
        SettingsRecord s;
        ReadSettingsFrom(ParseIniText(DecodeTextFileBytes(bytes)), true, s);
        // The garbage also serves as the file to merge into, so its unknown keys and groups go
        // through the writer too.
        IniFile out = WriteSettingsTo(s, ParseIniText(DecodeTextFileBytes(bytes)));
        SettingsRecord again;
        // The first output may differ from the garbage, since reading corrects values. From then
        // on nothing may change: reading that output and writing it again must give the same text.
        ReadSettingsFrom(ParseIniText(DecodeTextFileBytes(FormatIniFile(out))), true, again);
        // What was written reads back to itself.
        ASSERT_EQ(FormatIniFile(WriteSettingsTo(again, out)), FormatIniFile(out)) << round;
    }
}
