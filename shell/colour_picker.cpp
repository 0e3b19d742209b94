/*
 * Mixes a colour from three sliders or the system colour box and offers it as text in three
 * notations. PickerRed, PickerGreen and PickerBlue hold the colour; a change is stored there
 * first, then ColourPickerUpdate rewrites the sliders, labels, fields and swatch from them. The
 * copy buttons take their text from the fields, so they depend on that update having run, as
 * ShowColourPicker makes sure before revealing the window.
 */
#include "shell/colour_picker.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ids.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"
#include "shell/windows.h"

namespace tav {

namespace {

// Each part must be 0 to 255, or it would spill into its neighbour. 0, 60, 0 gives 60 * 256 =
// 15360.
int ColourNumber(int red, int green, int blue) {
    return red * 65536 + green * 256 + blue;
}

// Kept in the order of the slider and label gadgets, so one index serves the value and its
// gadgets.
int *const kComponents[3] = {&PickerRed, &PickerGreen, &PickerBlue};

constexpr const char16_t *kPickerHint =
    u"Paste into the code, e.g. COLOUR RGB(0, 60, 0) or COLOUR 15360";
constexpr const char16_t *kCopyCaptions[3] = {u"Copy RGB", u"Copy number", u"Copy hex"};

void BuildColourPickerWindow() {
    // The right-hand column is 80 wide and the window 380 wide, unless this desktop's font
    // needs more for the button captions or the hint.
    int column = 80;
    for (const char16_t *caption : kCopyCaptions)
        column = std::max(column, MeasureText(-1, caption).Width + 16);
    // 290 is where the right-hand column starts and 10 the margin after it, so a column of 80
    // gives exactly 380; a wider caption or hint widens the window.
    const int width = std::max({380, 290 + column + 10, MeasureText(-1, kPickerHint).Width + 24});
    if (OpenStyledWindow(WindowColourPicker, width) < 0)
        return;
    const GadgetParent parent(WindowColourPicker);
    for (int i = 0; i < 3; ++i) {
        CreateGadget(GadgetKind::Label, GadgetPickerRedLabel + i, parent, 10, 14 + 30 * i, 46, 18);
        // 30 high around the row's 24: a GTK slider needs that much to be drawn at all.
        CreateGadget(GadgetKind::TrackBar, GadgetPickerRed + i, parent, 56, 7 + 30 * i, 220, 30);
        SetGadgetRange(GadgetPickerRed + i, 0, 255);
    }
    CreateGadget(GadgetKind::Canvas, GadgetPickerSwatch, parent, 290, 10, column, 54);
    CreateGadget(GadgetKind::Button, GadgetPickerPick, parent, 290, 70, column, 26, u"Pick...");
    SetGadgetToolTip(GadgetPickerPick, u"Choose from the Windows colour box");
    for (int i = 0; i < 3; ++i) {
        // Read-only, since typed text would not be carried back into the three values.
        CreateGadget(GadgetKind::TextField, GadgetPickerFieldBase + i, parent, 10, 110 + 32 * i,
                     270, 24, {}, GadgetReadOnly);
        CreateGadget(GadgetKind::Button, GadgetPickerCopyBase + i, parent, 290, 109 + 32 * i,
                     column, 26, kCopyCaptions[i]);
    }
    CreateGadget(GadgetKind::Label, UiAny, parent, 10, 208, width - 20, 18, kPickerHint);
}

} // namespace

Text PickerRgbText(int red, int green, int blue) {
    return u"RGB(" + DecimalText(red) + u", " + DecimalText(green) + u", " + DecimalText(blue) +
           u")";
}

Text PickerNumberText(int red, int green, int blue) {
    return DecimalText(ColourNumber(red, green, blue));
}

// Six digits keep the leading zeros: 0, 60, 0 gives "&H003C00".
Text PickerHexText(int red, int green, int blue) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&H%06X", unsigned(ColourNumber(red, green, blue)));
    return Utf8ToText(buffer);
}

void ShowColourPicker() {
    if (!WindowExists(WindowColourPicker))
        BuildColourPickerWindow();
    if (!WindowExists(WindowColourPicker))
        return;
    ColourPickerUpdate();
    HideWindow(WindowColourPicker, false);
    ActivateWindow(WindowColourPicker);
}

void ColourPickerUpdate() {
    if (!WindowExists(WindowColourPicker))
        return;
    static const char16_t *const letters[3] = {u"R ", u"G ", u"B "};
    for (int i = 0; i < 3; ++i) {
        SetGadgetText(GadgetPickerRedLabel + i, letters[i] + DecimalText(*kComponents[i]));
        SetGadgetState(GadgetPickerRed + i, *kComponents[i]);
    }
    SetGadgetText(GadgetPickerFieldBase, PickerRgbText(PickerRed, PickerGreen, PickerBlue));
    SetGadgetText(GadgetPickerFieldBase + 1, PickerNumberText(PickerRed, PickerGreen, PickerBlue));
    SetGadgetText(GadgetPickerFieldBase + 2, PickerHexText(PickerRed, PickerGreen, PickerBlue));
    // The swatch's width is read back from the gadget because the column may have been widened for
    // the captions; its height is fixed.
    SetGadgetImage(GadgetPickerSwatch,
                   MakeImage(GadgetWidth(GadgetPickerSwatch), 54,
                             uint32_t(ColourNumber(PickerRed, PickerGreen, PickerBlue))));
}

void ColourPickerEvent(const WindowEvent &event) {
    // The Pick and copy branches don't test the event type, so moving the focus to a button would
    // otherwise set it off.
    if (event.Type == EventType::Focus || event.Type == EventType::LostFocus)
        return;
    const int g = event.Gadget;
    if (g >= GadgetPickerRed && g <= GadgetPickerBlue) {
        *kComponents[g - GadgetPickerRed] = std::clamp(GetGadgetState(g), 0, 255);
        ColourPickerUpdate();
        return;
    }
    if (g == GadgetPickerPick) {
        const int chosen = ColorRequester(ColourNumber(PickerRed, PickerGreen, PickerBlue));
        // A negative result means no colour was chosen, and the present one stays.
        if (chosen < 0)
            return;
        // Undoes ColourNumber: 15360 splits into 0, 60 and 0.
        PickerRed = (chosen >> 16) & 255;
        PickerGreen = (chosen >> 8) & 255;
        PickerBlue = chosen & 255;
        ColourPickerUpdate();
        return;
    }
    if (g >= GadgetPickerCopyBase && g < GadgetPickerCopyBase + 3) {
        // Button and field share an offset from their base, so the caption order must follow the
        // field order set in ColourPickerUpdate.
        const Text text = GetGadgetText(GadgetPickerFieldBase + (g - GadgetPickerCopyBase));
        SetClipboardText(text);
        SetStatusText(u"Copied " + text);
    }
}

} // namespace tav
