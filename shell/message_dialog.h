// Tavrino's own message box: every question and notice that needs an answer goes
// through MessageDialog, which shows the text with one to three buttons and waits in a
// loop of its own until one is chosen. While it is open every other window is disabled
// and every other event is taken and dropped.
#pragma once
#include "core/host.h"
#include "core/text.h"

#include <functional>
#include <vector>

namespace tav {

// The flags (flags & 7 chooses the buttons; the icon values 16, 32, 48, 64 matter only to
// the platform's message box used when the dialog's window cannot be opened) and the
// answers are in core/host.h.

// Shows the dialog and returns the chosen button's value: Yes 6, No 7, Cancel 2, OK 0.
// Enter gives the first button, Esc and the close box the last.
int MessageDialog(const Text &title, const Text &text, int flags);

// The button values of a flags value, left to right.
std::vector<int> MessageDialogButtons(int flags);

// The measured layout of a dialog (pixels).
struct MessageDialogLayout {
    int FontSize = 9;     // the dialog's font: (code font size + 3) / 2, at least 9
    int LineHeight = 20;
    int DisplayLines = 1; // the lines the text takes once wrapped
    int Width = 260;      // of the text area
    int TextHeight = 0;   // of the text area, at most 520
    int WindowWidth = 0;  // inner size of the window
    int WindowHeight = 0;
    int ButtonCount = 1;
    int FirstButtonX = 0;
    int ButtonY = 0;
};
// font: a loaded font to measure with, or -1 for the default sizes.
MessageDialogLayout MeasureMessageDialog(const Text &text, int flags, int codeFontSize, int font);

// Answering without showing: basrun prints every dialog to standard error as
// "[dialog] title: text" and answers it at once. A chosen button the dialog does not
// have is taken as Enter would (Yes, OK) or as Esc would (No, Cancel).
enum class DialogAnswerChoice { FirstButton, Yes, No, Cancel, Ok };
struct MessageDialogPolicy {
    bool Unattended = false; // false: the dialog is shown and waits
    DialogAnswerChoice Answer = DialogAnswerChoice::FirstButton;
};
void SetMessageDialogPolicy(const MessageDialogPolicy &policy);
const MessageDialogPolicy &GetMessageDialogPolicy();
// The value an unattended dialog with these flags returns.
int UnattendedAnswer(int flags, DialogAnswerChoice choice);

// What an open dialog is made of, handed to the hook below just before its loop starts.
struct MessageDialogView {
    int Window = -1;
    int TextArea = -1;
    std::vector<int> Buttons; // gadget numbers, left to right
    int Font = -1;
    MessageDialogLayout Layout;
};
// Tests answer a shown dialog from this hook (by clicking a button, pressing a key or
// posting events); an empty function removes it.
void SetMessageDialogShownHook(std::function<void(const MessageDialogView &)> hook);

} // namespace tav
