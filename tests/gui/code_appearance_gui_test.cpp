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

void Pump(int ms) { PumpEvents(ms, {EventKind::Gadget}); }

void Click(int gadget) {
    SimulateGadgetClick(gadget);
    Pump(150);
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
    Pump(200);
    EXPECT_EQ(EditorBackground(WindowMain, G), 0xFFFFFFu);

    OpenCodeAppearanceDialog();
    Pump(300);
    ASSERT_TRUE(IsWindowVisible(WindowCodeAppearance));
    Click(GadgetAppearanceDark);
    EXPECT_EQ(EditorBackground(WindowCodeAppearance, GadgetAppearancePreview), 0x1E1E1Eu);
    EXPECT_EQ(EditorBackground(WindowMain, G), 0xFFFFFFu);

    Click(GadgetAppearanceApply);
    EXPECT_EQ(StatusText(), u"Code appearance applied (kept in Tavrino.ini)");
    EXPECT_EQ(EditorBackground(WindowMain, G), 0x1E1E1Eu);
    Click(GadgetAppearanceOk);
    EXPECT_FALSE(IsWindowVisible(WindowCodeAppearance));
    CloseWindow(WindowCodeAppearance);
    CloseWindow(WindowMain);
}

} // namespace
} // namespace tav
