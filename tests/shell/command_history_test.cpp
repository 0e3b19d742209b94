// The command history and the settings file: a WiFi password typed in the command box
// (WEB CONNECT, OPTION WIFI) stays in this session's history only; the file keeps the line
// with the password masked, and such a line recalled later does not run until the user
// types the password in place of the mask.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main_loop.h"
#include "core/settings_record.h"
#include "core/wifi_mask.h"
#include "interpreter/command_box.h"
#include "shell/program_file.h"
#include "shell/started_fixture.h"
#include "shell/status_bar.h"

namespace tav {

class CommandHistoryKeepsNoPasswordInTheClear : public FreshSettingsTest {
protected:
    CommandHistoryKeepsNoPasswordInTheClear() : FreshSettingsTest("tav_cmd_history_") {}
    void Start() {
        SetMessageDialogPolicy(MessageDialogPolicy{true, DialogAnswerChoice::FirstButton});
        StartOptions options;
        options.Headless = true;
        options.OpenNoProgram = true;
        ASSERT_EQ(StartTavrino(options), 0);
    }
    void Restart() {
        RunExitSequence();
        HeadlessResetUi();
        HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
        Start();
    }
    void TearDown() override {
        RunState = kStopped;
        FreshSettingsTest::TearDown();
    }
    std::string Ini() const {
        std::ifstream in(Folder / "config" / "Tavrino" / "Tavrino.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Enter in the command box with line typed there.
    static void Type(const Text &line) {
        SetGadgetText(GadgetCommandBox, line);
        HandleEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
    }
    static void Up() { HandleEvent(test::MenuEvent(MenuIdCommandUp, WindowCommand)); }
    static size_t Count(const std::string &text, const std::string &part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

// Every form a user or a program types; what the file keeps of it.
TEST_F(CommandHistoryKeepsNoPasswordInTheClear, EveryFormIsMasked) {
    const struct {
        const char16_t *typed, *kept;
    } cases[] = {
        {u"WEB CONNECT \"MyNet\",\"pw1\"", u"WEB CONNECT \"MyNet\",\"********\""},
        {u"web connect \"MyNet\", \"pw 2\"", u"web connect \"MyNet\", \"********\""},
        // A password held in a variable or got from a call names no secret: kept as typed.
        {u"  Web   Connect   ssid$ ,  pw$  ", u"  Web   Connect   ssid$ ,  pw$  "},
        {u"WEB CONNECT \"N\", \"p\", \"pico\", \"192.168.1.9\", \"255.255.255.0\", \"192.168.1.1\"",
         u"WEB CONNECT \"N\", \"********\", \"pico\", \"192.168.1.9\", \"255.255.255.0\", "
         u"\"192.168.1.1\""},
        {u"OPTION WIFI \"Home\", \"s3cret\"", u"OPTION WIFI \"Home\", \"********\""},
        {u"option wifi \"Home\",\"s3cret\", \"pico\", \"192.168.1.9\"",
         u"option wifi \"Home\",\"********\", \"pico\", \"192.168.1.9\""},
        {u"OPTION WIFI n$, \"ab\" + p$", u"OPTION WIFI n$, \"********\" + p$"},
        {u"OPTION WIFI n$, LEFT$(k$, 4), \"pico\"", u"OPTION WIFI n$, LEFT$(k$, 4), \"pico\""},
        {u"OPTION WIFI n$, LEFT$(\"abcdef\", 4)", u"OPTION WIFI n$, LEFT$(\"********\", 4)"},
        {u"WEB CONNECT \"x\", \"a,b:c\" : PRINT \"done\"",
         u"WEB CONNECT \"x\", \"********\" : PRINT \"done\""},
        {u"X = 1 : WEB CONNECT a$(1), \"pw\"", u"X = 1 : WEB CONNECT a$(1), \"********\""},
        {u"WEB CONNECT \"a\", \"one\": OPTION WIFI \"b\", \"two\"",
         u"WEB CONNECT \"a\", \"********\": OPTION WIFI \"b\", \"********\""},
        // No password: the line stays as it is.
        {u"WEB CONNECT", u"WEB CONNECT"},
        {u"WEB CONNECT \"MyNet\"", u"WEB CONNECT \"MyNet\""},
        {u"WEB NTP 1, \"pool.ntp.org\"", u"WEB NTP 1, \"pool.ntp.org\""},
        {u"MYWEB CONNECT \"a\", \"b\"", u"MYWEB CONNECT \"a\", \"b\""},
        {u"PRINT \"web\", \"connect\"", u"PRINT \"web\", \"connect\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextToUtf8(MaskWifiPassword(Text(c.typed))), TextToUtf8(c.kept))
            << TextToUtf8(c.typed);
    // The deploy log's lines go through the same rule.
    EXPECT_EQ(MaskWifiPassword(std::string("TX: WEB CONNECT \"home\", \"pw\"<CR>")),
              "TX: WEB CONNECT \"home\", \"********\"<CR>");
}

TEST_F(CommandHistoryKeepsNoPasswordInTheClear, KeptInTheSessionMaskedInTheFile) {
    Start();
    Type(u"PRINT 1");
    Type(u"WEB CONNECT");
    Type(u"option wifi \"Home\", \"s3cret\", \"pico\"");
    Type(u"WEB CONNECT \"MyNet\", \"hunter2\"");
    // While Tavrino runs, Up recalls the line as typed.
    Up();
    EXPECT_EQ(GetGadgetText(GadgetCommandBox), u"WEB CONNECT \"MyNet\", \"hunter2\"");
    SetGadgetText(GadgetCommandBox, Text());
    CommandHistoryIndex = -1;

    Restart();
    std::string ini = Ini();
    EXPECT_EQ(ini.find("hunter2"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("s3cret"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CommandHistory = WEB CONNECT \"MyNet\", \"********\"\toption wifi "
                       "\"Home\", \"********\", \"pico\"\tWEB CONNECT\tPRINT 1\r\n"),
              std::string::npos)
        << ini;

    // Recalled, the masked line does not run with the stars as its password: the status
    // bar says why, the line stays with the stars selected, and the history is as it was.
    const std::vector<Text> history = Settings.Editor.CommandHistory;
    Up();
    const Text masked = u"WEB CONNECT \"MyNet\", \"********\"";
    ASSERT_EQ(GetGadgetText(GadgetCommandBox), masked);
    HandleEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
    EXPECT_EQ(StatusText(),
              u"The WiFi password of this line was not saved: type it in place of ********");
    EXPECT_EQ(GetGadgetText(GadgetCommandBox), masked);
    int start = -1, end = -1;
    GetTextSelection(GadgetCommandBox, start, end);
    EXPECT_EQ(masked.substr(size_t(start), size_t(end - start)), u"********");
    EXPECT_EQ(Settings.Editor.CommandHistory, history);

    // With the password typed again it runs and is kept as typed; the file still gets the
    // line once, masked.
    Type(u"WEB CONNECT \"MyNet\", \"hunter2\"");
    EXPECT_EQ(Settings.Editor.CommandHistory.front(), u"WEB CONNECT \"MyNet\", \"hunter2\"");
    Restart();
    ini = Ini();
    EXPECT_EQ(ini.find("hunter2"), std::string::npos) << ini;
    EXPECT_EQ(Count(ini, "WEB CONNECT \"MyNet\", \"********\""), 1u) << ini;
}

// Only the statements themselves are masked: a line that names OPTION WIFI or WEB CONNECT
// inside quotes (or in a comment) is kept whole, and where a statement is masked, the rest
// of the line stays. Such lines run again when recalled after a restart.
TEST_F(CommandHistoryKeepsNoPasswordInTheClear, CommandHistoryKeepsLinesThatOnlyQuoteTheKeywords) {
    struct Case {
        const char16_t *typed, *kept;
    } cases[] = {
        {u"a$ = \"Option Wifi a, b\": PRINT a$", u"a$ = \"Option Wifi a, b\": PRINT a$"},
        {u"PRINT \"WEB CONNECT x, y\", 2", u"PRINT \"WEB CONNECT x, y\", 2"},
        {u"PRINT 1 ' web connect \"n\", \"p\"", u"PRINT 1 ' web connect \"n\", \"p\""},
        {u"PRINT 1 : REM option wifi n, p", u"PRINT 1 : REM option wifi n, p"},
        {u"b$ = \"Option Wifi\" : WEB CONNECT \"n\", \"pw\" : PRINT b$",
         u"b$ = \"Option Wifi\" : WEB CONNECT \"n\", \"********\" : PRINT b$"},
        {u"OPTION WIFI \"a,b\", \"pw\", \"pico\" : PRINT \"x: y\"",
         u"OPTION WIFI \"a,b\", \"********\", \"pico\" : PRINT \"x: y\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextToUtf8(MaskWifiPasswordInCode(Text(c.typed))), TextToUtf8(c.kept))
            << TextToUtf8(c.typed);

    Start();
    Type(u"a$ = \"Option Wifi a, b\": PRINT a$");
    Type(u"web connect n$, p$");
    Type(u"PRINT \"web connect\", 1");
    Restart();
    const std::string ini = Ini();
    EXPECT_NE(ini.find("CommandHistory = PRINT \"web connect\", 1\tweb connect n$, p$\t"
                       "a$ = \"Option Wifi a, b\": PRINT a$\r\n"),
              std::string::npos)
        << ini;
    // Recalled, each runs: none is taken for a line whose password was not kept.
    const Text lines[] = {u"PRINT \"web connect\", 1", u"web connect n$, p$",
                          u"a$ = \"Option Wifi a, b\": PRINT a$"};
    for (int k = 0; k < 3; ++k) {
        CommandHistoryIndex = -1;
        for (int up = 0; up <= k; ++up)
            Up();
        ASSERT_EQ(GetGadgetText(GadgetCommandBox), lines[k]);
        HandleEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
        EXPECT_EQ(GetGadgetText(GadgetCommandBox), u"") << TextToUtf8(lines[k]);
        EXPECT_EQ(StatusText().find(u"was not saved"), Text::npos) << TextToUtf8(StatusText());
    }
}

// Tavrino opens the last program at every start; that opening keeps the history just read
// from the settings (a later File > Open empties it, as always).
TEST_F(CommandHistoryKeepsNoPasswordInTheClear, CommandHistorySurvivesARestartThatOpensTheLastProgram) {
    const std::filesystem::path program = Folder / "last.bas";
    {
        std::ofstream out(program, std::ios::binary);
        out << "PRINT 1\r\n";
    }
    Start();
    OpenProgramFile(Utf8ToText(program.string()));
    Type(u"PRINT 2");
    Type(u"PRINT 3");
    // A start that opens the last program, as a user's start does.
    RunExitSequence();
    HeadlessResetUi();
    HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
    test::ForgetProgramFile();
    StartOptions options;
    options.Headless = true;
    ASSERT_EQ(StartTavrino(options), 0);
    ASSERT_EQ(CurrentProgramFile, Utf8ToText(program.string()));
    EXPECT_EQ(Settings.Editor.CommandHistory, (std::vector<Text>{u"PRINT 3", u"PRINT 2"}));
    Up();
    EXPECT_EQ(GetGadgetText(GadgetCommandBox), u"PRINT 3");
    // And once more: the history goes round restarts for good.
    RunExitSequence();
    HeadlessResetUi();
    HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
    test::ForgetProgramFile();
    ASSERT_EQ(StartTavrino(options), 0);
    EXPECT_EQ(Settings.Editor.CommandHistory, (std::vector<Text>{u"PRINT 3", u"PRINT 2"}));
    // Opening a program by hand still starts a fresh history.
    OpenProgramFile(Utf8ToText(program.string()));
    EXPECT_TRUE(Settings.Editor.CommandHistory.empty());
}

} // namespace tav
