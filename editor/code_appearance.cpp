/*
 * Keeps two sets of colours and fonts apart: the stored table in Settings, which styles the code
 * editor, and AppearanceWorkStyles, which the window edits and the preview shows. Opening the
 * window copies stored to work, CodeAppearanceEvent changes the work copy and refreshes the
 * controls and preview, and ApplyAppearance copies work back to stored and restyles the editor.
 * ApplyEditorStyles serves both, given a gadget and a table. Kind numbers index the style table
 * and are neither list rows nor Scintilla style numbers; small functions translate between the
 * three. The code font is the exception, as ChooseCodeFont writes it to Settings at once.
 */
#include "editor/code_appearance.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "editor/code_editor.h"
#include "editor/gadget_table.h"
#include "editor/line_styler.h"
#include "platform/ui/ui.h"
#include "shell/menus.h"
#include "shell/status_bar.h"
#include "shell/windows.h"

namespace tav {
namespace {

constexpr int AppearanceWindow = WindowCodeAppearance;
constexpr int Preview = GadgetAppearancePreview;
constexpr int kNoValueTips = 10000000; // ms: a rest so long that no tip ever shows
constexpr int kBackgroundKind = 9;
constexpr int kHoverTipKind = 14;

// The index is the kind number, which also indexes the style table, so entries can't be reordered
// for looks; the list's order is set by kRowKinds.
const char16_t *const kKindNames[kStyleKindCount] = {
    u"Normal text",       u"Reserved words (commands)",
    u"Functions",         u"Comments",
    u"Quoted text",       u"Numbers",
    u"Operators",         u"Labels",
    u"Line numbers",      u"Background",
    u"Trace / step line", u"Breakpoint line",
    u"Selected text",     u"Your SUB / FUNCTION names",
    u"Hover value tip"};

// The kinds in the order the window lists them: the SUB / FUNCTION names after the labels.
constexpr int kRowKinds[kStyleKindCount] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 8, 9, 10, 11, 12, 14};

// The preview's sample program: fields separated by "~", each a style digit followed by its
// text, "n" a line end, "^" a double quote.
constexpr std::u16string_view kCodedSample =
    u"1' Blink the LED and count~n"
    u"~4SETPIN~0 GP25~6,~0 ~4DOUT~n"
    u"~0count% ~6=~0 ~30~n"
    u"~4Do~n"
    u"~0  ~5PIN~6(~0GP25~6)~0 ~6=~0 ~31~0 ~6-~0 ~5PIN~6(~0GP25~6)~n"
    u"~0  ~4Inc~0 count%~n"
    u"~0  ~8ShowCount~0 count%~n"
    u"~0  ~4Pause~0 ~3500~n"
    u"~4Loop~0 ~4Until~0 count% ~6>=~0 ~310~n"
    u"~7Done:~n"
    u"~4End~n"
    u"~n"
    u"~4Sub~0 ~8ShowCount~0 n%~n"
    u"~0  ~4Print~0 ~2^Blinks: ^~6;~0 n%~6;~0 ~2^  ^~6;~0 ~5Time$~n"
    u"~4End Sub~n";
// Fields after the 80th are dropped from the preview, so a longer sample needs a higher limit.
constexpr int kMaxSampleFields = 80;
constexpr int kSampleTraceLine = 4;      // marker 2: the executing line's background
constexpr int kSampleBreakpointLine = 7; // marker 1: the breakpoint line's background

// Which kinds the window lets the user change how.
bool TakesTextColour(int kind) {
    // Kinds 9 to 12 and 14 offer a background only; kind 8, the line numbers, is the one kind that
    // offers both colours.
    return kind <= 8 || kind == 13;
}
bool TakesBackColour(int kind) {
    return kind >= 8 && kind != 13;
}
// Covers bold, italic, capitals and an own font alike, for the kinds that are words in the code.
bool TakesEmphasis(int kind) {
    return kind <= 7 || kind == 13;
}

const GadgetSpec kAppearanceGadgets[] = {
    {GadgetKind::ListView, GadgetAppearanceKinds, 10, 10, 180, 300, u"", GadgetKeepSelection},
    {GadgetKind::Label, GadgetAppearanceKindLabel, 205, 12, 440, 22, u"", 0},
    {GadgetKind::Button, GadgetAppearanceTextColour, 205, 42, 150, 26, u"Text Colour...", 0},
    {GadgetKind::Label, GadgetAppearanceTextSwatch, 365, 44, 70, 22, u"", GadgetBorder},
    {GadgetKind::Button, GadgetAppearanceBackColour, 205, 76, 150, 26, u"Background Colour...", 0},
    {GadgetKind::Label, GadgetAppearanceBackSwatch, 365, 78, 70, 22, u"", GadgetBorder},
    {GadgetKind::CheckBox, GadgetAppearanceBold, 205, 112, 90, 22, u"Bold", 0},
    {GadgetKind::CheckBox, GadgetAppearanceItalic, 305, 112, 90, 22, u"Italic", 0},
    {GadgetKind::Label, GadgetAppearanceCapitalsLabel, 205, 146, 70, 22, u"Capitals:", 0},
    {GadgetKind::Combo, GadgetAppearanceCapitals, 280, 140, 155, 28, u"", 0}, // GTK: 28 high
    {GadgetKind::Label, GadgetAppearanceFontLabel, 205, 180, 40, 22, u"Font:", 0},
    {GadgetKind::Label, GadgetAppearanceFontName, 250, 180, 395, 22, u"", 0},
    {GadgetKind::Button, GadgetAppearanceChooseFont, 205, 206, 120, 26, u"Choose Font...", 0},
    {GadgetKind::Button, GadgetAppearanceUseCodeFont, 335, 206, 120, 26, u"Use Code Font", 0},
    {GadgetKind::Button, GadgetAppearanceCodeFont, 465, 206, 180, 26, u"Code Font and Size...", 0},
    {GadgetKind::Label, GadgetAppearanceReadyLabel, 10, 318, 180, 20, u"Ready-made colours:", 0},
    {GadgetKind::Button, GadgetAppearanceLight, 10, 340, 85, 26, u"Light", 0},
    {GadgetKind::Button, GadgetAppearanceDark, 105, 340, 85, 26, u"Dark", 0},
    {GadgetKind::CodeEditor, Preview, 205, 245, 440, 205, u"", 0},
    {GadgetKind::CheckBox, GadgetAppearanceHover, 6, 376, 198, 22, u"Hover values while paused", 0},
    {GadgetKind::Label, GadgetAppearanceHoverLabel, 10, 404, 70, 20, u"after (ms):", 0},
    // GTK's spin box with its two buttons needs 118 x 34 pixels, not Windows' 80 x 22.
    {GadgetKind::Spin, GadgetAppearanceHoverDelay, 82, 395, 118, 34, u"", 0},
    {GadgetKind::Button, GadgetAppearanceDefaults, 10, 462, 120, 28, u"Defaults", 0},
    {GadgetKind::Button, GadgetAppearanceOk, 385, 462, 80, 28, u"OK", 0},
    {GadgetKind::Button, GadgetAppearanceCancel, 475, 462, 80, 28, u"Cancel", 0},
    {GadgetKind::Button, GadgetAppearanceApply, 565, 462, 80, 28, u"Apply", 0},
};

struct GadgetTip {
    int Gadget;
    const char16_t *Tip;
};
const GadgetTip kAppearanceTips[] = {
    {GadgetAppearanceCapitals, u"How these words are shown (the file keeps what you typed)"},
    {GadgetAppearanceChooseFont,
     u"A different font for this kind of word (the size stays the code font's)"},
    {GadgetAppearanceCodeFont,
     u"The font and size for the whole code window (the same as Options > Font)"},
    {GadgetAppearanceHover,
     u"Rest the mouse on a variable while the program is stopped: a tip shows its value"},
    {GadgetAppearanceDefaults,
     u"Tavrino's usual colours (the same as Light), every kind back to the code font"},
};

// The marker numbers must match those ApplyEditorStyles colours, 1 for the breakpoint line and 2
// for the trace line, since the preview goes through the same function as the editor.
void SetUpPreview() {
    // Tavrino styles the preview once; its notifications need no answer.
    SetEditorCallback(Preview, [](int, const EditorNotification &) {});
    SciSetMarginType(Preview, 0, SciMarginNumber);
    // With an empty mask the number margin draws no marker symbols.
    SciSetMarginMask(Preview, 0, 0);
    SciSetMarginWidth(Preview, 1, 0);
    SciSetMarginWidth(Preview, 2, 0);
    SciMarkerDefine(Preview, 1, SciMarkBackground);
    SciMarkerDefine(Preview, 2, SciMarkBackground);
    SciSetEolMode(Preview, SciEolLf);
}

// Runs once; later openings show the same hidden window again. If the window can't be opened it
// returns early, and OpenCodeAppearanceDialog finds that out by testing for the window.
void BuildAppearanceWindow() {
    if (OpenStyledWindow(AppearanceWindow) < 0)
        return;
    CreateGadgets(AppearanceWindow, kAppearanceGadgets);
    // Rows are added in list order, because AppearanceListKind turns the selected row number back
    // into a kind.
    for (int row = 0; row < kStyleKindCount; ++row)
        AddGadgetItem(GadgetAppearanceKinds, -1, StyleKindName(AppearanceListKind(row)));
    // Every kind's name whole in the list ("Reserved words (commands)"): the list and the
    // window grow when this desktop's font needs it.
    WidenForText(GadgetAppearanceKinds, false);
    for (const char16_t *item : {u"As typed", u"CAPITALS", u"lower case"})
        AddGadgetItem(GadgetAppearanceCapitals, -1, item);
    for (const GadgetTip &tip : kAppearanceTips)
        SetGadgetToolTip(tip.Gadget, tip.Tip);
    SetGadgetRange(GadgetAppearanceHoverDelay, 100, 3000);
    if (FontExists(FontPinLabels))
        SetGadgetFont(GadgetAppearanceKindLabel, FontPinLabels);
    SetUpPreview();
    // The sample is written a single time; later changes reach it as new style settings, with the
    // text and its style runs left alone.
    AppearanceSampleText();
    AddWindowShortcuts(AppearanceWindow); // Esc: as Cancel
}

// A colour that the kind lacks leaves its button greyed but takes the swatch away, so no stale
// colour is shown.
void ShowSwatch(int button, int swatch, bool available, int colour) {
    DisableGadget(button, !available);
    HideGadget(swatch, !available);
    if (available)
        SetGadgetColor(swatch, ColorRole::Back, WindowsColourToRgb(colour));
}

} // namespace

Text StyleKindName(int kind) {
    return kind >= 0 && kind < kStyleKindCount ? Text(kKindNames[kind]) : Text();
}

// Row 8 gives kind 13 and row 9 gives kind 8. A row outside the list falls back to kind 0.
int AppearanceListKind(int row) {
    return row >= 0 && row < kStyleKindCount ? kRowKinds[row] : 0;
}

// The inverse of AppearanceListKind, so kind 13 gives row 8. An unknown kind selects the first
// row.
int AppearanceListIndex(int kind) {
    for (int row = 0; row < kStyleKindCount; ++row) {
        if (kRowKinds[row] == kind)
            return row;
    }
    return 0;
}

// Meant for kinds 0 to 7 and 13. The others have no text style of their own and would land on
// StyleNormal, so the loop in ApplyEditorStyles leaves them out.
int ScintillaStyleForKind(int kind) {
    switch (kind) {
    case 1:
        return StyleKeyword;
    case 2:
        return StyleFunction;
    case 3:
        return StyleComment;
    case 4:
        return StyleString;
    case 5:
        return StyleNumber;
    case 6:
        return StyleOperator;
    case 7:
        return StyleLabel;
    case 13:
        return StyleSubName;
    default:
        return StyleNormal;
    }
}

// Works from the general to the particular: default style, all styles, word kinds, then margin,
// markers, selection and tip. Gadgets that don't exist or aren't code editors are ignored.
void ApplyEditorStyles(int gadget, const StyleTableArray &styles) {
    if (!GadgetExists(gadget) || GetGadgetKind(gadget) != GadgetKind::CodeEditor)
        return;
    // A missing font name is filled in in Settings itself, so styling the preview can change the
    // stored font too.
    EditorSettings &e = Settings.Editor;
    if (e.CodeFontName.empty())
        e.CodeFontName = u"Consolas";
    const bool codeBold = (e.CodeFontStyle & kFontStyleBold) != 0;
    const bool codeItalic = (e.CodeFontStyle & kFontStyleItalic) != 0;
    auto rgb = [](int colour) { return WindowsColourToRgb(colour); };

    // The code font and the two main colours on the default style, then on every style.
    SciStyleSetFont(gadget, SciStyleDefault, e.CodeFontName);
    SciStyleSetSize(gadget, SciStyleDefault, e.CodeFontSize);
    SciStyleSetBold(gadget, SciStyleDefault, codeBold);
    SciStyleSetItalic(gadget, SciStyleDefault, codeItalic);
    SciStyleSetFore(gadget, SciStyleDefault, rgb(styles[0].Fore));
    SciStyleSetBack(gadget, SciStyleDefault, rgb(styles[kBackgroundKind].Back));
    // Copies the default style over every other style. Whatever is set for a single style must
    // come after this, or it is lost.
    SciStyleClearAll(gadget);

    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 13}) {
        const StyleRecord &r = styles[size_t(kind)];
        const int style = ScintillaStyleForKind(kind);
        SciStyleSetFore(gadget, style, rgb(r.Fore));
        // Bold and italic add to the code font's: with a bold code font every kind is bold, and a
        // kind's own setting can't turn that off.
        SciStyleSetBold(gadget, style, r.Bold || codeBold);
        SciStyleSetItalic(gadget, style, r.Italic || codeItalic);
        // A Case outside 0 to 2 shows the words as typed instead of passing a bad value on.
        SciStyleSetCase(gadget, style, r.Case >= 0 && r.Case <= 2 ? r.Case : SciCaseMixed);
        // With no font of its own the kind keeps the one SciStyleClearAll gave it. The size is
        // never set per kind, so it stays the code font's.
        if (!r.FontName.empty())
            SciStyleSetFont(gadget, style, r.FontName);
    }

    SciStyleSetFore(gadget, SciStyleLineNumber, rgb(styles[8].Fore));
    SciStyleSetBack(gadget, SciStyleLineNumber, rgb(styles[8].Back));
    SciMarkerSetBack(gadget, 2, rgb(styles[10].Back));
    SciMarkerSetBack(gadget, 1, rgb(styles[11].Back));
    SciSetSelBack(gadget, true, rgb(styles[12].Back));
    SciSetCaretFore(gadget, rgb(styles[0].Fore));

    const StyleRecord &tip = styles[kHoverTipKind];
    SciStyleSetFore(gadget, SciStyleCallTip, rgb(tip.Fore));
    SciStyleSetBack(gadget, SciStyleCallTip, rgb(tip.Back));
    // Unlike the word kinds, the tip takes bold and italic from its own record alone, which undoes
    // what a bold code font passed on.
    SciStyleSetBold(gadget, SciStyleCallTip, tip.Bold != 0);
    SciStyleSetItalic(gadget, SciStyleCallTip, tip.Italic != 0);
    if (!tip.FontName.empty())
        SciStyleSetFont(gadget, SciStyleCallTip, tip.FontName);
    // The tip's colours are set on its style and on the call tip itself; a change to one pair
    // belongs in the other as well.
    SciCallTipSetBack(gadget, rgb(tip.Back));
    SciCallTipSetFore(gadget, rgb(tip.Fore));

    // Only the real editor gets a rest time. Switched off means 10,000,000 ms, close to 2.8 hours
    // without moving the mouse.
    if (gadget == GadgetCodeEditor)
        SciSetMouseDwellTime(gadget, e.HoverValues ? e.HoverDelay : kNoValueTips);
}

// Reads the stored table, so edits in the window show up here only after ApplyAppearance has
// copied them over.
void EditorApplyStyles() {
    if (!GadgetExists(GadgetCodeEditor))
        return;
    ApplyEditorStyles(GadgetCodeEditor, Settings.Editor.StyleTable);
    SetLineNumberMargin(GadgetCodeEditor);
    EditorRestyleAll();
}

// Takes effect as soon as the font is chosen, without waiting for Apply or OK, and the window's
// Cancel does not bring the old font back.
void ChooseCodeFont() {
    EditorSettings &e = Settings.Editor;
    FontChoice font;
    font.Name = e.CodeFontName;
    font.Size = e.CodeFontSize;
    // Other style bits are masked off on the way in and on the way out, so only bold and italic
    // are ever stored from here.
    font.Style = e.CodeFontStyle & (kFontStyleBold | kFontStyleItalic);
    if (!FontRequester(font))
        return;
    e.CodeFontName = font.Name;
    e.CodeFontSize = std::clamp(font.Size, 6, 72); // the range the settings file accepts
    e.CodeFontStyle = font.Style & (kFontStyleBold | kFontStyleItalic);
    EditorApplyStyles();
    SetStatusText(u"Code font: " + e.CodeFontName + u" " + DecimalText(e.CodeFontSize));
    // The window's font line and its preview both depend on the code font, so they are refreshed
    // if the window is showing.
    if (WindowExists(AppearanceWindow) && IsWindowVisible(AppearanceWindow)) {
        ShowAppearanceKind();
        AppearancePreviewStyles();
    }
}

// Splits the coded sample into plain text and a list of runs, then writes the text and styles it
// run by run. "4SETPIN" becomes the 6 bytes of SETPIN in style 4.
void AppearanceSampleText() {
    if (!GadgetExists(Preview))
        return;
    std::string text;
    std::vector<std::pair<int, int>> runs; // length in bytes, style
    size_t start = 0;
    for (int field = 0; field < kMaxSampleFields && start < kCodedSample.size(); ++field) {
        size_t end = kCodedSample.find(u'~', start);
        if (end == std::u16string_view::npos)
            end = kCodedSample.size();
        const std::u16string_view coded = kCodedSample.substr(start, end - start);
        start = end + 1;
        // A line end is a field holding just "n"; sample text can't be mistaken for it, as it has
        // a digit in front.
        if (coded == u"n") {
            text += '\n';
            runs.emplace_back(1, StyleNormal);
        } else if (!coded.empty()) {
            Text piece(coded.substr(1));
            std::replace(piece.begin(), piece.end(), u'^', u'"');
            const std::string utf8 = TextToUtf8(piece);
            text += utf8;
            // The digit is passed on as a Scintilla style number, not a kind: SETPIN has digit 4,
            // while kind 4 is quoted text. The length is counted in UTF-8 bytes because
            // Scintilla's positions are bytes.
            runs.emplace_back(int(utf8.size()), coded[0] - u'0');
        }
    }
    // Scintilla refuses changes to a read-only text, so the lock comes off first and goes back on
    // at the end.
    SciSetReadOnly(Preview, false);
    SciSetText(Preview, text);
    // Each SciSetStyling call goes on where the last one ended, so the runs must cover the text in
    // order and without gaps.
    SciStartStyling(Preview, 0);
    for (const auto &[length, style] : runs)
        SciSetStyling(Preview, length, style);
    SciMarkerAdd(Preview, kSampleTraceLine, 2);
    SciMarkerAdd(Preview, kSampleBreakpointLine, 1);
    SciSetSelection(Preview, 0, 0);
    SciSetReadOnly(Preview, true);
}

void AppearancePreviewStyles() {
    if (!GadgetExists(Preview))
        return;
    ApplyEditorStyles(Preview, AppearanceWorkStyles);
    SetLineNumberMargin(Preview);
}

// Redraws the controls from the work record of the current kind and changes no setting. It is
// called after each edit, so what a control may do always follows from the record.
void ShowAppearanceKind() {
    if (!WindowExists(AppearanceWindow))
        return;
    const int kind = std::clamp(AppearanceKind, 0, kStyleKindCount - 1);
    const StyleRecord &r = AppearanceWorkStyles[size_t(kind)];
    const EditorSettings &e = Settings.Editor;
    SetGadgetText(GadgetAppearanceKindLabel, StyleKindName(kind));
    ShowSwatch(GadgetAppearanceTextColour, GadgetAppearanceTextSwatch, TakesTextColour(kind),
               r.Fore);
    ShowSwatch(GadgetAppearanceBackColour, GadgetAppearanceBackSwatch, TakesBackColour(kind),
               r.Back);
    const bool emphasis = TakesEmphasis(kind);
    SetGadgetState(GadgetAppearanceBold, r.Bold);
    SetGadgetState(GadgetAppearanceItalic, r.Italic);
    SetGadgetState(GadgetAppearanceCapitals, r.Case >= 0 && r.Case <= 2 ? r.Case : 0);
    for (int g : {GadgetAppearanceBold, GadgetAppearanceItalic, GadgetAppearanceCapitals,
                  GadgetAppearanceChooseFont})
        DisableGadget(g, !emphasis);
    // Offered only when there is an own font to give up.
    DisableGadget(GadgetAppearanceUseCodeFont, !emphasis || r.FontName.empty());
    const Text size = DecimalText(e.CodeFontSize);
    // The dash stays for kinds that take no font. For the others the size shown is the code
    // font's, even beside a font of their own.
    Text font = u"-";
    if (emphasis && r.FontName.empty())
        font = u"the code font (" + e.CodeFontName + u" " + size + u")";
    else if (emphasis)
        font = r.FontName + u" " + size;
    SetGadgetText(GadgetAppearanceFontName, font);
}

void OpenCodeAppearanceDialog() {
    if (!WindowExists(AppearanceWindow))
        BuildAppearanceWindow();
    // Tested again because building the window may have failed.
    if (!WindowExists(AppearanceWindow))
        return;
    const EditorSettings &e = Settings.Editor;
    // A fresh copy at each opening is what makes Cancel work: edits left in the work table are
    // overwritten here.
    AppearanceWorkStyles = e.StyleTable;
    // The kind chosen last time stays selected; only a number outside the table goes back to 0.
    if (AppearanceKind < 0 || AppearanceKind >= kStyleKindCount)
        AppearanceKind = 0;
    SetGadgetState(GadgetAppearanceKinds, AppearanceListIndex(AppearanceKind));
    SetGadgetState(GadgetAppearanceHover, e.HoverValues ? 1 : 0);
    SetGadgetState(GadgetAppearanceHoverDelay, e.HoverDelay);
    SetGadgetText(GadgetAppearanceHoverDelay, DecimalText(e.HoverDelay));
    ShowAppearanceKind();
    AppearancePreviewStyles();
    HideWindow(AppearanceWindow, false);
    ActivateWindow(AppearanceWindow);
}

void CloseCodeAppearanceDialog() {
    if (WindowExists(AppearanceWindow))
        HideWindow(AppearanceWindow, true);
}

void ApplyAppearance() {
    EditorSettings &e = Settings.Editor;
    e.StyleTable = AppearanceWorkStyles;
    e.HoverValues = GetGadgetState(GadgetAppearanceHover) != 0;
    e.HoverDelay = GetGadgetState(GadgetAppearanceHoverDelay);
    // A delay out of range becomes 600 and is not moved to the nearest limit: 50 gives 600, not
    // 100.
    if (e.HoverDelay < 100 || e.HoverDelay > 3000)
        e.HoverDelay = 600;
    EditorApplyStyles();
    SetStatusText(u"Code appearance applied (kept in Tavrino.ini)");
}

// Edits go to the kind that was current when the event came in. Cases that break reach the refresh
// at the end; those that return skip it.
void CodeAppearanceEvent(int gadget) {
    const int kind = std::clamp(AppearanceKind, 0, kStyleKindCount - 1);
    StyleRecord &r = AppearanceWorkStyles[size_t(kind)];
    switch (gadget) {
    case GadgetAppearanceKinds:
        // A negative state, as with no row selected, is read as the first row. The record r still
        // belongs to the old kind here, but the refresh looks the new one up by itself.
        AppearanceKind = AppearanceListKind(std::max(0, GetGadgetState(GadgetAppearanceKinds)));
        break;
    case GadgetAppearanceTextColour:
    case GadgetAppearanceBackColour: {
        int &colour = gadget == GadgetAppearanceTextColour ? r.Fore : r.Back;
        const int chosen = ColorRequester(WindowsColourToRgb(colour));
        // A negative result means no colour was picked, and the old one stays.
        if (chosen >= 0)
            colour = RgbToWindowsColour(chosen);
        break;
    }
    case GadgetAppearanceBold:
        r.Bold = GetGadgetState(gadget) ? 1 : 0;
        break;
    case GadgetAppearanceItalic:
        r.Italic = GetGadgetState(gadget) ? 1 : 0;
        break;
    case GadgetAppearanceCapitals: {
        const int item = GetGadgetState(gadget);
        if (item >= 0 && item <= 2)
            r.Case = item;
        break;
    }
    case GadgetAppearanceChooseFont: {
        FontChoice font;
        font.Name = r.FontName.empty() ? Settings.Editor.CodeFontName : r.FontName;
        font.Size = Settings.Editor.CodeFontSize;
        // Only the name is taken from the requester; a size or style picked there has no effect on
        // the kind.
        if (FontRequester(font))
            r.FontName = font.Name;
        break;
    }
    case GadgetAppearanceUseCodeFont:
        r.FontName.clear();
        break;
    case GadgetAppearanceCodeFont:
        ChooseCodeFont();
        break;
    case GadgetAppearanceLight:
    case GadgetAppearanceDefaults:
        // Both themes replace the work table alone, so the editor keeps its colours until Apply or
        // OK.
        SetEditorTheme(AppearanceWorkStyles, false);
        break;
    case GadgetAppearanceDark:
        SetEditorTheme(AppearanceWorkStyles, true);
        break;
    case GadgetAppearanceOk:
        // The settings have to be stored before the window is hidden, and with it hidden there is
        // nothing left to refresh.
        ApplyAppearance();
        CloseCodeAppearanceDialog();
        return;
    case GadgetAppearanceCancel:
        CloseCodeAppearanceDialog();
        return;
    case GadgetAppearanceApply:
        ApplyAppearance();
        break;
    default:
        return; // labels, swatches, the preview; the hover boxes wait for Apply or OK
    }
    // The controls come from the record just changed, and the preview is restyled from the whole
    // work table, so a theme shows at once in all its kinds.
    ShowAppearanceKind();
    AppearancePreviewStyles();
}

} // namespace tav
