/*
 * Drives the code appearance settings from their records to the styles of the code editor, using
 * simulated clicks on a headless UI. The dialog edits a working copy of the style records and
 * shows it in a preview control. Apply or OK carries that copy to the editor, while Cancel drops
 * it. Settings and the UI are global state, so each test starts from a reset. The last test goes
 * through a whole start and exit, with the appearance read from an ini file and written back to
 * it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/main_loop.h"
#include "app/startup.h"

#include "core/ids.h"
#include "core/ini_file.h"
#include "core/run_state.h"
#include "editor_fixture.h"
#include "editor/code_appearance.h"
#include "editor/code_editor.h"
#include "editor/declarations.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "support/events.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;
constexpr int Preview = GadgetAppearancePreview;

class CodeAppearanceTest : public ::testing::Test {
protected:
    // The reset comes first and opening the editor last, so the control is built from clean state.
    // AppearanceKind is global and survives the dialog, so it goes back to 0 here; the tests that
    // read the dialog's labels right after opening count on "Normal text" being selected.
    void SetUp() override {
        test::ResetForEditorTest();
        AppearanceKind = 0;
        Declarations = DeclarationTables();
        test::OpenCodeEditor();
    }
    void TearDown() override { HeadlessResetUi(); }

    // A simulated click only queues an event. The loop hands every queued event to HandleEvent,
    // including those that handlers add meanwhile, until the queue reports None, so all effects
    // are in place on return.
    void Click(int gadget) {
        SimulateGadgetClick(gadget);
        for (WindowEvent e; (e = WaitWindowEvent(0)).Kind != EventKind::None;)
            HandleEvent(e);
    }
    // Selects a row of the kinds list as the user would.
    void ChooseKind(int kind) {
        // Kind numbers are not row numbers: kind 8 is "Line numbers", but that text stands in row
        // 9. AppearanceListIndex translates. Setting the state only moves the selection, and the
        // click after it makes the dialog react.
        SetGadgetState(GadgetAppearanceKinds, AppearanceListIndex(kind));
        Click(GadgetAppearanceKinds);
    }
    SciStyle Style(int style, int gadget = G) { return SciGetStyle(gadget, style); }
};

// Red sits in the high byte, so Rgb(30, 30, 30) is 30 * 65536 + 30 * 256 + 30 = 1973790, the
// number the ini checks below use for the dark background.
constexpr int Rgb(int r, int g, int b) {
    return (r << 16) | (g << 8) | b;
}

TEST_F(CodeAppearanceTest, RecordsBecomeTheControlsStyles) {
    StyleTableArray styles;
    // The theme fills the records, so it has to run before the two changes below. Record indexes
    // differ from control style numbers: the font put in record 5 turns up on style 3, and the
    // case put in record 2 on style 5.
    SetEditorTheme(styles, true);
    styles[5].FontName = u"Courier New";
    styles[2].Case = 2;
    Settings.Editor.CodeFontName = u"";
    Settings.Editor.CodeFontSize = 14;
    Settings.Editor.CodeFontStyle = kFontStyleItalic;
    ApplyEditorStyles(G, styles);

    struct Expect {
        int Style, Fore, Back;
        bool Bold, Italic;
        const char16_t *Font;
        int Case;
    };
    // Size is not a column because every style must have the code font's 14. The italic of the
    // code font reaches every row except the call tip, which stays upright.
    const Expect table[] = {
        {SciStyleDefault, Rgb(220, 220, 220), Rgb(30, 30, 30), false, true, u"Consolas", 0},
        {0, Rgb(220, 220, 220), Rgb(30, 30, 30), false, true, u"Consolas", 0},
        {4, Rgb(86, 156, 214), Rgb(30, 30, 30), true, true, u"Consolas", 1},  // reserved words
        {5, Rgb(78, 201, 176), Rgb(30, 30, 30), false, true, u"Consolas", 2}, // functions
        {1, Rgb(106, 153, 85), Rgb(30, 30, 30), false, true, u"Consolas", 0}, // comments
        {3, Rgb(181, 206, 168), Rgb(30, 30, 30), false, true, u"Courier New", 0},
        {8, Rgb(220, 160, 250), Rgb(30, 30, 30), false, true, u"Consolas", 0}, // SUB names
        {SciStyleLineNumber, Rgb(130, 130, 130), Rgb(45, 45, 45), false, true, u"Consolas", 0},
        {SciStyleCallTip, Rgb(235, 235, 235), Rgb(64, 64, 64), false, false, u"Consolas", 0},
    };
    for (const Expect &e : table) {
        const SciStyle s = Style(e.Style);
        EXPECT_EQ(s.Fore, e.Fore) << e.Style;
        EXPECT_EQ(s.Back, e.Back) << e.Style;
        EXPECT_EQ(s.Bold, e.Bold) << e.Style;
        EXPECT_EQ(s.Italic, e.Italic) << e.Style;
        EXPECT_EQ(s.Font, e.Font) << e.Style;
        EXPECT_EQ(s.Size, 14) << e.Style;
        EXPECT_EQ(s.Case, e.Case) << e.Style;
    }
    EXPECT_EQ(Settings.Editor.CodeFontName, u"Consolas"); // an empty name falls back

    EXPECT_EQ(SciGetMouseDwellTime(G), 600);
    // Switching hover off has no effect on the control until the styles are applied again.
    Settings.Editor.HoverValues = false;
    ApplyEditorStyles(G, styles);
    EXPECT_EQ(SciGetMouseDwellTime(G), 10000000); // no value tip however long the mouse rests
}

TEST_F(CodeAppearanceTest, SampleProgramWithItsStylesAndMarks) {
    OpenCodeAppearanceDialog();
    ASSERT_TRUE(GadgetExists(Preview));
    EXPECT_EQ(SciGetText(Preview),
              "' Blink the LED and count\nSETPIN GP25, DOUT\ncount% = 0\nDo\n"
              "  PIN(GP25) = 1 - PIN(GP25)\n  Inc count%\n  ShowCount count%\n  Pause 500\n"
              "Loop Until count% >= 10\nDone:\nEnd\n\nSub ShowCount n%\n"
              "  Print \"Blinks: \"; n%; \"  \"; Time$\nEnd Sub\n");
    // Lines and columns count from 0, and the column is added to the position where the line
    // starts.
    auto styleAt = [](int line, int column) {
        return SciGetStyleAt(Preview, SciPositionFromLine(Preview, line) + column);
    };
    EXPECT_EQ(styleAt(0, 24), 1);                 // the comment to its end
    EXPECT_EQ(styleAt(1, 0), 4);                  // SETPIN
    EXPECT_EQ(styleAt(1, 11), 6);                 // the comma
    EXPECT_EQ(styleAt(2, 9), 3);                  // 0
    EXPECT_EQ(styleAt(4, 2), 5);                  // PIN
    EXPECT_EQ(styleAt(6, 2), 8);                  // ShowCount
    EXPECT_EQ(styleAt(8, 18), 6);                 // >=
    EXPECT_EQ(styleAt(9, 4), 7);                  // Done:
    EXPECT_EQ(styleAt(13, 8), 2);                 // "Blinks: "
    EXPECT_EQ(styleAt(13, 17), 2);                // its closing quote
    EXPECT_EQ(styleAt(13, 30), 5);                // Time$
    EXPECT_EQ(styleAt(14, 6), 4);                 // End Sub
    // SciMarkerGet returns a bit mask, marker n being bit n. Comparing the whole mask also proves
    // that the line carries no other mark.
    EXPECT_EQ(SciMarkerGet(Preview, 4), 1u << 2); // the trace line
    EXPECT_EQ(SciMarkerGet(Preview, 7), 1u << 1); // the breakpoint line
    EXPECT_TRUE(SciGetReadOnly(Preview));
}

TEST_F(CodeAppearanceTest, KindListAndWhatEachKindOffers) {
    EditorApplyStyles();
    HandleEvent(test::MenuEvent(MenuIdCodeAppearance));
    ASSERT_TRUE(IsWindowVisible(WindowCodeAppearance));
    ASSERT_EQ(CountGadgetItems(GadgetAppearanceKinds), 15);
    EXPECT_EQ(GetGadgetItemText(GadgetAppearanceKinds, 8), u"Your SUB / FUNCTION names");
    EXPECT_EQ(GetGadgetItemText(GadgetAppearanceKinds, 9), u"Line numbers");
    EXPECT_EQ(GetGadgetText(GadgetAppearanceKindLabel), u"Normal text");
    EXPECT_EQ(GetGadgetText(GadgetAppearanceFontName), u"the code font (Consolas 10)");

    ChooseKind(9); // Background: only its colour
    EXPECT_EQ(GetGadgetText(GadgetAppearanceKindLabel), u"Background");
    EXPECT_TRUE(IsGadgetDisabled(GadgetAppearanceTextColour));
    EXPECT_TRUE(IsGadgetHidden(GadgetAppearanceTextSwatch));
    EXPECT_FALSE(IsGadgetDisabled(GadgetAppearanceBackColour));
    EXPECT_FALSE(IsGadgetHidden(GadgetAppearanceBackSwatch));
    // White is the light theme's background, which is what the settings hold after the reset.
    EXPECT_EQ(GetGadgetColor(GadgetAppearanceBackSwatch, ColorRole::Back), Rgb(255, 255, 255));
    for (int g : {GadgetAppearanceBold, GadgetAppearanceItalic, GadgetAppearanceCapitals,
                  GadgetAppearanceChooseFont, GadgetAppearanceUseCodeFont})
        EXPECT_TRUE(IsGadgetDisabled(g)) << g;
    EXPECT_EQ(GetGadgetText(GadgetAppearanceFontName), u"-");

    ChooseKind(8); // Line numbers: both colours
    EXPECT_FALSE(IsGadgetDisabled(GadgetAppearanceTextColour));
    EXPECT_FALSE(IsGadgetDisabled(GadgetAppearanceBackColour));

    // Comments with a font of their own, then Light: every kind back to the code font.
    ChooseKind(3);
    EXPECT_TRUE(IsGadgetDisabled(GadgetAppearanceUseCodeFont));
    // The answer must be queued before the click that opens the requester. Its size of 12 is
    // ignored: a kind keeps only a font name, so the label below still shows the code font's size,
    // 10.
    QueueRequesterAnswer({RequesterKind::Font, false, u"Courier New", 12, 0});
    Click(GadgetAppearanceChooseFont);
    EXPECT_EQ(AppearanceWorkStyles[3].FontName, u"Courier New");
    EXPECT_EQ(GetGadgetText(GadgetAppearanceFontName), u"Courier New 10");
    EXPECT_FALSE(IsGadgetDisabled(GadgetAppearanceUseCodeFont));
    EXPECT_EQ(Style(1, Preview).Font, u"Courier New"); // the preview follows at once
    EXPECT_EQ(Style(1).Font, u"Consolas");             // the editor waits for Apply
    Click(GadgetAppearanceLight);
    EXPECT_EQ(AppearanceWorkStyles[3].FontName, u"");
}

TEST_F(CodeAppearanceTest, DarkThenCancelOrApply) {
    EditorApplyStyles();
    OpenCodeAppearanceDialog();
    Click(GadgetAppearanceDark);
    EXPECT_EQ(Style(SciStyleDefault, Preview).Back, Rgb(30, 30, 30));
    Click(GadgetAppearanceCancel);
    EXPECT_FALSE(IsWindowVisible(WindowCodeAppearance));
    EXPECT_EQ(Style(SciStyleDefault).Back, Rgb(255, 255, 255));

    // Opening again must copy the applied settings anew; a working copy left over from the
    // cancelled round would still be dark here.
    OpenCodeAppearanceDialog();
    EXPECT_EQ(Style(SciStyleDefault, Preview).Back, Rgb(255, 255, 255)); // a fresh copy
    Click(GadgetAppearanceDark);
    Click(GadgetAppearanceApply);
    EXPECT_EQ(Style(SciStyleDefault).Back, Rgb(30, 30, 30));
    EXPECT_EQ(StatusText(), u"Code appearance applied (kept in Tavrino.ini)");
    // Writing onto an empty IniFile means that whatever is found in it came from Settings.
    const IniFile written = WriteSettingsTo(Settings, IniFile());
    const Text *kind9 = FindIniValue(written, u"Appearance", u"Kind9");
    ASSERT_NE(kind9, nullptr);
    // Text colour, then background: 14474460 is 220 * 65536 + 220 * 256 + 220, and 1973790 is the
    // same sum with 30.
    EXPECT_EQ(*kind9, u"14474460,1973790,0,0,0,");

    // The close box hides the window like Cancel.
    SimulateCloseRequest(WindowCodeAppearance);
    HandleEvent(WaitWindowEvent(0));
    EXPECT_TRUE(WindowExists(WindowCodeAppearance));
    EXPECT_FALSE(IsWindowVisible(WindowCodeAppearance));
}

TEST_F(CodeAppearanceTest, CapitalsChangeTheLookNotTheText) {
    SetEditorText(u"a$ = LEFT$(b$, 1)");
    OpenCodeAppearanceDialog();
    ChooseKind(2); // Functions
    // Setting the gadget's state does not run the dialog's handler, so the click that follows is
    // what stores the choice in the working copy.
    SetGadgetState(GadgetAppearanceCapitals, 2);
    Click(GadgetAppearanceCapitals);
    Click(GadgetAppearanceOk);
    EXPECT_FALSE(IsWindowVisible(WindowCodeAppearance));
    EXPECT_EQ(Style(StyleFunction).Case, SciCaseLower);
    // Position 5 is the L of LEFT$, after the five characters "a$ = ". The lower case belongs to
    // the style alone, which is why the text read back below still has its capitals.
    EXPECT_EQ(SciGetStyleAt(G, 5), StyleFunction);
    EXPECT_EQ(EditorGetAllText(), u"a$ = LEFT$(b$, 1)");
}

TEST_F(CodeAppearanceTest, HoverSettingsWaitForApply) {
    OpenCodeAppearanceDialog();
    Click(GadgetAppearanceHover); // off
    // No click follows this change, so Apply has to read the delay from the gadget itself.
    SetGadgetState(GadgetAppearanceHoverDelay, 900);
    EXPECT_TRUE(Settings.Editor.HoverValues);
    Click(GadgetAppearanceApply);
    EXPECT_FALSE(Settings.Editor.HoverValues);
    EXPECT_EQ(Settings.Editor.HoverDelay, 900);
    // With hover off the new delay of 900 is stored but not used; the control gets the huge dwell
    // time instead.
    EXPECT_EQ(SciGetMouseDwellTime(G), 10000000);
}

TEST_F(CodeAppearanceTest, CodeFontFromTheRequester) {
    // Both values need trimming: size 99 is brought down to 72, and of the style bits only bold is
    // kept, the extra 4 being dropped.
    QueueRequesterAnswer({RequesterKind::Font, false, u"DejaVu Sans Mono", 99, FontBold | 4});
    ChooseCodeFont();
    EXPECT_EQ(Settings.Editor.CodeFontName, u"DejaVu Sans Mono");
    EXPECT_EQ(Settings.Editor.CodeFontSize, 72); // the range the settings file accepts
    EXPECT_EQ(Settings.Editor.CodeFontStyle, kFontStyleBold);
    EXPECT_EQ(StatusText(), u"Code font: DejaVu Sans Mono 72");
    EXPECT_EQ(Style(StyleKeyword).Font, u"DejaVu Sans Mono");
    EXPECT_EQ(Style(StyleNormal).Size, 72);
    EXPECT_TRUE(Style(StyleNumber).Bold);

    // Emptying the status text first makes any message from the second call visible. No answer is
    // queued for that call, which counts as a cancelled requester.
    SetStatusText(u"");
    ChooseCodeFont(); // cancelled: nothing changes, nothing shown
    EXPECT_EQ(Settings.Editor.CodeFontName, u"DejaVu Sans Mono");
    EXPECT_EQ(StatusText(), u"");
}

// The appearance kept in Tavrino.ini is what the editor shows after the next start, and the
// applied one is written back at exit.
TEST(CodeAppearanceStartTest, KeptAppearanceAndZoomAtStartAndExit) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         ("tav_appearance_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config/Tavrino");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    {
        // Binary mode writes the \r\n pairs as they stand, and the enclosing block closes the
        // stream so that the file is complete before the program starts and reads it.
        std::ofstream ini(folder / "config/Tavrino/Tavrino.ini", std::ios::binary);
        ini << "[Appearance]\r\nKind9 = 14474460,1973790,0,0,0,\r\nKind1 = 255,0,1,0,7,\r\n"
               "Zoom = 3\r\nHoverDelay = 900\r\n";
    }
    // This test has no fixture, so it clears the UI and the run state itself.
    HeadlessResetUi();
    RunState = kStopped;
    Paused = 0;
    StartOptions options;
    options.Headless = true;
    ASSERT_EQ(StartTavrino(options), 0);
    EXPECT_EQ(SciGetStyle(G, SciStyleDefault).Back, Rgb(30, 30, 30));
    // Kind1 holds 255 and comes out as pure red: the ini keeps red in the low byte, the reverse of
    // Rgb above. The greys used elsewhere read the same either way.
    EXPECT_EQ(SciGetStyle(G, StyleKeyword).Fore, Rgb(255, 0, 0));
    EXPECT_EQ(SciGetStyle(G, StyleKeyword).Case, SciCaseMixed); // a case of 7 reads as 0
    EXPECT_EQ(SciGetZoom(G), 3);
    EXPECT_EQ(SciGetMouseDwellTime(G), 900);

    OpenCodeAppearanceDialog();
    // Both clicks are queued before any is handled. The loop takes them in order, so Light has
    // changed the working copy by the time OK applies it.
    SimulateGadgetClick(GadgetAppearanceLight);
    SimulateGadgetClick(GadgetAppearanceOk);
    for (WindowEvent e; (e = WaitWindowEvent(0)).Kind != EventKind::None;)
        HandleEvent(e);
    // The exit sequence writes the ini file, so the file may only be read after it.
    RunExitSequence();
    std::ifstream in(folder / "config/Tavrino/Tavrino.ini", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // The light theme's pair: 1315860 is 20 * 65536 + 20 * 256 + 20, a near black text, and
    // 16777215 is white.
    EXPECT_NE(written.find("Kind9 = 1315860,16777215,0,0,0,\r\n"), std::string::npos);
    ShutdownFacilities();
    HeadlessResetUi();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tav
