// The Display window (window 15): the panel picture enlarged by the zoom and darkened by the
// backlight, or several chip-select panels side by side, rebuilt on the fast timer only when
// the display changed.
#include "core/ids.h"
#include "core/text.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "platform/ui/ui.h"
#include "core/board_commands.h"
#include "core/host.h"
#include "core/settings_record.h"
#include "interpreter/interrupt_sources.h"
#include "core/run_state.h"

#include <algorithm>

namespace tav {

int64_t DisplayMouseX = 0;
int64_t DisplayMouseY = 0;
// The buttons as of the last poll that saw a change; PollDisplayMouse compares against them to
// tell a new press from a held button.
int DisplayMouseButtons = 0;

namespace {

constexpr int MinWindowWidth = 560;

// Resizes only on a real difference, so the frequent refreshes leave a window of the right size
// alone.
void ResizeDisplayWindowTo(int width, int height) {
    if (WindowWidth(WindowDisplay) != width || WindowHeight(WindowDisplay) != height)
        ResizeWindow(WindowDisplay, UiKeep, UiKeep, width, height);
}


} // namespace

void SyncDisplayChoosers() {
    if (!GadgetExists(GadgetDisplayPanel))
        return;
    // Item 0 is set first and the search starts at 1, so a PanelName that matches no item leaves
    // the chooser on item 0.
    SetGadgetState(GadgetDisplayPanel, 0);
    const int items = CountGadgetItems(GadgetDisplayPanel);
    for (int i = 1; i < items; ++i) {
        if (GetGadgetItemText(GadgetDisplayPanel, i) == PanelName) {
            SetGadgetState(GadgetDisplayPanel, i);
            break;
        }
    }
    const int orientations = CountGadgetItems(GadgetDisplayOrientation);
    for (int i = 0; i < orientations && i < 4; ++i) {
        if (GetGadgetItemText(GadgetDisplayOrientation, i) == PanelOrientation) {
            SetGadgetState(GadgetDisplayOrientation, i);
            break;
        }
    }
}

void UpdatePanelInfoText() {
    if (!GadgetExists(GadgetDisplayInfo))
        return;
    if (DisplayWidth < 1) {
        SetGadgetText(GadgetDisplayInfo, u"No panel: choose one here or use OPTION LCDPANEL");
        return;
    }
    Text info = PanelName + u"  " + DecimalText(DisplayWidth) + u" x " + DecimalText(DisplayHeight);
    if (DisplayMonochrome)
        info += u"  (monochrome)";
    info += u"   shown x" + DecimalText(DisplayZoom);
    SetGadgetText(GadgetDisplayInfo, info);
}

void ComposeMultiPanelImage() {
    int zoom = DisplayZoom;
    // Three panels 320 wide at zoom 2 need 3 * (640 + 8) = 1944 pixels, over 1400, so the zoom
    // drops to 1 and they take 984. Zoom 1 is kept however wide the row gets.
    while (zoom >= 2 && PanelCount * (DisplayWidth * zoom + 8) > 1400)
        --zoom;
    // The reduced zoom is stored back because PollDisplayMouse divides by DisplayZoom and must use
    // the scale really drawn.
    DisplayZoom = zoom;
    const int64_t w = DisplayWidth * zoom, h = DisplayHeight * zoom;
    // Panels are 8 pixels apart with no gap after the last: two of 320 give 2 * 328 - 8 = 648. The
    // 18 extra rows on top hold the labels.
    Image* composed = CreateImage(ImageDisplayWindow, int(PanelCount * (w + 8) - 8), int(h + 18),
                                  0x3C3C3C);
    if (!composed)
        return;
    for (int i = 0; i < PanelCount && i < MaxPanels; ++i) {
        const Image* stored = FindImage(PanelImages[i]);
        // A panel without a stored picture leaves its place grey; the others don't move up, since
        // x depends on i alone.
        if (!stored)
            continue;
        const int64_t x = i * (w + 8);
        if (zoom >= 2)
            RasterBlit(*composed, RasterZoom(*stored, zoom), x, 18);
        else
            RasterBlit(*composed, *stored, x, 18);
        const bool picked = (SelectedPanelMask & (1u << i)) != 0;
        Text label = u"CS GP" + DecimalText(PanelCsPins[i]);
        if (picked)
            label += u" low: picked";
        if (i == TouchPanelIndex)
            label += u" + touch";
        DrawFontRecordText(*composed, x + 2, 1, label, BuiltinFonts[1], 1,
                           picked ? 0x00FF50u : 0xC8C8C8u);
    }
    // The height is the 62 above the picture, the h + 18 of the picture itself and 8 below it.
    ResizeDisplayWindowTo(std::max<int>(MinWindowWidth, composed->Width + 16), int(h + 88));
    ResizeGadget(GadgetDisplayImage, 8, 62, composed->Width, composed->Height);
    SetGadgetImage(GadgetDisplayImage, *composed);
}

void RefreshDisplayWindow() {
    // Comes before the DisplayChanged test so that what an automatic merge draws is shown in this
    // same refresh.
    RunDueAutoMerge();
    if (!DisplayChanged)
        return;
    // Returns with DisplayChanged still set, so drawing done while the window is hidden isn't
    // forgotten.
    if (!WindowExists(WindowDisplay) || !DisplayWindowShown)
        return; // drawn when the window is shown
    // Cleared before the work: if the copy below fails, it isn't tried again until something sets
    // the flag anew.
    DisplayChanged = 0;
    const Image* panel = FindImage(ImageDisplayPanel);
    if (DisplayWidth == 0 || !panel) {
        SetGadgetImage(GadgetDisplayImage, Image());
        ResizeWindow(WindowDisplay, UiKeep, UiKeep, MinWindowWidth, 64);
        return;
    }
    if (PanelCount != 0) {
        // The composition reads PanelImages, not the picture being drawn on, so the current
        // drawing has to be saved there first.
        SaveSelectedPanels();
        ComposeMultiPanelImage();
        return;
    }
    const int w = int(DisplayWidth * DisplayZoom), h = int(DisplayHeight * DisplayZoom);
    // Zoom and backlight are applied to a copy, so the panel picture that programs draw on and
    // read back keeps its size and colours.
    if (!CopyImage(ImageDisplayWindow, ImageDisplayPanel))
        return;
    Image* shown = FindImage(ImageDisplayWindow);
    if (DisplayZoom > 1)
        *shown = RasterZoom(*shown, DisplayZoom);
    // Backlight 40 gives 60 * 255 / 100 = 153, and backlight 0 gives the full 255. At 100 the step
    // is skipped.
    if (Backlight < 100)
        RasterDarken(*shown, (100 - Backlight) * 255 / 100);
    // A picture 320 wide at zoom 1 gets the minimum window of 560 and is centred at (560 - 320) /
    // 2 = 120.
    const int width = std::max(MinWindowWidth, w + 16);
    ResizeDisplayWindowTo(width, h + 70);
    ResizeGadget(GadgetDisplayImage, (width - w) / 2, 62, w, h);
    SetGadgetImage(GadgetDisplayImage, *shown);
}

void ShowDisplayWindow(int show) {
    if (!WindowExists(WindowDisplay))
        return;
    // Must be set before the refresh below, which does nothing while the window counts as hidden.
    DisplayWindowShown = show ? 1 : 0;
    if (show) {
        HideWindow(WindowDisplay, false, false); // the keys stay where the user types
        if (GetWindowState(WindowDisplay) == WindowState::Minimized)
            SetWindowState(WindowDisplay, WindowState::Normal);
        // Forces a redraw even if nothing was drawn since the window was last up to date.
        DisplayChanged = 1;
        RefreshDisplayWindow();
    } else {
        HideWindow(WindowDisplay, true);
    }
    if (MenuExists(MenuBarMain))
        Host.UpdateMenuChecks();
}

void TakeDisplaySettings() {
    PanelName = Settings.Board.PanelName;
    PanelOrientation = Settings.Board.PanelOrientation;
    LcdCsPinsText = Settings.Board.LcdCsPinsText;
    // A video board shows its own screen: switch to VGA_1 unless a VGA panel is chosen.
    BoardHooks.SwitchDisplayToVga = [] {
        // rfind with position 0 is a prefix test: VGA_5 is kept, while ILI9341 or no panel at all
        // is replaced. PanelName is read when the hook runs, not when it is installed.
        if (WindowExists(WindowDisplay) && PanelName.rfind(u"VGA_", 0) != 0)
            SetLcdPanel(u"VGA_1", u"LANDSCAPE");
    };
}

int DisplayImageMousePoint(int& dx, int& dy) {
    if (DisplayWidth < 1 || !DisplayWindowShown || !WindowExists(WindowDisplay) ||
        !GadgetExists(GadgetDisplayImage))
        return 0;
    const UiRect image = GadgetScreenRect(GadgetDisplayImage);
    dx = MouseScreenX() - image.X;
    dy = MouseScreenY() - image.Y;
    if (dx < 0 || dy < 0 || dx >= image.Width || dy >= image.Height)
        return 0;
    // dx and dy are still window pixels here, so the caller divides by the zoom. They mean nothing
    // to it when the result is 0.
    return MapPointToTouchPanel(dx, dy);
}

void PollDisplayMouse() {
    // Guards the divisions by DisplayZoom below.
    if (DisplayZoom < 1)
        return;
    int dx = 0, dy = 0, buttons = 0;
    if (DisplayImageMousePoint(dx, dy)) {
        // Whole division maps each zoomed block to one panel pixel: at zoom 3, dx 99 to 101 all
        // give 33.
        DisplayMouseX = dx / DisplayZoom;
        DisplayMouseY = dy / DisplayZoom;
        // The position follows the mouse in any case, but buttons count only while the Display
        // window is active. Otherwise buttons stays 0, which also ends a press when the mouse
        // leaves the picture.
        if (GetActiveWindow() == WindowDisplay)
            buttons = (IsLeftMouseButtonDown() ? 1 : 0) | (IsRightMouseButtonDown() ? 2 : 0) |
                      (IsMiddleMouseButtonDown() ? 4 : 0);
    } else if (DisplayWidth < 1 || !DisplayWindowShown || !WindowExists(WindowDisplay) ||
               !GadgetExists(GadgetDisplayImage)) {
        return; // no picture to be over: nothing changes
    }
    if (buttons == DisplayMouseButtons)
        return;
    // Only the left button going down raises the interrupt, and only when a routine is set;
    // holding it or pressing another button doesn't. The old state is needed here, so it is
    // updated afterwards.
    if ((buttons & 1) && !(DisplayMouseButtons & 1) && !MouseInterruptSub.empty()) {
        MouseInterruptPending = 1;
        SignalInterrupt();
    }
    DisplayMouseButtons = buttons;
}

// This and the three functions below pass through Host, so the other display files need no direct
// tie to the console, dialogs, status text or log.
void WriteDisplayConsoleLine(const Text& message) { Host.ConsoleWriteLine(message); }

void ShowDisplayMessage(const Text& message) { Host.MessageDialog(u"Tavrino - Display", message, 48); }

void ShowDisplayStatus(const Text& message) { Host.SetStatusText(message); }

void LogDisplayActivity(const Text& message) { Host.LogActivity(message); }

} // namespace tav
