#include "shell/message_dialog.h"

#include "core/ids.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/settings.h"

#include <algorithm>
#include <cstdio>

namespace tav {

namespace {

MessageDialogPolicy dialogPolicy;
std::function<void(const MessageDialogView &)> shownHook;

// Shortcut ids of the dialog's own window (outside the shared menu id space).
constexpr int kEnterId = 900;
constexpr int kEscapeId = 901;
// Window numbers looked at when every window is disabled: the fixed ones and those the
// toolkit chooses itself.
constexpr int kHighestWindowNumber = 4095;

constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 30;
constexpr int kButtonStep = 106;

Text ButtonText(int value) {
    switch (value) {
    case AnswerYes:
        return u"&Yes";
    case AnswerNo:
        return u"&No";
    case AnswerCancel:
        return u"Cancel";
    default:
        return u"OK";
    }
}

Text CrLfToLf(const Text &text) {
    Text out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            out.push_back(text[i]);
    return out;
}

std::vector<Text> SplitLines(const Text &text) {
    std::vector<Text> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find(u'\n', start);
        lines.push_back(text.substr(start, end == Text::npos ? Text::npos : end - start));
        if (end == Text::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

std::vector<int> MessageDialogButtons(int flags) {
    switch (flags & 7) {
    case MessageYesNoCancel:
        return {AnswerYes, AnswerNo, AnswerCancel};
    case MessageYesNo:
        return {AnswerYes, AnswerNo};
    default:
        return {AnswerOk};
    }
}

MessageDialogLayout MeasureMessageDialog(const Text &text, int flags, int codeFontSize, int font) {
    MessageDialogLayout l;
    l.FontSize = std::max(9, (codeFontSize + 3) / 2);
    std::vector<Text> lines = SplitLines(CrLfToLf(text));
    l.ButtonCount = static_cast<int>(MessageDialogButtons(flags).size());
    if (font >= 0) {
        l.LineHeight = MeasureText(font, u"Ay").Height + 2;
        std::vector<int> widths;
        l.Width = 260;
        for (const auto &line : lines) {
            widths.push_back(MeasureText(font, line).Width);
            l.Width = std::max(l.Width, widths.back() + 30);
        }
        l.Width = std::min(l.Width, 760);
        l.DisplayLines = 0;
        for (int w : widths)
            l.DisplayLines += (w + 30) / l.Width + 1;
    } else {
        l.LineHeight = 20;
        l.Width = 260;
        l.DisplayLines = static_cast<int>(lines.size());
    }
    l.TextHeight = std::min(l.DisplayLines * l.LineHeight + 12, 520);
    l.Width = std::max(l.Width, l.ButtonCount * kButtonStep + 10);
    l.WindowWidth = l.Width + 20;
    l.WindowHeight = l.TextHeight + 30 + 36;
    l.FirstButtonX = l.Width - l.ButtonCount * kButtonStep + 20;
    l.ButtonY = l.TextHeight + 22;
    return l;
}

void SetMessageDialogPolicy(const MessageDialogPolicy &policy) { dialogPolicy = policy; }
const MessageDialogPolicy &GetMessageDialogPolicy() { return dialogPolicy; }

void SetMessageDialogShownHook(std::function<void(const MessageDialogView &)> hook) {
    shownHook = std::move(hook);
}

int UnattendedAnswer(int flags, DialogAnswerChoice choice) {
    std::vector<int> buttons = MessageDialogButtons(flags);
    int wanted = -1;
    bool likeEnter = true;
    switch (choice) {
    case DialogAnswerChoice::FirstButton:
        return buttons.front();
    case DialogAnswerChoice::Yes:
        wanted = AnswerYes;
        break;
    case DialogAnswerChoice::Ok:
        wanted = AnswerOk;
        break;
    case DialogAnswerChoice::No:
        wanted = AnswerNo, likeEnter = false;
        break;
    case DialogAnswerChoice::Cancel:
        wanted = AnswerCancel, likeEnter = false;
        break;
    }
    if (std::find(buttons.begin(), buttons.end(), wanted) != buttons.end())
        return wanted;
    return likeEnter ? buttons.front() : buttons.back();
}

int MessageDialog(const Text &title, const Text &text, int flags) {
    std::vector<int> values = MessageDialogButtons(flags);
    if (dialogPolicy.Unattended) {
        std::fprintf(stderr, "[dialog] %s: %s\n", TextToUtf8(title).c_str(),
                     TextToUtf8(CrLfToLf(text)).c_str());
        std::fflush(stderr);
        return UnattendedAnswer(flags, dialogPolicy.Answer);
    }

    MessageDialogView view;
    int fontSize = std::max(9, (Settings.Editor.CodeFontSize + 3) / 2);
    view.Font = LoadFont(UiAny, u"Segoe UI", fontSize);
    view.Layout = MeasureMessageDialog(text, flags, Settings.Editor.CodeFontSize, view.Font);
    const MessageDialogLayout &l = view.Layout;

    int owner = WindowExists(WindowMain) ? WindowMain : -1;
    view.Window = OpenWindow(UiAny, 0, 0, l.WindowWidth, l.WindowHeight, title,
                             WindowTitleBar | WindowSystemMenu | WindowInvisible |
                                 WindowScreenCentered | WindowDialog,
                             owner);
    if (view.Window < 0) {
        if (view.Font >= 0)
            FreeFont(view.Font);
        return SystemMessageBox(title, text, flags);
    }

    view.TextArea = CreateGadget(GadgetKind::TextEditor, UiAny, GadgetParent(view.Window), 10, 10,
                                 l.Width, l.TextHeight, CrLfToLf(text),
                                 GadgetReadOnly | GadgetWordWrap);
    if (view.Font >= 0)
        SetGadgetFont(view.TextArea, view.Font);
    for (size_t i = 0; i < values.size(); ++i) {
        int x = l.FirstButtonX + static_cast<int>(i) * kButtonStep;
        int button = CreateGadget(GadgetKind::Button, UiAny, GadgetParent(view.Window), x, l.ButtonY,
                                  kButtonWidth, kButtonHeight, ButtonText(values[i]));
        if (view.Font >= 0)
            SetGadgetFont(button, view.Font);
        view.Buttons.push_back(button);
    }
    AddKeyboardShortcut(view.Window, KeyReturn, kEnterId);
    AddKeyboardShortcut(view.Window, KeyEscape, kEscapeId);

    // Every other window is disabled while the dialog waits; only those this call
    // disabled are enabled again afterwards, so a dialog opened over another is undone
    // in order.
    std::vector<int> disabled;
    for (int w = 0; w <= kHighestWindowNumber; ++w)
        if (w != view.Window && WindowExists(w) && !IsWindowDisabled(w)) {
            DisableWindow(w, true);
            disabled.push_back(w);
        }
    // The dialog itself always answers: whatever state an earlier dialog or nested loop
    // left the windows in, it is enabled, shown and given the keyboard.
    DisableWindow(view.Window, false);
    for (int button : view.Buttons)
        DisableGadget(button, false);
    HideWindow(view.Window, false);
    ActivateWindow(view.Window);
    if (!view.Buttons.empty())
        SetActiveGadget(view.Buttons.front());
    if (shownHook)
        shownHook(view);

    // Bounded, so that a window manager that insists on another window cannot keep the
    // two windows trading the keyboard for ever.
    constexpr int kMaxRetakes = 20;
    int retakes = 0;
    int result = -1;
    while (result < 0) {
        WindowEvent event = WaitWindowEvent(-1);
        if (event.Kind == EventKind::None) {
            // A wait without time limit came back empty: no event can ever arrive (a
            // toolkit without a user or timers). Answer as the close box would.
            result = values.back();
            break;
        }
        switch (event.Kind) {
        case EventKind::Gadget:
            for (size_t i = 0; i < view.Buttons.size(); ++i)
                if (event.Gadget == view.Buttons[i] &&
                    (event.Type == EventType::LeftClick || event.Type == EventType::None))
                    result = values[i];
            break;
        case EventKind::Menu:
            if (event.Window == view.Window && event.MenuId == kEnterId)
                result = values.front();
            else if (event.Window == view.Window && event.MenuId == kEscapeId)
                result = values.back();
            break;
        case EventKind::Close:
            if (event.Window == view.Window)
                result = values.back();
            break;
        case EventKind::Quit:
            result = values.back(); // the system ends Tavrino: as the close box
            break;
        case EventKind::Size:
        case EventKind::Move:
            // A window sized while the dialog waits (maximised by the window manager just
            // after the start, a Console shown just before) is laid out now, as the main
            // loop would: else it keeps a stale layout until the user resizes it. Laying
            // out asks nothing.
            if (event.Window != view.Window)
                HandleEvent(event);
            break;
        case EventKind::Activate:
            // The dialog is modal: no other Tavrino window keeps the keyboard while it
            // waits. The window manager may finish activating the window whose own
            // activation opened the dialog (the file check as the user comes to the
            // Console) after the dialog came up; the dialog takes the keyboard back.
            if (event.Window != view.Window && retakes < kMaxRetakes) {
                ++retakes;
                ActivateWindow(view.Window);
                if (!view.Buttons.empty() &&
                    std::find(view.Buttons.begin(), view.Buttons.end(), GetActiveGadget()) ==
                        view.Buttons.end())
                    SetActiveGadget(view.Buttons.front());
            }
            break;
        default:
            break; // every other event is dropped
        }
    }

    for (int w : disabled)
        if (WindowExists(w))
            DisableWindow(w, false);
    CloseWindow(view.Window);
    if (view.Font >= 0)
        FreeFont(view.Font);
    if (WindowExists(WindowMain))
        ActivateWindow(WindowMain);
    return result;
}

} // namespace tav
