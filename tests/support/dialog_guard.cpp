// Every headless test starts with the dialog guard as the message dialog hook: a dialog
// nobody answers would otherwise wait for ever as soon as a window timer keeps the event
// wait alive (Tavrino started), and hang the whole test program. (The GUI tests answer
// dialogs as a user would, through the X server, so they go without it.)
#include "support/dialog_guard.h"

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "shell/message_dialog.h"

namespace tav::test {

void InstallDialogGuard() {
    SetMessageDialogShownHook([](const MessageDialogView &view) {
        ADD_FAILURE() << "a message dialog waits for an answer the test never gave: \""
                      << TextToUtf8(GetWindowTitle(view.Window)) << "\": \""
                      << TextToUtf8(GetGadgetText(view.TextArea)) << "\"";
        SimulateCloseRequest(view.Window);
    });
}

void CloseDialogsNoting(std::vector<Text> &seen) {
    SetMessageDialogShownHook([&seen](const MessageDialogView &view) {
        seen.push_back(GetWindowTitle(view.Window) + u": " + GetGadgetText(view.TextArea));
        SimulateCloseRequest(view.Window);
    });
}

namespace {

class DialogGuardListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { InstallDialogGuard(); }
};

const bool GuardListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DialogGuardListener);
    return true;
}();

} // namespace
} // namespace tav::test
