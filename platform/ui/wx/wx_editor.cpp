// wx back end: the code editor gadget on wxStyledTextCtrl (Scintilla).
#include "platform/ui/wx/wx_internal.h"

#include <wx/stc/stc.h>

namespace tav {

using namespace wxui;

// Puts a code editor behind plain functions that take a gadget number, look up its
// wxStyledTextCtrl through Stc and pass the call on, doing nothing or returning a neutral value
// when the lookup gives null. In the other direction, BindEditorEvents turns Scintilla's events
// into EditorNotification records, and Notify hands these to the gadget's callback or, without
// one, to the event queue. Dropped files and text come in through a drop target of their own. Two
// pieces of state are kept beside the control: its client data records whether Scintilla's own
// menu is on, and the gadget's Html field holds the call tip's text. Positions and lengths are
// byte offsets into UTF-8 text.
static_assert(SciMarkCircle == wxSTC_MARK_CIRCLE && SciMarkShortArrow == wxSTC_MARK_SHORTARROW &&
              SciMarkBackground == wxSTC_MARK_BACKGROUND &&
              SciMarkCharacter == wxSTC_MARK_CHARACTER &&
              SciMarkBoxPlusConnected == wxSTC_MARK_BOXPLUSCONNECTED &&
              SciMarkNumFolderOpen == wxSTC_MARKNUM_FOLDEROPEN &&
              SciMarkNumFolderEnd == wxSTC_MARKNUM_FOLDEREND &&
              SciMaskFolders == wxSTC_MASK_FOLDERS);
// The Sci constants reach the control as plain ints with no translation, so each one listed must
// equal its wx twin; a mismatch stops the build instead of drawing the wrong shape at run time.
static_assert(SciIndicSquiggle == wxSTC_INDIC_SQUIGGLE &&
              SciIndicStraightBox == wxSTC_INDIC_STRAIGHTBOX &&
              SciIndicFullBox == wxSTC_INDIC_FULLBOX);
static_assert(SciStyleDefault == wxSTC_STYLE_DEFAULT &&
              SciStyleLineNumber == wxSTC_STYLE_LINENUMBER &&
              SciStyleCallTip == wxSTC_STYLE_CALLTIP);
static_assert(SciFoldLevelBase == wxSTC_FOLDLEVELBASE &&
              SciFoldLevelHeaderFlag == wxSTC_FOLDLEVELHEADERFLAG &&
              SciFoldFlagLineAfterContracted == wxSTC_FOLDFLAG_LINEAFTER_CONTRACTED &&
              SciAutomaticFoldChange == wxSTC_AUTOMATICFOLD_CHANGE &&
              SciFoldActionExpand == wxSTC_FOLDACTION_EXPAND);
// These bits matter in the other direction: a Modified notification carries the control's
// modification type unchanged, and its receiver tests it against the Sci names.
static_assert(SciModInsertText == wxSTC_MOD_INSERTTEXT &&
              SciModDeleteText == wxSTC_MOD_DELETETEXT &&
              SciPerformedUndo == wxSTC_PERFORMED_UNDO && SciPerformedUser == wxSTC_PERFORMED_USER);
static_assert(SciWrapWord == wxSTC_WRAP_WORD && SciWrapVisualFlagMargin == wxSTC_WRAPVISUALFLAG_MARGIN &&
              SciWrapIndentIndent == wxSTC_WRAPINDENT_INDENT && SciIvLookBoth == wxSTC_IV_LOOKBOTH &&
              SciCaseUpper == wxSTC_CASE_UPPER && SciEolCrLf == wxSTC_EOL_CRLF);
static_assert(SciFindWholeWord == wxSTC_FIND_WHOLEWORD && SciFindMatchCase == wxSTC_FIND_MATCHCASE &&
              SciFindWordStart == wxSTC_FIND_WORDSTART);
static_assert(SciMarginNumber == wxSTC_MARGIN_NUMBER && SciMarginSymbol == wxSTC_MARGIN_SYMBOL);

namespace {

// Delivers one notification. A gadget with a callback gets it at once, inside the control's own
// event, and nothing is queued; otherwise it becomes an Editor event for the gadget's window. An
// id that no longer resolves is dropped silently.
void Notify(int gadget, const EditorNotification& n) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->Callback) {
        // Calling through g->Callback directly would destroy the running function object if the
        // callback freed the gadget. After the call g may dangle, so nothing touches it.
        EditorCallback callback = g->Callback; // the gadget may be freed by the callback
        callback(gadget, n);
        return;
    }
    WindowEvent e;
    e.Kind = EventKind::Editor;
    e.Window = g->Window;
    e.Gadget = gadget;
    e.Editor = n;
    Push(e);
}

// Key modifiers are translated bit by bit, unlike the modification type, because the Key flags are
// not asserted equal to Scintilla's. Shift with Ctrl gives KeyShift | KeyControl; other bits are
// ignored.
int Modifiers(int sciModifiers) {
    int m = 0;
    if (sciModifiers & wxSTC_KEYMOD_SHIFT)
        m |= KeyShift;
    if (sciModifiers & wxSTC_KEYMOD_CTRL)
        m |= KeyControl;
    if (sciModifiers & wxSTC_KEYMOD_ALT)
        m |= KeyAlt;
    return m;
}

// Building a std::string from a null pointer is undefined, so a buffer without data becomes an
// empty string. The copy runs up to the first zero byte.
std::string Raw(const wxCharBuffer& buffer) {
    return buffer.data() ? std::string(buffer.data()) : std::string();
}

// The length comes from the view, so the text needs no terminating zero.
wxString FromUtf8(std::string_view utf8) {
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

} // namespace

namespace {

// A file:// address as a path ("" when the text is no such address).
wxString PathOfFileUri(const wxString& line) {
    wxString uri = line;
    // Lines are split at \n alone, so an address from a list with \r\n endings still carries its
    // \r here; trimming takes it off before it can become part of the path.
    uri.Trim(true).Trim(false);
    if (!uri.StartsWith("file://"))
        return {};
    uri = uri.Mid(7);
    if (!uri.StartsWith("/")) { // file://host/path
        const int slash = uri.Find('/');
        if (slash == wxNOT_FOUND)
            return {};
        // The host is cut off and not checked: from host/path the slash is found at index 4 and
        // /path remains. A host with no slash after it has no path and gives "".
        uri = uri.Mid(size_t(slash));
    }
    // Escapes stand for bytes, not characters, so decoding is done on UTF-8 bytes and the result
    // is converted once at the end. %C3%A9 must become two bytes before it can be read as one
    // letter.
    std::string bytes;
    const std::string utf8 = uri.utf8_string();
    for (size_t i = 0; i < utf8.size(); ++i) {
        // A percent sign without two hex digits after it stays as it is, so "50%" at the end
        // passes through and stoi never sees bad input. The unsigned char casts are needed because
        // isxdigit is undefined for negative values.
        if (utf8[i] == '%' && i + 2 < utf8.size() && isxdigit((unsigned char)utf8[i + 1]) &&
            isxdigit((unsigned char)utf8[i + 2])) {
            bytes += char(std::stoi(utf8.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            bytes += utf8[i];
        }
    }
    // Bytes that are not valid UTF-8 come out as an empty string, which the caller reads as "not a
    // file address".
    return wxString::FromUTF8(bytes);
}

// Takes drops over the editor and sorts them into two kinds: files, reported to the program
// through PushDrop, and ordinary text, handed to Scintilla to insert. The drag-over and leave
// calls are forwarded so that the control can go on showing its drop position.
class EditorDrop : public wxDropTarget {
public:
    EditorDrop(int window, int gadget, wxStyledTextCtrl* stc)
        : Window(window), Gadget(gadget), Stc(stc), Composite(new wxDataObjectComposite),
          Files(new wxFileDataObject), Texts(new wxTextDataObject) {
        // The file list is the preferred format, so a source that offers both files and text is
        // taken as files. SetDataObject then passes ownership of the composite to the drop target,
        // which keeps the Files and Texts pointers usable for as long as this object lives.
        Composite->Add(Files, true);
        Composite->Add(Texts);
        SetDataObject(Composite);
    }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
        return Stc->DoDragOver(x, y, def);
    }
    void OnLeave() override { Stc->DoDragLeave(); }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
        // GetData fills the composite, so it has to come before GetReceivedFormat and before
        // either inner object is read.
        if (!GetData())
            return wxDragNone;
        wxArrayString paths;
        if (Composite->GetReceivedFormat() == wxDF_FILENAME) {
            paths = Files->GetFilenames();
        } else {
            // A file manager's text is the dropped files' addresses, one a line.
            const wxArrayString lines = wxSplit(Texts->GetText(), '\n');
            bool allFiles = !lines.empty();
            for (const wxString& line : lines) {
                if (line.Strip(wxString::both).empty())
                    continue;
                const wxString path = PathOfFileUri(line);
                allFiles = allFiles && !path.empty();
                if (!path.empty())
                    paths.push_back(path);
            }
            // The second test catches text made of blank lines alone, where no line has cleared
            // allFiles but there is no path either. The text inserted is the original, not the
            // split lines.
            if (!allFiles || paths.empty()) {
                Stc->DoDropText(x, y, Texts->GetText());
                return def;
            }
        }
        // Reached with an empty list just for a drop in the file format, since the text branch has
        // returned by then.
        if (paths.empty())
            return wxDragNone;
        PushDrop(Window, Gadget, x, y, paths);
        // Reports a copy whatever action was proposed, so the source isn't told that its files
        // were moved.
        return wxDragCopy;
    }

private:
    // Stored as numbers for PushDrop, which needs no pointer to the gadget.
    int Window, Gadget;
    // Not owned. The drag methods use it unchecked, so the editor must live at least as long as
    // this target.
    wxStyledTextCtrl* Stc;
    wxDataObjectComposite* Composite; // owned by the drop target
    wxFileDataObject* Files;          // owned by the composite
    wxTextDataObject* Texts;
};

} // namespace

namespace wxui {

// The cast isn't checked at run time: editor must really be a wxStyledTextCtrl. The caller
// receives a new object and has to pass it to an owner.
wxDropTarget* MakeEditorDropTarget(int window, int gadget, wxWindow* editor) {
    return new EditorDrop(window, gadget, static_cast<wxStyledTextCtrl*>(editor));
}

// Connects a new control to its gadget. The handlers keep the gadget's number and not a pointer to
// it, so Notify looks the gadget up anew for every notification.
void BindEditorEvents(int gadget, wxStyledTextCtrl* stc) {
    // Builds one handler per code. Both lambdas capture by value because the handlers are called
    // long after this function has returned.
    auto note = [gadget](EditorNote code) {
        return [gadget, code](wxStyledTextEvent& ev) {
            // The same fields are copied whatever the event is; which of them carry meaning
            // depends on Code, for example Margin for MarginClick or Character for CharAdded.
            EditorNotification n;
            n.Code = code;
            n.Position = ev.GetPosition();
            n.Length = ev.GetLength();
            n.LinesAdded = ev.GetLinesAdded();
            n.ModificationType = ev.GetModificationType();
            n.Character = ev.GetKey();
            n.Margin = ev.GetMargin();
            n.Modifiers = Modifiers(ev.GetModifiers());
            n.X = ev.GetX();
            n.Y = ev.GetY();
            Notify(gadget, n);
        };
    };
    stc->Bind(wxEVT_STC_STYLENEEDED, note(EditorNote::StyleNeeded));
    // Scintilla sends this while it is still changing the document, so a callback must not edit
    // the text in response to it.
    stc->Bind(wxEVT_STC_MODIFIED, note(EditorNote::Modified));
    stc->Bind(wxEVT_STC_CHARADDED, note(EditorNote::CharAdded));
    stc->Bind(wxEVT_STC_UPDATEUI, note(EditorNote::UpdateUi));
    stc->Bind(wxEVT_STC_MARGINCLICK, note(EditorNote::MarginClick));
    stc->Bind(wxEVT_STC_DWELLSTART, note(EditorNote::DwellStart));
    stc->Bind(wxEVT_STC_DWELLEND, note(EditorNote::DwellEnd));
    stc->Bind(wxEVT_STC_SAVEPOINTREACHED, note(EditorNote::SavePointReached));
    stc->Bind(wxEVT_STC_SAVEPOINTLEFT, note(EditorNote::SavePointLeft));
    stc->Bind(wxEVT_STC_ZOOM, note(EditorNote::Zoom));
    stc->Bind(wxEVT_CONTEXT_MENU, [gadget, stc](wxContextMenuEvent& ev) {
        // A handler added with Bind runs before the control's built-in one. Skip lets the event go
        // on to Scintilla's menu; without it the event ends here and the program gets a right
        // click instead.
        if (stc->GetClientData()) { // Scintilla's own menu is in use
            ev.Skip();
            return;
        }
        WindowEvent e = GadgetEvent(gadget, EventType::RightClick);
        // A menu opened from the keyboard has no mouse position, so -1, -1 stays. Otherwise the
        // screen position is converted to the editor's client coordinates.
        e.X = e.Y = -1; // from the keyboard
        if (ev.GetPosition() != wxDefaultPosition) {
            wxPoint p = stc->ScreenToClient(ev.GetPosition());
            e.X = p.x;
            e.Y = p.y;
        }
        PushRightClick(e);
    });
    // A non-null value is the flag the context menu handler tests; the pointer is never followed.
    // It matches Scintilla's initial state, in which its menu is on, and SciUsePopup must keep the
    // two in step.
    stc->SetClientData(reinterpret_cast<void*>(1)); // Scintilla's own pop-up menu in use
}

} // namespace wxui

// Has no effect on a gadget of another kind. An empty callback sends later notifications to the
// event queue again. Replacing the callback from within itself is possible because Notify runs its
// own copy.
void SetEditorCallback(int gadget, EditorCallback callback) {
    WxGadget* g = FindGadget(gadget);
    if (g && g->Kind == GadgetKind::CodeEditor)
        g->Callback = std::move(callback);
}

// Text
void SciSetText(int gadget, std::string_view utf8) {
    if (wxStyledTextCtrl* s = Stc(gadget)) {
        // SetTextRaw expects a zero-terminated string, which a string_view doesn't promise, hence
        // the copy. The text therefore ends at its first zero byte, if it has one.
        std::string text(utf8);
        s->SetTextRaw(text.c_str());
    }
}
std::string SciGetText(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? Raw(s->GetTextRaw()) : std::string();
}
// Counts bytes, not characters: a text of one é has length 2.
int SciGetLength(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetLength() : 0;
}
std::string SciGetTextRange(int gadget, int start, int end) {
    wxStyledTextCtrl* s = Stc(gadget);
    if (!s)
        return std::string();
    // Both ends are limited to the text before they are compared. With a length of 10, the range
    // -3 to 50 becomes 0 to 10, while 7 to 4 gives an empty string instead of being swapped.
    start = std::clamp(start, 0, s->GetLength());
    end = std::clamp(end, 0, s->GetLength());
    return end > start ? Raw(s->GetTextRangeRaw(start, end)) : std::string();
}
int SciGetCharAt(int gadget, int pos) {
    wxStyledTextCtrl* s = Stc(gadget);
    if (!s || pos < 0 || pos >= s->GetLength())
        return 0;
    // The result is one byte of the UTF-8 text, kept in 0 to 255 so that a byte above 127 never
    // comes out negative. At the start of an é it is 195. A position outside the text gives 0.
    return s->GetCharAt(pos) & 255;
}
void SciInsertText(int gadget, int pos, std::string_view utf8) {
    if (wxStyledTextCtrl* s = Stc(gadget)) {
        // Copied for the terminating zero, as in SciSetText. The position is passed on unchecked,
        // and Scintilla reads -1 as the current position.
        std::string text(utf8);
        s->InsertTextRaw(pos, text.c_str());
    }
}
void SciAppendText(int gadget, std::string_view utf8) {
    // The length is passed along, so no copy is needed here and zero bytes are kept.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->AppendTextRaw(utf8.data(), int(utf8.size()));
}
void SciDeleteRange(int gadget, int pos, int length) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->DeleteRange(pos, length);
}
void SciReplaceSelection(int gadget, std::string_view utf8) {
    if (wxStyledTextCtrl* s = Stc(gadget)) {
        std::string text(utf8);
        s->ReplaceSelectionRaw(text.c_str());
    }
}
void SciClearAll(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->ClearAll();
}
void SciSetReadOnly(int gadget, bool readOnly) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetReadOnly(readOnly);
}
bool SciGetReadOnly(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s && s->GetReadOnly();
}
void SciSetEolMode(int gadget, int mode) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetEOLMode(mode);
}
int SciGetEolMode(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetEOLMode() : SciEolLf;
}

// Lines
int SciGetLineCount(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetLineCount() : 0;
}
int SciLineFromPosition(int gadget, int pos) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->LineFromPosition(pos) : 0;
}
int SciPositionFromLine(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    // Without this check Scintilla would answer a negative line with a position taken from the
    // selection. The result is -1 and not 0 because 0 is the valid start of the first line.
    if (!s || line < 0 || line >= s->GetLineCount())
        return -1;
    return s->PositionFromLine(line);
}
// The end lies before the line's end-of-line characters, while SciLineLength counts them. For
// "ab\r\n" starting at 10 this gives 12, and the length is 4.
int SciGetLineEndPosition(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetLineEndPosition(line) : 0;
}
int SciLineLength(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    if (!s || line < 0 || line >= s->GetLineCount())
        return 0;
    return s->LineLength(line);
}
std::string SciGetLine(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    if (!s || line < 0 || line >= s->GetLineCount())
        return std::string();
    int start = s->PositionFromLine(line);
    // The line comes with its end-of-line characters, because LineLength includes them. An empty
    // last line has length 0 and gives an empty string.
    return SciGetTextRange(gadget, start, start + s->LineLength(line));
}
// Measured in columns, so one leading tab counts as the tab width. SciGetLineIndentPosition
// instead gives the byte position of the first character after the indentation, which for that tab
// is the line start plus 1.
int SciGetLineIndentation(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetLineIndentation(line) : 0;
}
int SciGetLineIndentPosition(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetLineIndentPosition(line) : 0;
}
// Tabs are expanded to the tab width, so the column can be larger than the distance in bytes from
// the line start.
int SciGetColumn(int gadget, int pos) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetColumn(pos) : 0;
}
int SciWordStartPosition(int gadget, int pos, bool onlyWordCharacters) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->WordStartPosition(pos, onlyWordCharacters) : 0;
}
int SciWordEndPosition(int gadget, int pos, bool onlyWordCharacters) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->WordEndPosition(pos, onlyWordCharacters) : 0;
}

// Caret, selection and view
int SciGetCurrentPos(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetCurrentPos() : 0;
}
int SciGetAnchor(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetAnchor() : 0;
}
void SciSetSelection(int gadget, int anchor, int caret) {
    // wx's SetSelection(from, to) sets the selection's start and end, which collapses it
    // when the anchor lies after the caret: the anchor and the caret are set one by one.
    if (wxStyledTextCtrl* s = Stc(gadget)) {
        // Neither call scrolls, so SciScrollCaret has to follow if the caret should be seen. With
        // anchor 9 and caret 4, the selection start is 4 and its end is 9, with the caret at the
        // start.
        s->SetAnchor(anchor);
        s->SetCurrentPos(caret);
    }
}
int SciGetSelectionStart(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetSelectionStart() : 0;
}
int SciGetSelectionEnd(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetSelectionEnd() : 0;
}
std::string SciGetSelectedText(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? Raw(s->GetSelectedTextRaw()) : std::string();
}
void SciSelectAll(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SelectAll();
}
// Unlike SciSetSelection, this removes the selection and scrolls the caret into view.
void SciGotoPos(int gadget, int pos) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->GotoPos(pos);
}
void SciGotoLine(int gadget, int line) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->GotoLine(line);
}
void SciScrollCaret(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->EnsureCaretVisible(); // a line already in view stays where it is
}
// Opens the folds that hide the line; it doesn't move the caret.
void SciEnsureVisible(int gadget, int line) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->EnsureVisible(line);
}
// Counts display lines, which differ from document lines once text is wrapped or folded.
// SciSetFirstVisibleLine uses the same count, so a value read here can be put back there.
int SciGetFirstVisibleLine(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetFirstVisibleLine() : 0;
}
void SciSetFirstVisibleLine(int gadget, int line) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetFirstVisibleLine(line);
}
int SciLinesOnScreen(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->LinesOnScreen() : 0;
}
int SciPositionFromPoint(int gadget, int x, int y) {
    wxStyledTextCtrl* s = Stc(gadget);
    if (!s)
        return -1;
    // The close variant finds a position just where there is text near the point. Empty space
    // gives the invalid position, reported as -1.
    int pos = s->PositionFromPointClose(x, y);
    return pos == wxSTC_INVALID_POSITION ? -1 : pos;
}
int SciLineFromPoint(int gadget, int y) {
    wxStyledTextCtrl* s = Stc(gadget);
    // The nearest position, unlike the close one, is found for any x (the margins too) and
    // for points outside the view.
    return s ? s->LineFromPosition(s->PositionFromPoint(wxPoint(0, y))) : 0;
}
int SciPointXFromPosition(int gadget, int pos) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->PointFromPosition(pos).x : 0;
}
int SciPointYFromPosition(int gadget, int pos) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->PointFromPosition(pos).y : 0;
}
int SciTextHeight(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->TextHeight(line) : 0;
}
// The width depends on the style's font and size, so these have to be set before measuring.
int SciTextWidth(int gadget, int style, std::string_view utf8) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->TextWidth(style, FromUtf8(utf8)) : 0;
}
void SciSetZoom(int gadget, int zoom) {
    // Limits the zoom to -10 to 20, so 25 becomes 20. A change made here also comes back to the
    // program as a Zoom notification.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetZoom(std::clamp(zoom, -10, 20));
}
int SciGetZoom(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetZoom() : 0;
}
// Sets how long the mouse must rest before the DwellStart notification is sent.
void SciSetMouseDwellTime(int gadget, int ms) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetMouseDwellTime(ms);
}
int SciGetMouseDwellTime(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetMouseDwellTime() : 0;
}
void SciUsePopup(int gadget, bool use) {
    if (wxStyledTextCtrl* s = Stc(gadget)) {
        // Both settings must change together. If just the control's menu were turned off, the
        // context menu handler would still see the flag, skip the event, and no right click would
        // reach the program.
        s->UsePopUp(use ? wxSTC_POPUP_ALL : wxSTC_POPUP_NEVER);
        s->SetClientData(use ? reinterpret_cast<void*>(1) : nullptr);
    }
}

// Editing settings
void SciSetTabWidth(int gadget, int width) {
    // A tab must be at least one column wide, so 0 and negative widths become 1.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetTabWidth(std::max(1, width));
}
int SciGetTabWidth(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetTabWidth() : 8;
}
void SciSetIndent(int gadget, int width) {
    // Zero is let through here, unlike for the tab width: to Scintilla it means that the indent
    // equals the tab width.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetIndent(width);
}
void SciSetUseTabs(int gadget, bool useTabs) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetUseTabs(useTabs);
}
void SciSetTabIndents(int gadget, bool on) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetTabIndents(on);
}
void SciSetBackspaceUnindents(int gadget, bool on) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetBackSpaceUnIndents(on);
}
void SciSetIndentationGuides(int gadget, int mode) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetIndentationGuides(mode);
}
int SciGetIndentationGuides(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetIndentationGuides() : SciIvNone;
}
void SciSetWrapMode(int gadget, int mode) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetWrapMode(mode);
}
int SciGetWrapMode(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetWrapMode() : SciWrapNone;
}
void SciSetWrapVisualFlags(int gadget, int flags) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetWrapVisualFlags(flags);
}
void SciSetWrapIndentMode(int gadget, int mode) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetWrapIndentMode(mode);
}
void SciSetWrapStartIndent(int gadget, int indent) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetWrapStartIndent(indent);
}
void SciSetCaretFore(int gadget, int rgb) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetCaretForeground(ToColour(rgb));
}
void SciSetSelBack(int gadget, bool use, int rgb) {
    // With use false, the control falls back to its own selection background and the colour has no
    // effect.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetSelBackground(use, ToColour(rgb));
}

// Styles
void SciStyleSetFore(int gadget, int style, int rgb) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StyleSetForeground(style, ToColour(rgb));
}
void SciStyleSetBack(int gadget, int style, int rgb) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StyleSetBackground(style, ToColour(rgb));
}
void SciStyleSetBold(int gadget, int style, bool bold) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StyleSetBold(style, bold);
}
void SciStyleSetItalic(int gadget, int style, bool italic) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StyleSetItalic(style, italic);
}
void SciStyleSetFont(int gadget, int style, const Text& name) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StyleSetFaceName(style, FaceName(name));
}
void SciStyleSetSize(int gadget, int style, int size) {
    // Sizes below 1 are raised to 1 so that the style keeps a visible font.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StyleSetSize(style, std::max(1, size));
}
void SciStyleSetCase(int gadget, int style, int caseMode) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StyleSetCase(style, caseMode);
}
// Copies the default style over all the others. Set SciStyleDefault first, then call this, then
// set the individual styles; anything given to them earlier is lost.
void SciStyleClearAll(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StyleClearAll();
}
SciStyle SciGetStyle(int gadget, int style) {
    SciStyle out;
    wxStyledTextCtrl* s = Stc(gadget);
    // Style numbers outside 0 to 255 return a SciStyle as it is first constructed, the same result
    // as for a missing editor.
    if (!s || style < 0 || style > 255)
        return out;
    out.Fore = FromColour(s->StyleGetForeground(style));
    out.Back = FromColour(s->StyleGetBackground(style));
    out.Bold = s->StyleGetBold(style);
    out.Italic = s->StyleGetItalic(style);
    out.Font = FromWx(s->StyleGetFaceName(style));
    out.Size = s->StyleGetSize(style);
    out.Case = s->StyleGetCase(style);
    return out;
}
// Sets where the next SciSetStyling begins. Each such call moves on by its length: after a start
// at 10, lengths 5 and 3 style bytes 10 to 14 and then 15 to 17.
void SciStartStyling(int gadget, int pos) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->StartStyling(pos);
}
void SciSetStyling(int gadget, int length, int style) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        if (length > 0)
            s->SetStyling(length, style);
}
int SciGetStyleAt(int gadget, int pos) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetStyleAt(pos) : 0;
}
// The place from which a StyleNeeded handler should resume styling; the notification's own
// position tells how far to go.
int SciGetEndStyled(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetEndStyled() : 0;
}

// Margins
void SciSetMarginType(int gadget, int margin, int type) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetMarginType(margin, type);
}
void SciSetMarginWidth(int gadget, int margin, int width) {
    // Width 0 hides the margin, and negative widths are treated the same way.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetMarginWidth(margin, std::max(0, width));
}
int SciGetMarginWidth(int gadget, int margin) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetMarginWidth(margin) : 0;
}
void SciSetMarginMask(int gadget, int margin, uint32_t mask) {
    // One bit per marker number. Marker 31 falls on the sign bit of an int, so the mask is cast
    // here and SciMarkerGet casts back to keep that bit usable.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetMarginMask(margin, int(mask));
}
// Only clicks in a sensitive margin are reported as MarginClick.
void SciSetMarginSensitive(int gadget, int margin, bool sensitive) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetMarginSensitive(margin, sensitive);
}

// Markers
void SciMarkerDefine(int gadget, int marker, int symbol) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->MarkerDefine(marker, symbol);
}
void SciMarkerSetFore(int gadget, int marker, int rgb) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->MarkerSetForeground(marker, ToColour(rgb));
}
void SciMarkerSetBack(int gadget, int marker, int rgb) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->MarkerSetBackground(marker, ToColour(rgb));
}
// Returns the handle Scintilla gives to this one marker, not the marker number. A line outside the
// document gives -1, as a failed add does.
int SciMarkerAdd(int gadget, int line, int marker) {
    wxStyledTextCtrl* s = Stc(gadget);
    if (!s || line < 0 || line >= s->GetLineCount())
        return -1;
    return s->MarkerAdd(line, marker);
}
// Marker -1 removes every marker from the line; in SciMarkerDeleteAll it clears all markers from
// the whole document.
void SciMarkerDelete(int gadget, int line, int marker) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->MarkerDelete(line, marker);
}
void SciMarkerDeleteAll(int gadget, int marker) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->MarkerDeleteAll(marker);
}
uint32_t SciMarkerGet(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? uint32_t(s->MarkerGet(line)) : 0;
}
// The search includes lineStart, so a loop has to continue from the found line plus 1, or minus 1
// for SciMarkerPrevious. The mask has one bit per marker: markers 1 and 3 make 2 + 8 = 10. No
// match gives -1.
int SciMarkerNext(int gadget, int lineStart, uint32_t mask) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->MarkerNext(lineStart, int(mask)) : -1;
}
int SciMarkerPrevious(int gadget, int lineStart, uint32_t mask) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->MarkerPrevious(lineStart, int(mask)) : -1;
}

// Indicators
void SciIndicSetStyle(int gadget, int indicator, int style) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->IndicatorSetStyle(indicator, style);
}
void SciIndicSetFore(int gadget, int indicator, int rgb) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->IndicatorSetForeground(indicator, ToColour(rgb));
}
void SciIndicSetAlpha(int gadget, int indicator, int alpha) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->IndicatorSetAlpha(indicator, std::clamp(alpha, 0, 255));
}
void SciIndicSetOutlineAlpha(int gadget, int indicator, int alpha) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->IndicatorSetOutlineAlpha(indicator, std::clamp(alpha, 0, 255));
}
void SciIndicSetUnder(int gadget, int indicator, bool under) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->IndicatorSetUnder(indicator, under);
}
// Chooses the indicator that SciIndicatorFillRange and SciIndicatorClearRange work on. They take
// no indicator number themselves, so this must be called before them whenever the indicator
// changes.
void SciSetIndicatorCurrent(int gadget, int indicator) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetIndicatorCurrent(indicator);
}
void SciIndicatorFillRange(int gadget, int pos, int length) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->IndicatorFillRange(pos, length);
}
void SciIndicatorClearRange(int gadget, int pos, int length) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->IndicatorClearRange(pos, length);
}
int SciIndicatorValueAt(int gadget, int indicator, int pos) {
    wxStyledTextCtrl* s = Stc(gadget);
    // Reduces the stored value to 0 or 1. Positions outside the text count as not marked.
    return s && pos >= 0 && pos < s->GetLength() ? (s->IndicatorValueAt(indicator, pos) ? 1 : 0)
                                                 : 0;
}
// Gives the end of the run around pos, whether that run is marked or not, so repeated calls
// together with SciIndicatorValueAt can walk through the marked ranges.
int SciIndicatorEnd(int gadget, int indicator, int pos) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->IndicatorEnd(indicator, pos) : 0;
}

// Folding
void SciSetFoldLevel(int gadget, int line, int level) {
    // The level is a depth counted from SciFoldLevelBase, plus flags. A top-level fold header is
    // SciFoldLevelBase | SciFoldLevelHeaderFlag, and the lines inside it are SciFoldLevelBase + 1.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetFoldLevel(line, level);
}
int SciGetFoldLevel(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetFoldLevel(line) : SciFoldLevelBase;
}
void SciSetFoldFlags(int gadget, int flags) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetFoldFlags(flags);
}
void SciSetAutomaticFold(int gadget, int flags) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetAutomaticFold(flags);
}
void SciFoldAll(int gadget, int action) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->FoldAll(action);
}
bool SciGetLineVisible(int gadget, int line) {
    wxStyledTextCtrl* s = Stc(gadget);
    // The range is checked first so that a line outside the document is reported as not visible.
    return s && line >= 0 && line < s->GetLineCount() && s->GetLineVisible(line);
}
void SciSetFoldMarginColour(int gadget, int rgb) {
    // A negative rgb means the control's own colour: -1 sends use as false with colour 0, which is
    // then ignored. The max just keeps a negative number away from ToColour.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetFoldMarginColour(rgb >= 0, ToColour(std::max(0, rgb)));
}

// Undo
void SciBeginUndoAction(int gadget) {
    // Groups the edits that follow into one undo step until SciEndUndoAction. The pairs can be
    // nested and must balance, or the group stays open.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->BeginUndoAction();
}
void SciEndUndoAction(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->EndUndoAction();
}
void SciUndo(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->Undo();
}
void SciRedo(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->Redo();
}
bool SciCanUndo(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s && s->CanUndo();
}
bool SciCanRedo(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s && s->CanRedo();
}
// Also makes the present text count as unmodified. Calling it after SciSetText keeps Undo from
// taking loaded text away again.
void SciEmptyUndoBuffer(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->EmptyUndoBuffer();
}
// Marks the text as saved. SciGetModify is relative to this point, so undoing back to it makes the
// text unmodified again and sends SavePointReached.
void SciSetSavePoint(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetSavePoint();
}
bool SciGetModify(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s && s->GetModify();
}

// Clipboard
void SciCut(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->Cut();
}
void SciCopy(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->Copy();
}
void SciPaste(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->Paste();
}
bool SciCanPaste(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s && s->CanPaste();
}

// Search
void SciSetTargetStart(int gadget, int pos) {
    // Together with SciSetTargetEnd this bounds the next search. A start that lies after the end
    // makes the search run backwards.
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetTargetStart(pos);
}
void SciSetTargetEnd(int gadget, int pos) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetTargetEnd(pos);
}
int SciGetTargetStart(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetTargetStart() : 0;
}
int SciGetTargetEnd(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s ? s->GetTargetEnd() : 0;
}
void SciSetSearchFlags(int gadget, int flags) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->SetSearchFlags(flags);
}
int SciSearchInTarget(int gadget, std::string_view utf8) {
    wxStyledTextCtrl* s = Stc(gadget);
    // An empty search text would match without moving forward and could trap a find loop, so it
    // counts as not found.
    if (!s || utf8.empty())
        return -1;
    // Uses the flags last set with SciSetSearchFlags. A match moves the target onto the found
    // text, ready for SciReplaceTarget; to search further, the target has to be set again.
    return s->SearchInTarget(FromUtf8(utf8));
}
int SciReplaceTarget(int gadget, std::string_view utf8) {
    wxStyledTextCtrl* s = Stc(gadget);
    if (!s || s->GetReadOnly())
        return 0;
    // Returns the length of the new text, and the target then covers it. If a match at 10 to 13 is
    // replaced by 5 bytes, the target becomes 10 to 15, so the next search can start at 15. A
    // read-only editor gives 0, as an empty replacement does.
    return s->ReplaceTargetRaw(utf8.data(), int(utf8.size()));
}

// Call tips
void SciCallTipShow(int gadget, int pos, std::string_view utf8) {
    wxStyledTextCtrl* s = Stc(gadget);
    if (!s)
        return;
    s->CallTipShow(pos, FromUtf8(utf8));
    // Used without a null check, because Stc has just found a control for the same gadget number.
    WxGadget* g = FindGadget(gadget);
    g->Html = Utf8ToText(utf8); // the tip's text, for SciCallTipText
}
void SciCallTipCancel(int gadget) {
    if (wxStyledTextCtrl* s = Stc(gadget)) {
        s->CallTipCancel();
        // Clears the stored text together with the tip, so the two end at the same time.
        FindGadget(gadget)->Html.clear();
    }
}
bool SciCallTipActive(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    return s && s->CallTipActive();
}
std::string SciCallTipText(int gadget) {
    wxStyledTextCtrl* s = Stc(gadget);
    // Scintilla can close a tip by itself, for instance when the user types, and Html then still
    // holds the old text. The control is therefore asked first whether a tip is showing.
    if (!s || !s->CallTipActive())
        return std::string();
    return TextToUtf8(FindGadget(gadget)->Html);
}
void SciCallTipSetFore(int gadget, int rgb) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->CallTipSetForeground(ToColour(rgb));
}
void SciCallTipSetBack(int gadget, int rgb) {
    if (wxStyledTextCtrl* s = Stc(gadget))
        s->CallTipSetBackground(ToColour(rgb));
}

} // namespace tav
