// Code Appearance on the real toolkit: Dark in window 23 shows in its preview at once and
// in the code editor only after Apply.
#include <gtest/gtest.h>

#include "editor_window.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_appearance.h"
#include "editor/code_editor.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

// Waits for done() while the dialog's gadget events are handled.
bool PumpUntil(const std::function<bool()>& done) {
    return PumpEventsUntil(done, {EventKind::Gadget});
}

// Clicks the gadget and waits until done() shows the click was handled.
void Click(int gadget, const std::function<bool()>& done) {
    SimulateGadgetClick(gadget);
    PumpUntil(done);
}

// The colour of the text area right of the first line's short text.
uint32_t EditorBackground(int window, int gadget) {
    const Image shot = CaptureWindowImage(window);
    return ImagePixel(shot, GadgetX(gadget) + GadgetWidth(gadget) - 40, GadgetY(gadget) + 8) &
           0xFFFFFF;
}

TEST(CodeAppearanceGuiTest, DarkShowsInThePreviewThenInTheEditorOnApply) {
    ASSERT_TRUE(OpenEditorWindow(WindowMain, 0, 0, 700, 400, u"Tavrino", 700, 400));
    EditorApplyStyles();
    SetEditorText(u"PRINT 1\n");
    PumpUntil([] { return EditorBackground(WindowMain, G) == 0xFFFFFFu; });
    EXPECT_EQ(EditorBackground(WindowMain, G), 0xFFFFFFu);

    OpenCodeAppearanceDialog();
    PumpUntil([] { return IsWindowVisible(WindowCodeAppearance); });
    ASSERT_TRUE(IsWindowVisible(WindowCodeAppearance));
    Click(GadgetAppearanceDark, [] {
        return EditorBackground(WindowCodeAppearance, GadgetAppearancePreview) == 0x1E1E1Eu;
    });
    EXPECT_EQ(EditorBackground(WindowCodeAppearance, GadgetAppearancePreview), 0x1E1E1Eu);
    EXPECT_EQ(EditorBackground(WindowMain, G), 0xFFFFFFu);

    Click(GadgetAppearanceApply, [] { return EditorBackground(WindowMain, G) == 0x1E1E1Eu; });
    EXPECT_EQ(StatusText(), u"Code appearance applied (kept in Tavrino.ini)");
    EXPECT_EQ(EditorBackground(WindowMain, G), 0x1E1E1Eu);
    Click(GadgetAppearanceOk, [] { return !IsWindowVisible(WindowCodeAppearance); });
    EXPECT_FALSE(IsWindowVisible(WindowCodeAppearance));
    CloseWindow(WindowCodeAppearance);
    CloseWindow(WindowMain);
}

} // namespace
} // namespace tav
