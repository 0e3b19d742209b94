/*
 * Tests the modal message dialog on the headless user interface. MessageDialog doesn't return
 * until it is answered, so a test first installs a shown hook; the dialog calls it once its window
 * is up, and the hook checks the view or queues the click, key or close request that ends the
 * loop. The number returned depends on flags and answer: 6 for Yes, 7 for No, 2 for Cancel and 0
 * for a single button. Under an unattended policy the answer comes from the policy and the hook
 * isn't called.
 */
#include "shell/message_dialog.h"

#include "core/ids.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "support/dialog_guard.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

class MessageDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessResetUi();
        ResetSettings(Settings);
        SetMessageDialogPolicy({});
        test::InstallDialogGuard();
    }
    // Several tests set a hook that captures their locals by reference; it must not run once the
    // test body has returned.
    void TearDown() override {
        test::InstallDialogGuard();
        SetMessageDialogPolicy({});
        HeadlessResetUi();
    }
};

// The first three values double as indexes into the dialog's buttons, so they must stay 0, 1 and 2
// in button order.
enum class Way { Button0, Button1, Button2, Enter, Escape, CloseBox };

// Opens a dialog and answers it the given way from inside its loop.
int AnswerDialog(int flags, Way way) {
    SetMessageDialogShownHook([way](const MessageDialogView &v) {
        switch (way) {
        case Way::Button0:
        case Way::Button1:
        case Way::Button2:
            // at() throws when the flags give fewer buttons, so a row such as flags 4 with Button2
            // fails instead of clicking something else.
            SimulateGadgetClick(v.Buttons.at(static_cast<size_t>(way)));
            break;
        case Way::Enter:
            SimulateKeyPress(v.Window, KeyReturn);
            break;
        case Way::Escape:
            SimulateKeyPress(v.Window, KeyEscape);
            break;
        case Way::CloseBox:
            SimulateCloseRequest(v.Window);
            break;
        }
    });
    return MessageDialog(u"Tavrino", u"Save changes to the program first?", flags);
}

} // namespace

TEST_F(MessageDialogTest, ButtonsEnterEscapeAndCloseBox) {
    struct Case {
        int flags;
        Way way;
        int expected;
    };
    // 35 is 32 + 3 and is answered like 3, and 48 like 0, so these higher bits don't change the
    // answer. Escape and the close box give Cancel where there is one, else No, else the 0 of the
    // only button.
    const Case cases[] = {
        {3, Way::Button0, 6},  {3, Way::Button1, 7},  {3, Way::Button2, 2},
        {3, Way::Enter, 6},    {3, Way::Escape, 2},   {3, Way::CloseBox, 2},
        {4, Way::Button0, 6},  {4, Way::Button1, 7},  {4, Way::Enter, 6},
        {4, Way::Escape, 7},   {4, Way::CloseBox, 7}, {0, Way::Button0, 0},
        {0, Way::Enter, 0},    {0, Way::Escape, 0},   {0, Way::CloseBox, 0},
        {48, Way::Escape, 0},  {35, Way::Escape, 2},  {1, Way::Button0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnswerDialog(c.flags, c.way), c.expected)
            << "flags " << c.flags << " way " << static_cast<int>(c.way);
}

TEST_F(MessageDialogTest, ButtonTextsPlacesAndWindow) {
    OpenWindow(WindowMain, 0, 0, 800, 600, u"Tavrino", WindowTitleBar);
    bool seen = false;
    SetMessageDialogShownHook([&](const MessageDialogView &v) {
        seen = true;
        EXPECT_EQ(GetWindowTitle(v.Window), Text(u"Tavrino - Check"));
        EXPECT_TRUE(IsWindowVisible(v.Window));
        ASSERT_EQ(v.Buttons.size(), 3u);
        EXPECT_EQ(GetGadgetText(v.Buttons[0]), Text(u"&Yes"));
        EXPECT_EQ(GetGadgetText(v.Buttons[1]), Text(u"&No"));
        EXPECT_EQ(GetGadgetText(v.Buttons[2]), Text(u"Cancel"));
        EXPECT_EQ(GetActiveGadget(), v.Buttons[0]);
        const auto &l = v.Layout;
        EXPECT_EQ(WindowWidth(v.Window), l.Width + 20);
        EXPECT_EQ(WindowHeight(v.Window), l.TextHeight + 66);
        // Buttons are 96 wide with a gap of 10, hence steps of 106, and the row is placed from the
        // right. With a Width of 328 they start at 30, 136 and 242; the last ends at 338, 10 short
        // of the window's 348.
        EXPECT_EQ(GadgetX(v.Buttons[0]), l.Width - 3 * 106 + 20);
        EXPECT_EQ(GadgetX(v.Buttons[2]) - GadgetX(v.Buttons[1]), 106);
        EXPECT_EQ(GadgetY(v.Buttons[0]), l.TextHeight + 22);
        EXPECT_EQ(GadgetWidth(v.Buttons[0]), 96);
        EXPECT_EQ(GadgetHeight(v.Buttons[0]), 30);
        EXPECT_EQ(GetGadgetText(v.TextArea), Text(u"Line one\nLine two"));
        EXPECT_TRUE(GetTextReadOnly(v.TextArea));
        EXPECT_TRUE(GetTextWordWrap(v.TextArea));
        SimulateGadgetClick(v.Buttons[1]);
    });
    EXPECT_EQ(MessageDialog(u"Tavrino - Check", u"Line one\r\nLine two", 3), 7);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(IsWindowDisabled(WindowMain));
    EXPECT_EQ(GetActiveWindow(), WindowMain);
}

TEST_F(MessageDialogTest, OtherWindowsAreDisabledAndTheirEventsDropped) {
    OpenWindow(WindowMain, 0, 0, 800, 600, u"Tavrino", WindowTitleBar);
    OpenWindow(WindowConsole, 0, 0, 400, 300, u"Tavrino - Console", WindowTitleBar);
    OpenWindow(WindowWatch, 0, 0, 400, 300, u"Tavrino - Watch", WindowTitleBar);
    DisableWindow(WindowWatch, true); // already disabled: stays so afterwards
    int button = CreateGadget(GadgetKind::Button, UiAny, GadgetParent(WindowConsole), 0, 0, 50, 20,
                              u"Other");
    SetMessageDialogShownHook([&](const MessageDialogView &v) {
        EXPECT_TRUE(IsWindowDisabled(WindowMain));
        EXPECT_TRUE(IsWindowDisabled(WindowConsole));
        EXPECT_FALSE(IsWindowDisabled(v.Window));
        // Events of other windows come first and are taken and dropped.
        WindowEvent click;
        click.Kind = EventKind::Gadget;
        click.Window = WindowConsole;
        click.Gadget = button;
        click.Type = EventType::LeftClick;
        PostEvent(click);
        WindowEvent close;
        close.Kind = EventKind::Close;
        close.Window = WindowMain;
        PostEvent(close);
        WindowEvent menu;
        menu.Kind = EventKind::Menu;
        menu.Window = WindowMain;
        menu.MenuId = MenuIdNew;
        PostEvent(menu);
        SimulateGadgetClick(v.Buttons[0]);
    });
    EXPECT_EQ(MessageDialog(u"Tavrino", u"Text", 4), 6);
    EXPECT_FALSE(IsWindowDisabled(WindowMain));
    EXPECT_FALSE(IsWindowDisabled(WindowConsole));
    EXPECT_TRUE(IsWindowDisabled(WindowWatch));
    // Nothing of the dropped events was left for the main loop (activating the main
    // window again may queue its own events).
    for (WindowEvent e = WaitWindowEvent(0); e.Kind != EventKind::None; e = WaitWindowEvent(0)) {
        EXPECT_NE(e.Kind, EventKind::Gadget);
        EXPECT_NE(e.Kind, EventKind::Close);
        EXPECT_NE(e.Kind, EventKind::Menu);
    }
}

TEST_F(MessageDialogTest, NoEventCanComeAnswersAsTheCloseBox) {
    // With nothing queued and no user, waiting would never end; the dialog has to give up and
    // return the close box's answer, 2 with a Cancel button and 7 without.
    SetMessageDialogShownHook([](const MessageDialogView &) {}); // shown, never answered
    EXPECT_EQ(MessageDialog(u"Tavrino", u"Nobody answers", 3), 2);
    EXPECT_EQ(MessageDialog(u"Tavrino", u"Nobody answers", 4), 7);
}

TEST_F(MessageDialogTest, Layout) {
    // The font follows the code font size.
    EXPECT_EQ(MeasureMessageDialog(u"x", 0, 20, -1).FontSize, 11);
    EXPECT_EQ(MeasureMessageDialog(u"x", 0, 10, -1).FontSize, 9);
    EXPECT_EQ(MeasureMessageDialog(u"x", 0, 72, -1).FontSize, 37);

    // Without a font: line height 20, width 260, one display line per line.
    auto plain = MeasureMessageDialog(u"a\nb\r\nc", 3, 10, -1);
    EXPECT_EQ(plain.DisplayLines, 3);
    EXPECT_EQ(plain.TextHeight, 3 * 20 + 12);
    EXPECT_EQ(plain.Width, 3 * 106 + 10); // widened for three buttons
    EXPECT_EQ(plain.WindowHeight, plain.TextHeight + 66);

    int font = LoadFont(UiAny, u"Segoe UI", 9);
    int lineHeight = MeasureText(font, u"Ay").Height + 2;
    auto shortText = MeasureMessageDialog(u"Hi", 0, 10, font);
    EXPECT_EQ(shortText.Width, 260);
    EXPECT_EQ(shortText.DisplayLines, 1);
    EXPECT_EQ(shortText.LineHeight, lineHeight);

    // One very long line wraps inside 760 pixels and counts its wrapped lines.
    Text longLine(400, u'w');
    int w = MeasureText(font, longLine).Width;
    auto wrapped = MeasureMessageDialog(longLine, 0, 10, font);
    EXPECT_EQ(wrapped.Width, 760);
    // Integer division: a measured width of 1600 would give 1630 / 760 + 1 = 3 lines. The 30 is
    // added before dividing, so a text of 730 pixels already counts as two lines.
    EXPECT_EQ(wrapped.DisplayLines, (w + 30) / 760 + 1);
    EXPECT_GT(wrapped.DisplayLines, 2);

    // A hundred lines are cut to a 520-pixel text area.
    Text many;
    for (int i = 0; i < 100; ++i)
        many += u"line\n";
    auto tall = MeasureMessageDialog(many, 0, 10, font);
    EXPECT_EQ(tall.TextHeight, 520);
    EXPECT_EQ(tall.WindowHeight, 520 + 66);
}

TEST_F(MessageDialogTest, UnattendedPolicyPrintsAndAnswers) {
    struct Case {
        DialogAnswerChoice choice;
        int flags;
        int expected;
    };
    // A choice the buttons don't offer falls back to one they do: Cancel on a Yes/No dialog gives
    // No, Ok gives Yes, and a single button gives 0 for No and Yes alike.
    const Case cases[] = {
        {DialogAnswerChoice::FirstButton, 3, 6}, {DialogAnswerChoice::FirstButton, 0, 0},
        {DialogAnswerChoice::No, 3, 7},          {DialogAnswerChoice::Cancel, 3, 2},
        {DialogAnswerChoice::Cancel, 4, 7},      {DialogAnswerChoice::No, 0, 0},
        {DialogAnswerChoice::Ok, 4, 6},          {DialogAnswerChoice::Yes, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnattendedAnswer(c.flags, c.choice), c.expected);

    OpenWindow(WindowMain, 0, 0, 800, 600, u"Tavrino", WindowTitleBar);
    SetMessageDialogPolicy({true, DialogAnswerChoice::No});
    bool shown = false;
    SetMessageDialogShownHook([&](const MessageDialogView &) { shown = true; });
    testing::internal::CaptureStderr();
    int answer = MessageDialog(u"Tavrino - Deploy", u"Port busy\r\nTry again?", 3);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 7);
    EXPECT_FALSE(shown);
    // Title and text follow one prefix, and \r\n is printed as \n, so a text of two lines takes
    // two lines of output.
    EXPECT_EQ(err, "[dialog] Tavrino - Deploy: Port busy\nTry again?\n");
    EXPECT_FALSE(IsWindowDisabled(WindowMain));
}
