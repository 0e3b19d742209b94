// wx back end: gadgets.
#include "platform/ui/wx/wx_internal.h"

#include <wx/dcbuffer.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stc/stc.h>
#include <wx/tglbtn.h>
#include <wx/valtext.h>

#include <algorithm>

#ifdef TAV_HAVE_GTK3
#include <gtk/gtk.h>
#endif

namespace tav {

using namespace wxui;

namespace {

// Set while the program changes a control, so wx's own events for it are not reported.
int Quiet = 0;
// A counter and not a flag, because scopes nest: ClearGadgetItems on a panel opens one and calls
// RemoveGadgetItem, which opens another, so Quiet goes 1, 2, 1 and reaches 0 only when the
// outermost scope ends. With a plain flag the inner scope would switch reporting back on too
// early.
struct QuietScope {
    QuietScope() { ++Quiet; }
    ~QuietScope() { --Quiet; }
};

// The gate between wx handlers and the program's event queue. An event is dropped while a
// QuietScope is open, and also when the gadget's record is gone, since wx can still send events
// such as a loss of focus while a control is being torn down.
void PushGadget(int gadget, EventType type) {
    if (!Quiet && FindGadget(gadget))
        Push(GadgetEvent(gadget, type));
}

// Right clicks pass the same two tests but go through PushRightClick instead of Push, so this must
// not be folded into PushGadget.
void PushGadgetRightClick(int gadget) {
    if (!Quiet && FindGadget(gadget))
        PushRightClick(GadgetEvent(gadget, EventType::RightClick));
}

// A surface that shows a picture at its top left and reports the mouse.
class PictureCtrl : public wxPanel {
public:
    // wxWANTS_CHARS lets the panel receive keys such as Tab and the arrows, which wx would
    // otherwise use for moving between controls. The full repaint on resize matches the paint
    // handler, which redraws the whole surface each time.
    PictureCtrl(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxPanel(parent, wxID_ANY, pos, size, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {
        // wxAutoBufferedPaintDC needs this style: wx then leaves erasing to the paint handler,
        // which is why the handler clears the background itself before it draws.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            dc.SetBackground(wxBrush(GetBackgroundColour()));
            dc.Clear();
            // Until SetGadgetImage has stored a usable bitmap, the surface shows just its
            // background colour. The bitmap is drawn at its own size and with its mask or
            // transparency; it is not scaled to the panel.
            if (Bitmap.IsOk())
                dc.DrawBitmap(Bitmap, 0, 0, true);
        });
    }
    wxBitmap Bitmap;
};

// The kinds whose items are rows in a native list. AddGadgetItem accepts these and panels, and
// handles text editors on their own before it gets here.
bool IsListLike(GadgetKind k) {
    return k == GadgetKind::Combo || k == GadgetKind::ListIcon || k == GadgetKind::ListView;
}

// Cuts text at each sep and keeps empty parts: "a", sep, sep, "b" gives "a", "" and "b". The
// result has at least one part even for empty text, which lets AddGadgetItem read element 0
// without a test.
std::vector<Text> SplitOn(const Text& text, char16_t sep) {
    std::vector<Text> parts;
    Text current;
    for (char16_t c : text) {
        if (c == sep) {
            parts.push_back(current);
            current.clear();
        } else
            current += c;
    }
    // The piece after the last separator is pushed here; without this the final column, or the
    // only one, would be lost.
    parts.push_back(current);
    return parts;
}

// Turns a parent description into the native window new controls are made in, or nullptr when it
// does not fit. A negative Gadget means the window's inner area; otherwise the parent must be a
// container or an existing page of a panel, and the creating functions then return -1.
wxWindow* ParentCtrl(const GadgetParent& parent) {
    WxWindow* w = FindWindow(parent.Window);
    if (!w)
        return nullptr;
    if (parent.Gadget < 0)
        return w->Inner;
    WxGadget* p = FindGadget(parent.Gadget);
    // A parent gadget has to live in the window the caller named, or the new record's Window would
    // disagree with where its control really is.
    if (!p || p->Window != parent.Window)
        return nullptr;
    if (p->Kind == GadgetKind::Container)
        return p->Ctrl;
    if (p->Kind == GadgetKind::Panel && parent.Page >= 0 && parent.Page < int(p->Pages.size()))
        return p->Pages[size_t(parent.Page)];
    return nullptr;
}

// Window-level gadgets count from the top of the inner area, above the toolbar.
int YOffset(const WxGadget& g) { return g.ParentGadget < 0 ? ToolBarOffset(g.Window) : 0; }

// Translates the native events of one kind into the program's event types. The handlers capture
// the gadget's number and not its record, so they look the record up again when they run and do
// nothing once it has been freed.
void BindKindEvents(int gadget, WxGadget& g) {
    wxWindow* c = g.Ctrl;
    switch (g.Kind) {
    case GadgetKind::Button:
        // The toggle flag decides which native class was created, and the two classes send
        // different events, so the flag is tested here in the same way as in CreateGadget.
        if (g.Flags & GadgetToggle)
            c->Bind(wxEVT_TOGGLEBUTTON,
                    [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::LeftClick); });
        else
            c->Bind(wxEVT_BUTTON,
                    [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::LeftClick); });
        break;
    case GadgetKind::CheckBox:
        c->Bind(wxEVT_CHECKBOX,
                [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::LeftClick); });
        break;
    case GadgetKind::Option:
        c->Bind(wxEVT_RADIOBUTTON,
                [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::LeftClick); });
        break;
    case GadgetKind::Combo:
        // One gadget kind covers two native classes: wxComboBox sends COMBOBOX and TEXT, wxChoice
        // sends CHOICE. Binding all three spares a test of the editable flag, as a handler whose
        // event does not come stays idle.
        c->Bind(wxEVT_COMBOBOX, [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::Change); });
        c->Bind(wxEVT_CHOICE, [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::Change); });
        c->Bind(wxEVT_TEXT, [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::Change); });
        break;
    case GadgetKind::TextField:
    case GadgetKind::TextEditor:
        c->Bind(wxEVT_TEXT, [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::Change); });
        break;
    case GadgetKind::ListIcon:
    case GadgetKind::ListView:
        c->Bind(wxEVT_LIST_ITEM_SELECTED,
                [gadget](wxListEvent&) { PushGadget(gadget, EventType::LeftClick); });
        c->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                [gadget](wxListEvent&) { PushGadget(gadget, EventType::LeftDoubleClick); });
        c->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK,
                [gadget](wxListEvent&) { PushGadgetRightClick(gadget); });
        break;
    case GadgetKind::TrackBar:
        c->Bind(wxEVT_SLIDER, [gadget](wxCommandEvent&) { PushGadget(gadget, EventType::Change); });
        break;
    case GadgetKind::Spin:
        c->Bind(wxEVT_SPINCTRL, [gadget](wxSpinEvent&) { PushGadget(gadget, EventType::Change); });
        break;
    case GadgetKind::Panel:
        c->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [gadget](wxBookCtrlEvent& ev) {
            PushGadget(gadget, EventType::Change);
            // Skip lets the notebook's own handling of the page change run as well; without it
            // this handler would be the last to see the event.
            ev.Skip();
        });
        break;
    case GadgetKind::Canvas: {
        // Builds one handler per mouse event. The outer lambda fixes the reported kind and the
        // inner one runs for each event, adding the pointer position relative to the canvas.
        auto mouse = [gadget](wxEventType type, EventType kind) {
            return [gadget, kind](wxMouseEvent& ev) {
                if (!Quiet && FindGadget(gadget)) {
                    WindowEvent e = GadgetEvent(gadget, kind);
                    e.X = ev.GetX();
                    e.Y = ev.GetY();
                    // For the wheel, Y carries the number of notches in place of the pointer's
                    // row: a rotation of 240 with a delta of 120 gives 2, and -120 gives -1. The
                    // std::max keeps a delta of 0 from dividing by zero.
                    if (kind == EventType::MouseWheel)
                        e.Y = ev.GetWheelRotation() / std::max(1, ev.GetWheelDelta());
                    Push(e);
                }
                ev.Skip();
            };
        };
        c->Bind(wxEVT_MOTION, mouse(wxEVT_MOTION, EventType::MouseMove));
        c->Bind(wxEVT_LEFT_DOWN, mouse(wxEVT_LEFT_DOWN, EventType::LeftButtonDown));
        c->Bind(wxEVT_LEFT_UP, mouse(wxEVT_LEFT_UP, EventType::LeftButtonUp));
        c->Bind(wxEVT_LEFT_DCLICK, mouse(wxEVT_LEFT_DCLICK, EventType::LeftDoubleClick));
        c->Bind(wxEVT_RIGHT_DOWN, mouse(wxEVT_RIGHT_DOWN, EventType::RightButtonDown));
        c->Bind(wxEVT_RIGHT_UP, mouse(wxEVT_RIGHT_UP, EventType::RightButtonUp));
        c->Bind(wxEVT_ENTER_WINDOW, mouse(wxEVT_ENTER_WINDOW, EventType::MouseEnter));
        c->Bind(wxEVT_LEAVE_WINDOW, mouse(wxEVT_LEAVE_WINDOW, EventType::MouseLeave));
        c->Bind(wxEVT_MOUSEWHEEL, mouse(wxEVT_MOUSEWHEEL, EventType::MouseWheel));
        break;
    }
    case GadgetKind::ImageView:
        // A picture surface has no click event of its own, so the release of the button counts as
        // the click.
        c->Bind(wxEVT_LEFT_UP, [gadget](wxMouseEvent& ev) {
            PushGadget(gadget, EventType::LeftClick);
            ev.Skip();
        });
        c->Bind(wxEVT_RIGHT_UP, [gadget](wxMouseEvent& ev) {
            PushGadgetRightClick(gadget);
            ev.Skip();
        });
        break;
    default:
        break;
    }
}

// Drops the records of the gadgets inside parent, at any depth, since DestroyGadgetRecord calls
// back into this function for each child. The numbers are collected first because erasing from the
// map while looping over it would invalidate the loop.
void FreeRecordsUnder(int parent) {
    std::vector<int> children;
    for (auto& [n, g] : W().Gadgets)
        if (g.ParentGadget == parent)
            children.push_back(n);
    for (int c : children)
        DestroyGadgetRecord(c);
}

// These two casts test nothing: the caller must already have checked that the kind is ListIcon or
// ListView for the first, and TextField or TextEditor for the second.
wxListCtrl* List(WxGadget& g) { return static_cast<wxListCtrl*>(g.Ctrl); }
wxTextCtrl* TextCtrl(WxGadget& g) { return static_cast<wxTextCtrl*>(g.Ctrl); }

// wx reports one line for an empty control; here that counts as none. Thus the first line added
// gets index 0 and no line break before it.
int TextLineCount(wxTextCtrl* t) { return t->GetLastPosition() == 0 ? 0 : t->GetNumberOfLines(); }

#ifdef TAV_HAVE_GTK3
// The text buffer of a multi-line text gadget; nullptr when it has none.
GtkTextBuffer* TextBufferOf(wxTextCtrl* t) {
    // In wxGTK a multi-line control's handle is a scrolled window with the text view inside, while
    // a single-line one is an entry without such a child. Both tests must pass before the child is
    // fetched.
    if (!t->IsMultiLine() || !GTK_IS_BIN(t->GetHandle()))
        return nullptr;
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(t->GetHandle()));
    return GTK_IS_TEXT_VIEW(view) ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)) : nullptr;
}
#endif

// While the user has text selected in a multi-line text gadget, the program's changes to it
// go straight into the toolkit's buffer: wx moves the caret to each change and scrolls the
// view there, so output written beside a selection took the selected lines out of sight. The
// buffer keeps the view and the selection where they are. Returns the buffer to change, or
// nullptr when the usual way is to be taken (no selection, or another toolkit).
#ifdef TAV_HAVE_GTK3
GtkTextBuffer* BufferKeepingTheView(wxTextCtrl* t) {
    long from = 0, to = 0;
    t->GetSelection(&from, &to);
    // Equal ends mean a bare caret and no selection, so the caller takes the ordinary wx route.
    return from != to ? TextBufferOf(t) : nullptr;
}

// Replaces the characters from start to end (offsets; end -1 = the end) with text.
void ReplaceInBuffer(GtkTextBuffer* buffer, int start, int end, const wxString& text) {
    // Offsets count characters, not bytes, which is what sets them apart from the length passed to
    // the insert below.
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer, &a, start);
    gtk_text_buffer_get_iter_at_offset(buffer, &b, end);
    if (end < 0)
        gtk_text_buffer_get_end_iter(buffer, &b);
    // The delete invalidates other iterators but resets a and b to the place where the text was,
    // so a can be used for the insert straight away. With start equal to end nothing is removed
    // and the call is a plain insertion.
    gtk_text_buffer_delete(buffer, &a, &b);
    const wxCharBuffer utf8 = text.utf8_str();
    // GTK wants UTF-8 and a length in bytes: a single "é" is one character in the offsets above
    // but two bytes here.
    gtk_text_buffer_insert(buffer, &a, utf8.data(), int(utf8.length()));
}

// The offset of the first character of line (0-based) in the buffer.
int LineStartInBuffer(GtkTextBuffer* buffer, int line) {
    // Lines here are those separated by line breaks in the buffer, not the rows that word wrap
    // shows on screen.
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line(buffer, &at, line);
    return gtk_text_iter_get_offset(&at);
}
#endif

} // namespace

namespace wxui {

// Adds the focus and mouse capture handling shared by the kinds that take input. CreateGadget
// calls it after BindKindEvents, and wx runs the handler bound last first, so these handlers see
// an event before those of the kind.
void BindCommonGadgetEvents(int gadget, wxWindow* ctrl) {
    ctrl->Bind(wxEVT_SET_FOCUS, [gadget](wxFocusEvent& ev) {
        PushGadget(gadget, EventType::Focus);
        ev.Skip();
    });
    ctrl->Bind(wxEVT_KILL_FOCUS, [gadget](wxFocusEvent& ev) {
        PushGadget(gadget, EventType::LostFocus);
        ev.Skip();
    });
    // Remembers where the left button went down. GadgetHasMouseCapture reads this to answer for a
    // press made by the user, as opposed to a capture the program asked for.
    ctrl->Bind(wxEVT_LEFT_DOWN, [gadget](wxMouseEvent& ev) {
        W().CaptureGadget = gadget;
        ev.Skip();
    });
    ctrl->Bind(wxEVT_LEFT_UP, [gadget, ctrl](wxMouseEvent& ev) {
        if (W().CaptureGadget == gadget)
            W().CaptureGadget = -1;
        // The release ends a drag the program started with SetGadgetMouseCapture. ProgramCapture
        // is cleared before the native capture is released, so what follows no longer sees a drag
        // in progress.
        if (W().ProgramCapture == gadget) {
            W().ProgramCapture = -1;
            if (ctrl->HasCapture())
                ctrl->ReleaseMouse();
            WindowEvent e = GadgetEvent(gadget, EventType::LeftButtonUp);
            e.X = ev.GetX();
            e.Y = ev.GetY();
            Push(e);
        }
        ev.Skip();
    });
    // A drag the program runs: the moves are its own, not the gadget's.
    ctrl->Bind(wxEVT_MOTION, [gadget](wxMouseEvent& ev) {
        // Outside such a drag the move is passed on untouched. During one it is reported here and
        // not skipped, which keeps a canvas from reporting the same move again through its own
        // motion handler.
        if (W().ProgramCapture != gadget) {
            ev.Skip();
            return;
        }
        WindowEvent e = GadgetEvent(gadget, EventType::MouseMove);
        e.X = ev.GetX();
        e.Y = ev.GetY();
        Push(e);
    });
    // The system can take the capture away, for instance when another window comes up. The program
    // is then told that the button was released, so its drag comes to an end; this event has no
    // pointer position filled in.
    ctrl->Bind(wxEVT_MOUSE_CAPTURE_LOST, [gadget](wxMouseCaptureLostEvent&) {
        if (W().ProgramCapture == gadget) {
            W().ProgramCapture = -1;
            Push(GadgetEvent(gadget, EventType::LeftButtonUp));
        }
    });
}

// Removes what the program side knows about a gadget, children first, and leaves the native
// control alone. Callers must destroy that control themselves, and must hold no WxGadget pointer
// to this gadget or to one inside it afterwards.
void DestroyGadgetRecord(int gadget) {
    FreeRecordsUnder(gadget);
    ForgetWebViewPage(gadget);
    W().Gadgets.erase(gadget);
    // Numbers can be used again, so a capture left pointing at this one would later be taken for
    // that of a new gadget.
    if (W().CaptureGadget == gadget)
        W().CaptureGadget = -1;
    if (W().ProgramCapture == gadget)
        W().ProgramCapture = -1;
    UiQueueDropGadget(gadget);
}

// Gives nullptr both for an unknown number and for a gadget of another kind, so one test of the
// result covers both.
wxStyledTextCtrl* Stc(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g && g->Kind == GadgetKind::CodeEditor ? static_cast<wxStyledTextCtrl*>(g->Ctrl)
                                                  : nullptr;
}

} // namespace wxui

// Makes the native control, records it under its number and connects its events, in that order. It
// returns the gadget's number, or -1 when the parent does not fit, the number is negative or
// taken, or no control could be made.
int CreateGadget(GadgetKind kind, int gadget, GadgetParent parent, int x, int y, int width,
                 int height, Text text, uint32_t flags) {
    // A splitter needs two gadgets that already exist, which these parameters cannot carry;
    // CreateSplitterGadget makes them.
    if (kind == GadgetKind::Splitter)
        return -1;
    wxWindow* p = ParentCtrl(parent);
    if (!p)
        return -1;
    if (gadget == UiAny)
        gadget = FreeNumber(W().Gadgets, 10000);
    // Tested after UiAny has been replaced by a real number. A number in use is refused and the
    // gadget that has it stays as it was.
    if (gadget < 0 || FindGadget(gadget))
        return -1;
    // The program's y counts from above the toolbar, the native one from below it. With a toolbar
    // offset of 30, y 50 becomes 20 here and GadgetY adds the 30 again. Inside another gadget
    // there is no shift.
    int yShift = parent.Gadget < 0 ? ToolBarOffset(parent.Window) : 0;
    wxPoint pos(x, y - yShift);
    // wx reads -1 as "choose a size yourself", so zero and negative sizes become 1.
    wxSize size(std::max(1, width), std::max(1, height));
    wxString label = ToWx(text);
    WxGadget g;
    g.Kind = kind;
    g.Number = gadget;
    g.Window = parent.Window;
    g.ParentGadget = parent.Gadget;
    g.Page = parent.Gadget >= 0 ? parent.Page : 0;
    g.Flags = flags;
    // One number for window and parent gadget together. Gadget -1, the window itself, adds 0:
    // window 1 gives 65536, and gadget 5 in window 1 gives 65542.
    int parentKey = parent.Window * 65536 + parent.Gadget + 1;
    // Options created one after another in the same parent form one radio group. The first after a
    // change of parent, or after a gadget of another kind, starts a new group, so the order of
    // creation decides which options exclude each other.
    bool newGroup = kind == GadgetKind::Option && W().LastOptionParentKey != parentKey;
    W().LastOptionParentKey = kind == GadgetKind::Option ? parentKey : -1;
    wxWindow* c = nullptr;
    switch (kind) {
    case GadgetKind::Label: {
        long style = wxST_NO_AUTORESIZE;
        if (flags & GadgetRightAlign)
            style |= wxALIGN_RIGHT;
        else if (flags & GadgetCenterAlign)
            style |= wxALIGN_CENTRE_HORIZONTAL;
        if (flags & GadgetBorder)
            style |= wxBORDER_SUNKEN;
        // A label shows its text as it is: an "&" is no mnemonic ("&H41").
        c = new wxStaticText(p, wxID_ANY, wxControl::EscapeMnemonics(label), pos, size, style);
        break;
    }
    case GadgetKind::Button:
        if (flags & GadgetToggle)
            c = new wxToggleButton(p, wxID_ANY, label, pos, size);
        else {
            auto* b = new wxButton(p, wxID_ANY, label, pos, size);
            if (flags & GadgetDefault)
                b->SetDefault();
            c = b;
        }
        break;
    case GadgetKind::CheckBox:
        c = new wxCheckBox(p, wxID_ANY, label, pos, size);
        break;
    case GadgetKind::Option:
        // wxRB_GROUP marks the first button of a group; those made after it without the flag join
        // it.
        c = new wxRadioButton(p, wxID_ANY, label, pos, size, newGroup ? wxRB_GROUP : 0);
        break;
    case GadgetKind::Combo:
        // The editable flag picks the native class here, and the functions below choose their cast
        // by the same flag. It must therefore keep its value for the life of the gadget, or those
        // casts would be wrong.
        if (flags & GadgetEditable)
            c = new wxComboBox(p, wxID_ANY, label, pos, size, 0, nullptr, wxCB_DROPDOWN);
        else
            c = new wxChoice(p, wxID_ANY, pos, size);
        break;
    case GadgetKind::TextField: {
        long style = 0;
        if (flags & GadgetReadOnly)
            style |= wxTE_READONLY;
        if (flags & GadgetPassword)
            style |= wxTE_PASSWORD;
        auto* t = new wxTextCtrl(p, wxID_ANY, label, pos, size, style);
        // The validator filters typed keys. Text written by the program does not pass through it,
        // which is why SimulateTyping tests the digits itself.
        if (flags & GadgetNumeric)
            t->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        c = t;
        break;
    }
    case GadgetKind::TextEditor: {
        long style = wxTE_MULTILINE | ((flags & GadgetWordWrap) ? wxTE_WORDWRAP : wxTE_DONTWRAP);
        if (flags & GadgetReadOnly)
            style |= wxTE_READONLY;
        c = new wxTextCtrl(p, wxID_ANY, label, pos, size, style);
        break;
    }
    case GadgetKind::ListIcon: {
        long style = wxLC_REPORT;
        // wxListCtrl allows several selected rows unless told otherwise, so the single selection
        // has to be asked for.
        if (!(flags & GadgetMultiSelect))
            style |= wxLC_SINGLE_SEL;
        if (flags & GadgetGridLines)
            style |= wxLC_HRULES | wxLC_VRULES;
        auto* l = new wxListCtrl(p, wxID_ANY, pos, size, style);
        // The gadget's text becomes the title of the first column, and its width that of the whole
        // gadget, or 100 when no positive width was given. Further columns come from
        // AddGadgetColumn.
        l->InsertColumn(0, label, wxLIST_FORMAT_LEFT, width > 0 ? width : 100);
        c = l;
        break;
    }
    case GadgetKind::ListView: {
        // A one-column report without a header, so rows can carry colours.
        long style = wxLC_REPORT | wxLC_NO_HEADER;
        if (!(flags & GadgetMultiSelect))
            style |= wxLC_SINGLE_SEL;
        auto* l = new wxListCtrl(p, wxID_ANY, pos, size, style);
        // Slightly narrower than the control, to leave room for its border: a width of 200 gives
        // 196. The size handler below then sets it from the real client area.
        l->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, std::max(10, width - 4));
        l->Bind(wxEVT_SIZE, [l](wxSizeEvent& ev) {
            // The client width leaves out the border and a visible scroll bar, so the single
            // column fills the row without causing sideways scrolling. Skip keeps the list's own
            // layout working.
            l->SetColumnWidth(0, std::max(10, l->GetClientSize().x));
            ev.Skip();
        });
        c = l;
        break;
    }
    case GadgetKind::Canvas:
    case GadgetKind::ImageView:
        c = new PictureCtrl(p, pos, size);
        break;
    case GadgetKind::Frame:
        c = new wxStaticBox(p, wxID_ANY, label, pos, size);
        break;
    case GadgetKind::Container:
        c = new wxPanel(p, wxID_ANY, pos, size);
        break;
    case GadgetKind::Panel:
        c = new wxNotebook(p, wxID_ANY, pos, size);
        break;
    case GadgetKind::TrackBar:
        // Sliders, spin boxes and progress bars start with a native range of 0 to 100 and the
        // value 0; SetGadgetRange changes that.
        c = new wxSlider(p, wxID_ANY, 0, 0, 100, pos, size,
                         (flags & GadgetVertical) ? wxSL_VERTICAL : wxSL_HORIZONTAL);
        break;
    case GadgetKind::Spin:
        c = new wxSpinCtrl(p, wxID_ANY, wxEmptyString, pos, size, wxSP_ARROW_KEYS, 0, 100, 0);
        break;
    case GadgetKind::ProgressBar:
        c = new wxGauge(p, wxID_ANY, 100, pos, size);
        break;
    case GadgetKind::WebView:
        c = CreateWebViewCtrl(gadget, p, pos, size);
        g.Html = text;
        break;
    case GadgetKind::CodeEditor: {
        auto* stc = new wxStyledTextCtrl(p, wxID_ANY, pos, size);
        // Scintilla styles and wraps long texts in idle time.
        stc->SetExtraStyle(stc->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
        // The container lexer leaves the colouring to the program: Scintilla asks for styles by
        // event and does not compute them. The mask below limits change reports to inserted and
        // deleted text, together with the flags telling user input, undo and redo apart.
        stc->SetLexer(wxSTC_LEX_CONTAINER);
        stc->SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT | wxSTC_PERFORMED_USER |
                             wxSTC_PERFORMED_UNDO | wxSTC_PERFORMED_REDO);
        // New lines typed in the editor end in a single line feed. This does not convert line ends
        // in text that is set later.
        stc->SetEOLMode(wxSTC_EOL_LF);
        c = stc;
        break;
    }
    case GadgetKind::Splitter:
        return -1;
    }
    if (!c)
        return -1;
    // wx takes the size given at creation as the smallest the control may get. Gadgets have
    // no such floor (the program sizes them); in a splitter it would pin the divider, as a pane
    // could never shrink below the size it was made with.
    c->SetMinSize(wxDefaultSize);
    FitNativeControl(kind, c);
    g.Ctrl = c;
    // The record is moved into the map, so g must not be used after this line; the code goes on
    // with it->second. Handlers are bound after this, so the text given to the constructor above
    // caused no report to the program.
    auto [it, inserted] = W().Gadgets.emplace(gadget, std::move(g));
    BindKindEvents(gadget, it->second);
    // Containers, frames and labels are left out, so they report no focus changes and do not take
    // part in mouse capture.
    if (kind != GadgetKind::Container && kind != GadgetKind::Frame && kind != GadgetKind::Label)
        BindCommonGadgetEvents(gadget, c);
    if (kind == GadgetKind::CodeEditor) {
        BindEditorEvents(gadget, static_cast<wxStyledTextCtrl*>(c));
        // The text goes in after the record exists, because SciSetText and SetWebViewHtml take the
        // gadget's number and the latter looks the record up.
        if (!text.empty())
            SciSetText(gadget, TextToUtf8(text));
    }
    if (kind == GadgetKind::WebView && !text.empty())
        SetWebViewHtml(gadget, text);
    return gadget;
}

// Puts two existing gadgets side by side, or one above the other, with a movable divider between
// them. Both must be in the parent's window and differ from each other; the checks come before the
// first change, so a return of -1 leaves both where they were.
int CreateSplitterGadget(int gadget, GadgetParent parent, int x, int y, int width, int height,
                         int first, int second, uint32_t flags) {
    WxGadget* a = FindGadget(first);
    WxGadget* b = FindGadget(second);
    wxWindow* p = ParentCtrl(parent);
    if (!a || !b || !p || first == second || a->Window != parent.Window ||
        b->Window != parent.Window)
        return -1;
    if (gadget == UiAny)
        gadget = FreeNumber(W().Gadgets, 10000);
    if (gadget < 0 || FindGadget(gadget))
        return -1;
    int yShift = parent.Gadget < 0 ? ToolBarOffset(parent.Window) : 0;
    auto* sp = new wxSplitterWindow(p, wxID_ANY, wxPoint(x, y - yShift),
                                    wxSize(std::max(1, width), std::max(1, height)),
                                    wxSP_LIVE_UPDATE | wxSP_3DSASH);
    sp->SetMinSize(wxDefaultSize);
    // With a minimum of 0 wx would let the user drag the divider to the edge and so remove a pane.
    // The double click, which can also close a pane, is vetoed below for the same reason.
    sp->SetMinimumPaneSize(1);
    sp->Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& ev) { ev.Veto(); });
    a->Ctrl->Reparent(sp);
    b->Ctrl->Reparent(sp);
    // The panes now belong to the splitter in the records too. Freeing the splitter therefore
    // drops their records, and YOffset no longer applies the toolbar shift to them. Page returns
    // to 0, as the number of a panel's page means nothing here.
    a->ParentGadget = gadget;
    a->Page = 0;
    b->ParentGadget = gadget;
    b->Page = 0;
    a->Ctrl->Show(!a->Hidden);
    b->Ctrl->Show(!b->Hidden);
    bool upright = (flags & GadgetVertical) != 0;
    // The divider starts in the middle of the side it moves along: 300 wide and upright gives 150.
    // The size used is the one asked for, not the one the control has by now.
    int pos = (upright ? width : height) / 2;
    if (upright)
        sp->SplitVertically(a->Ctrl, b->Ctrl, pos);
    else
        sp->SplitHorizontally(a->Ctrl, b->Ctrl, pos);
    WxGadget g;
    g.Kind = GadgetKind::Splitter;
    g.Number = gadget;
    g.Window = parent.Window;
    g.ParentGadget = parent.Gadget;
    g.Page = parent.Gadget >= 0 ? parent.Page : 0;
    g.Flags = flags;
    g.Ctrl = sp;
    g.SplitFirst = first;
    g.SplitSecond = second;
    W().Gadgets.emplace(gadget, std::move(g));
    // A splitter ends a run of options just as other kinds do in CreateGadget, so the next option
    // begins a new group.
    W().LastOptionParentKey = -1;
    return gadget;
}

void FreeGadget(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    // The control's pointer is saved first, because DestroyGadgetRecord erases the record that g
    // points to. With the records gone before Destroy, events sent during the teardown find no
    // gadget and are dropped. The native children go with their parent.
    wxWindow* c = g->Ctrl;
    DestroyGadgetRecord(gadget);
    c->Destroy();
}

bool GadgetExists(int gadget) { return FindGadget(gadget) != nullptr; }

// An unknown number also gives Label, so callers that need to tell the two apart must ask
// GadgetExists.
GadgetKind GetGadgetKind(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Kind : GadgetKind::Label;
}

int GadgetWindow(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Window : -1;
}

// Sets what counts as the text for each kind, without reporting a change to the program. Unknown
// gadgets, and kinds without a text of their own, are left as they are.
void SetGadgetText(int gadget, const Text& text) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    QuietScope quiet;
    wxString s = ToWx(text);
    switch (g->Kind) {
    case GadgetKind::TextField:
    case GadgetKind::TextEditor:
        TextCtrl(*g)->ChangeValue(s);
        break;
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            static_cast<wxComboBox*>(g->Ctrl)->ChangeValue(s);
        else if (!static_cast<wxChoice*>(g->Ctrl)->SetStringSelection(s))
            static_cast<wxChoice*>(g->Ctrl)->SetSelection(wxNOT_FOUND);
        break;
    case GadgetKind::WebView:
        SetWebViewHtml(gadget, text);
        break;
    case GadgetKind::CodeEditor:
        SciSetText(gadget, TextToUtf8(text));
        break;
    case GadgetKind::ListIcon:
    case GadgetKind::ListView:
    case GadgetKind::Panel:
    case GadgetKind::Container:
    case GadgetKind::Splitter:
    case GadgetKind::Canvas:
    case GadgetKind::ImageView:
    case GadgetKind::TrackBar:
    case GadgetKind::Spin:
    case GadgetKind::ProgressBar:
        break; // their text is their items or their value
    case GadgetKind::Label:
        // SetLabelText escapes "&", matching the escaping done when the label was created.
        static_cast<wxControl*>(g->Ctrl)->SetLabelText(s);
        break;
    default:
        // Buttons, check boxes, options and frames end up here. In their text "&" still marks the
        // access key, in contrast to labels.
        g->Ctrl->SetLabel(s);
        break;
    }
}

// The counterpart of SetGadgetText, but it also answers for lists and panels: the text of the
// first selected row, in its first column, or the title of the open page. With nothing selected,
// and for an unknown gadget, it is empty.
Text GetGadgetText(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return Text();
    switch (g->Kind) {
    case GadgetKind::TextField:
    case GadgetKind::TextEditor: return FromWx(TextCtrl(*g)->GetValue());
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            return FromWx(static_cast<wxComboBox*>(g->Ctrl)->GetValue());
        return FromWx(static_cast<wxChoice*>(g->Ctrl)->GetStringSelection());
    case GadgetKind::ListView:
    case GadgetKind::ListIcon: {
        long sel = List(*g)->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        return sel < 0 ? Text() : FromWx(List(*g)->GetItemText(sel));
    }
    case GadgetKind::Panel: {
        auto* nb = static_cast<wxNotebook*>(g->Ctrl);
        int sel = nb->GetSelection();
        return sel < 0 ? Text() : FromWx(nb->GetPageText(size_t(sel)));
    }
    case GadgetKind::WebView: return g->Html;
    case GadgetKind::CodeEditor: return Utf8ToText(SciGetText(gadget));
    case GadgetKind::Container:
    case GadgetKind::Splitter:
    case GadgetKind::Canvas:
    case GadgetKind::ImageView:
    case GadgetKind::TrackBar:
    case GadgetKind::Spin:
    case GadgetKind::ProgressBar: return Text();
    // Undoes the escaping of "&", so the program reads back what it set.
    case GadgetKind::Label: return FromWx(static_cast<wxControl*>(g->Ctrl)->GetLabelText());
    default: return FromWx(g->Ctrl->GetLabel());
    }
}

// The meaning of state depends on the kind: on or off, the index of an item or page, the place of
// the divider, or a value. Events that wx raises because of the call are held back by the
// QuietScope.
void SetGadgetState(int gadget, int state) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    QuietScope quiet;
    switch (g->Kind) {
    case GadgetKind::CheckBox: static_cast<wxCheckBox*>(g->Ctrl)->SetValue(state != 0); break;
    case GadgetKind::Option: static_cast<wxRadioButton*>(g->Ctrl)->SetValue(state != 0); break;
    case GadgetKind::Button:
        if (g->Flags & GadgetToggle)
            static_cast<wxToggleButton*>(g->Ctrl)->SetValue(state != 0);
        break;
    case GadgetKind::Combo: {
        int n = int(g->Items.size());
        // An index outside the items clears the selection, so -1 is the usual way to select
        // nothing.
        int sel = state >= 0 && state < n ? state : wxNOT_FOUND;
        if (g->Flags & GadgetEditable)
            static_cast<wxComboBox*>(g->Ctrl)->SetSelection(sel);
        else
            static_cast<wxChoice*>(g->Ctrl)->SetSelection(sel);
        break;
    }
    case GadgetKind::ListView:
    case GadgetKind::ListIcon: {
        wxListCtrl* l = List(*g);
        // Deselects the rows one by one, each search starting after the row just handled. This
        // happens even when state is out of range, so -1 leaves no row selected.
        for (long i = -1; (i = l->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
            l->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        if (state >= 0 && state < l->GetItemCount()) {
            // The focus moves along with the selection, so the arrow keys go on from this row.
            l->SetItemState(state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            l->EnsureVisible(state);
        }
        break;
    }
    case GadgetKind::Panel: {
        auto* nb = static_cast<wxNotebook*>(g->Ctrl);
        if (state >= 0 && state < int(nb->GetPageCount()))
            nb->ChangeSelection(size_t(state));
        break;
    }
    case GadgetKind::Splitter:
        // wx reads 0 as "the middle"; the nearest it allows to an empty first pane is 1.
        static_cast<wxSplitterWindow*>(g->Ctrl)->SetSashPosition(std::max(1, state), true);
        break;
    case GadgetKind::TrackBar:
        // std::clamp needs Min to be no greater than Max; SetGadgetRange sees to that.
        static_cast<wxSlider*>(g->Ctrl)->SetValue(std::clamp(state, g->Min, g->Max));
        break;
    case GadgetKind::Spin:
        static_cast<wxSpinCtrl*>(g->Ctrl)->SetValue(std::clamp(state, g->Min, g->Max));
        break;
    case GadgetKind::ProgressBar:
        // The native gauge counts from 0, so the minimum is taken off here and added again in
        // GetGadgetState. In a range of 50 to 150 the state 80 is stored as 30 and read back as
        // 80.
        static_cast<wxGauge*>(g->Ctrl)->SetValue(std::clamp(state, g->Min, g->Max) - g->Min);
        break;
    default:
        break;
    }
}

// An unknown gadget gives -1, which is also the answer of a list, combo box or panel with nothing
// selected. With several rows selected the first one is returned.
int GetGadgetState(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return -1;
    switch (g->Kind) {
    case GadgetKind::CheckBox: return static_cast<wxCheckBox*>(g->Ctrl)->GetValue() ? 1 : 0;
    case GadgetKind::Option: return static_cast<wxRadioButton*>(g->Ctrl)->GetValue() ? 1 : 0;
    case GadgetKind::Button:
        if (g->Flags & GadgetToggle)
            return static_cast<wxToggleButton*>(g->Ctrl)->GetValue() ? 1 : 0;
        return 0;
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            return static_cast<wxComboBox*>(g->Ctrl)->GetSelection();
        return static_cast<wxChoice*>(g->Ctrl)->GetSelection();
    case GadgetKind::ListView:
    case GadgetKind::ListIcon:
        return int(List(*g)->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    case GadgetKind::Panel: return static_cast<wxNotebook*>(g->Ctrl)->GetSelection();
    case GadgetKind::Splitter: return static_cast<wxSplitterWindow*>(g->Ctrl)->GetSashPosition();
    case GadgetKind::TrackBar: return static_cast<wxSlider*>(g->Ctrl)->GetValue();
    case GadgetKind::Spin: return static_cast<wxSpinCtrl*>(g->Ctrl)->GetValue();
    case GadgetKind::ProgressBar: return static_cast<wxGauge*>(g->Ctrl)->GetValue() + g->Min;
    default: return 0;
    }
}

void SetGadgetRange(int gadget, int minimum, int maximum) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    QuietScope quiet;
    // A maximum below the minimum is raised to it: 10 and 5 become 10 and 10.
    maximum = std::max(minimum, maximum);
    switch (g->Kind) {
    case GadgetKind::TrackBar: static_cast<wxSlider*>(g->Ctrl)->SetRange(minimum, maximum); break;
    case GadgetKind::Spin: static_cast<wxSpinCtrl*>(g->Ctrl)->SetRange(minimum, maximum); break;
    case GadgetKind::ProgressBar: {
        // The value must be read while the old minimum is still in the record, since
        // GetGadgetState adds it. Going from 0..100 at 40 to 20..60, the value read is 40, the
        // gauge gets the range 40, and SetGadgetState stores 40 - 20 = 20.
        int value = GetGadgetState(gadget);
        // A gauge needs a range of at least 1, even when minimum and maximum are equal.
        static_cast<wxGauge*>(g->Ctrl)->SetRange(std::max(1, maximum - minimum));
        g->Min = minimum;
        g->Max = maximum;
        SetGadgetState(gadget, value);
        return;
    }
    default: return;
    }
    g->Min = minimum;
    g->Max = maximum;
}

int GetGadgetMinimum(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Min : 0;
}
int GetGadgetMaximum(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Max : 0;
}

// Inserts an item at position and returns the index it got, or -1 when the gadget is unknown or
// its kind has no items. A position that is negative or past the end means the end. For a text
// editor the items are its lines.
int AddGadgetItem(int gadget, int position, Text text) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return -1;
    QuietScope quiet;
    if (g->Kind == GadgetKind::TextEditor) {
        wxTextCtrl* t = TextCtrl(*g);
        // Counted before the change, because this count is also the index of a line added at the
        // end: with three lines the new one is 3.
        int lines = TextLineCount(t);
#ifdef TAV_HAVE_GTK3
        if (GtkTextBuffer* buffer = BufferKeepingTheView(t)) {
            if (position < 0 || position >= lines) {
                const int end = gtk_text_buffer_get_char_count(buffer);
                // A line break goes before the new line and not after it, so the text does not end
                // in an empty line. The first line of an empty editor has no break.
                ReplaceInBuffer(buffer, end, end, lines == 0 ? ToWx(text) : "\n" + ToWx(text));
                return lines;
            }
            const int at = LineStartInBuffer(buffer, position);
            ReplaceInBuffer(buffer, at, at, ToWx(text) + "\n");
            return position;
        }
#endif
        if (position < 0 || position >= lines) {
            t->AppendText(lines == 0 ? ToWx(text) : "\n" + ToWx(text));
            return lines;
        }
        long at = t->XYToPosition(0, position);
        t->Replace(at, at, ToWx(text) + "\n");
        return position;
    }
    if (!IsListLike(g->Kind) && g->Kind != GadgetKind::Panel)
        return -1;
    int count = CountGadgetItems(gadget);
    if (position < 0 || position > count)
        position = count;
    switch (g->Kind) {
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            static_cast<wxComboBox*>(g->Ctrl)->Insert(ToWx(text), unsigned(position));
        else
            static_cast<wxChoice*>(g->Ctrl)->Insert(ToWx(text), unsigned(position));
        break;
    case GadgetKind::ListView:
        List(*g)->InsertItem(position, ToWx(text));
        break;
    case GadgetKind::ListIcon: {
        // A line feed separates the columns: "name", line feed, "size" fills columns 0 and 1.
        // Parts beyond the existing columns are dropped, so the columns have to be added before
        // the rows.
        std::vector<Text> cols = SplitOn(text, u'\n');
        long row = List(*g)->InsertItem(position, ToWx(cols[0]));
        for (size_t c = 1; c < cols.size() && int(c) < List(*g)->GetColumnCount(); ++c)
            List(*g)->SetItem(row, int(c), ToWx(cols[c]));
        break;
    }
    case GadgetKind::Panel: {
        auto* nb = static_cast<wxNotebook*>(g->Ctrl);
        auto* page = new wxPanel(nb, wxID_ANY);
        // The last argument selects the page when it is the first, so a panel with pages has one
        // open.
        nb->InsertPage(size_t(position), page, ToWx(text), nb->GetPageCount() == 0);
        g->Pages.insert(g->Pages.begin() + position, page);
        // Gadgets on pages at or after the new one move up by one, keeping their Page equal to the
        // index in Pages. Inserting at 1 turns page 1 into 2 and leaves page 0 alone.
        for (auto& [n, child] : W().Gadgets)
            if (child.ParentGadget == gadget && child.Page >= position && n != gadget)
                ++child.Page;
        break;
    }
    default: break;
    }
    // Items runs in step with the native rows: entry i holds the state, data and colours of row i.
    // Code that adds or removes rows must do the same here, or these would slide onto other rows.
    g->Items.insert(g->Items.begin() + position, ItemExtra{});
    return position;
}

void RemoveGadgetItem(int gadget, int item) {
    WxGadget* g = FindGadget(gadget);
    if (!g || item < 0)
        return;
    QuietScope quiet;
    if (g->Kind == GadgetKind::TextEditor) {
        wxTextCtrl* t = TextCtrl(*g);
        int lines = TextLineCount(t);
        // An index past the last line is ignored, and so is each index for an empty editor, whose
        // line count is 0.
        if (item >= lines)
            return;
#ifdef TAV_HAVE_GTK3
        if (GtkTextBuffer* buffer = BufferKeepingTheView(t)) {
            int start = LineStartInBuffer(buffer, item);
            const int end = item + 1 < lines ? LineStartInBuffer(buffer, item + 1) : -1;
            if (item + 1 >= lines && item > 0)
                start -= 1;
            ReplaceInBuffer(buffer, start, end, wxString());
            return;
        }
#endif
        long start = t->XYToPosition(0, item);
        long end = item + 1 < lines ? t->XYToPosition(0, item + 1) : t->GetLastPosition();
        if (item + 1 >= lines && item > 0)
            start -= 1; // the last line takes the line break before it
        t->Remove(start, end);
        return;
    }
    if (item >= CountGadgetItems(gadget))
        return;
    switch (g->Kind) {
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            static_cast<wxComboBox*>(g->Ctrl)->Delete(unsigned(item));
        else
            static_cast<wxChoice*>(g->Ctrl)->Delete(unsigned(item));
        break;
    case GadgetKind::ListView:
    case GadgetKind::ListIcon: List(*g)->DeleteItem(item); break;
    case GadgetKind::Panel: {
        // Same two steps as in FreeRecordsUnder, limited to the gadgets on this page: numbers
        // first, then the erasing.
        std::vector<int> children;
        for (auto& [n, child] : W().Gadgets)
            if (child.ParentGadget == gadget && child.Page == item)
                children.push_back(n);
        for (int c : children)
            DestroyGadgetRecord(c);
        // Looked up again after records were erased from the map.
        g = FindGadget(gadget);
        // Gadgets on later pages move down by one: after page 1 is removed, those of page 2 carry
        // 1. The removed page's own gadgets must be gone by now, or they would be mixed up with
        // those moving into its place.
        for (auto& [n, child] : W().Gadgets)
            if (child.ParentGadget == gadget && child.Page > item)
                --child.Page;
        // Deletes the page with the controls on it. Their records were dropped above, so none is
        // left pointing to a destroyed control.
        static_cast<wxNotebook*>(g->Ctrl)->DeletePage(size_t(item));
        g->Pages.erase(g->Pages.begin() + item);
        break;
    }
    default: return;
    }
    if (item < int(g->Items.size()))
        g->Items.erase(g->Items.begin() + item);
}

void ClearGadgetItems(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    QuietScope quiet;
    switch (g->Kind) {
    case GadgetKind::TextEditor: TextCtrl(*g)->ChangeValue(wxEmptyString); return;
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            static_cast<wxComboBox*>(g->Ctrl)->Clear();
        else
            static_cast<wxChoice*>(g->Ctrl)->Clear();
        break;
    case GadgetKind::ListView:
    case GadgetKind::ListIcon: List(*g)->DeleteAllItems(); break;
    case GadgetKind::Panel:
        // Pages are removed from the last to the first, so no gadget has to be renumbered.
        // RemoveGadgetItem also drops the records on each page and its entry in Items, which is
        // why this case returns before the clear below.
        while (CountGadgetItems(gadget) > 0)
            RemoveGadgetItem(gadget, CountGadgetItems(gadget) - 1);
        return;
    default: return;
    }
    g->Items.clear();
}

// The count comes from the native control and not from Items, which text editors do not use at
// all.
int CountGadgetItems(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return 0;
    switch (g->Kind) {
    case GadgetKind::TextEditor: return TextLineCount(TextCtrl(*g));
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            return int(static_cast<wxComboBox*>(g->Ctrl)->GetCount());
        return int(static_cast<wxChoice*>(g->Ctrl)->GetCount());
    case GadgetKind::ListView:
    case GadgetKind::ListIcon: return List(*g)->GetItemCount();
    case GadgetKind::Panel: return int(static_cast<wxNotebook*>(g->Ctrl)->GetPageCount());
    default: return 0;
    }
}

// Returns empty text for an index out of range. A combo box or panel has only column 0, and a text
// editor ignores the column.
Text GetGadgetItemText(int gadget, int item, int column) {
    WxGadget* g = FindGadget(gadget);
    if (!g || item < 0 || item >= CountGadgetItems(gadget) || column < 0)
        return Text();
    switch (g->Kind) {
    case GadgetKind::TextEditor: return FromWx(TextCtrl(*g)->GetLineText(item));
    case GadgetKind::Combo:
        if (column)
            return Text();
        if (g->Flags & GadgetEditable)
            return FromWx(static_cast<wxComboBox*>(g->Ctrl)->GetString(unsigned(item)));
        return FromWx(static_cast<wxChoice*>(g->Ctrl)->GetString(unsigned(item)));
    case GadgetKind::ListView:
    case GadgetKind::ListIcon:
        if (column >= List(*g)->GetColumnCount())
            return Text();
        return FromWx(List(*g)->GetItemText(item, column));
    case GadgetKind::Panel:
        return column ? Text() : FromWx(static_cast<wxNotebook*>(g->Ctrl)->GetPageText(size_t(item)));
    default: return Text();
    }
}

void SetGadgetItemText(int gadget, int item, const Text& text, int column) {
    WxGadget* g = FindGadget(gadget);
    if (!g || item < 0 || item >= CountGadgetItems(gadget) || column < 0)
        return;
    QuietScope quiet;
    wxString s = ToWx(text);
    switch (g->Kind) {
    case GadgetKind::TextEditor: {
        wxTextCtrl* t = TextCtrl(*g);
        // The start of the line and its length leave out the line break, so replacing this stretch
        // keeps the lines around it apart.
        long start = t->XYToPosition(0, item);
#ifdef TAV_HAVE_GTK3
        if (GtkTextBuffer* buffer = BufferKeepingTheView(t)) {
            ReplaceInBuffer(buffer, int(start), int(start + t->GetLineLength(item)), s);
            break;
        }
#endif
        t->Replace(start, start + t->GetLineLength(item), s);
        break;
    }
    case GadgetKind::Combo:
        if (column)
            return;
        if (g->Flags & GadgetEditable)
            static_cast<wxComboBox*>(g->Ctrl)->SetString(unsigned(item), s);
        else
            static_cast<wxChoice*>(g->Ctrl)->SetString(unsigned(item), s);
        break;
    case GadgetKind::ListView:
    case GadgetKind::ListIcon:
        if (column < List(*g)->GetColumnCount())
            List(*g)->SetItem(item, column, s);
        break;
    case GadgetKind::Panel:
        if (!column)
            static_cast<wxNotebook*>(g->Ctrl)->SetPageText(size_t(item), s);
        break;
    default: break;
    }
}

void SetGadgetItemState(int gadget, int item, int state) {
    WxGadget* g = FindGadget(gadget);
    if (!g || item < 0 || item >= CountGadgetItems(gadget))
        return;
    QuietScope quiet;
    bool selected = (state & ItemSelected) != 0;
    switch (g->Kind) {
    case GadgetKind::ListIcon:
    case GadgetKind::ListView:
        // With single selection, selecting goes through SetGadgetState, which also deselects the
        // old row and scrolls to the new one. Otherwise the one row is changed and the rest of the
        // selection stays.
        if (selected && !(g->Flags & GadgetMultiSelect))
            SetGadgetState(gadget, item);
        else
            List(*g)->SetItemState(item, selected ? wxLIST_STATE_SELECTED : 0,
                                   wxLIST_STATE_SELECTED);
        break;
    case GadgetKind::Combo:
        if (selected)
            SetGadgetState(gadget, item);
        else if (GetGadgetState(gadget) == item)
            SetGadgetState(gadget, -1);
        break;
    default: return;
    }
    // Only the checked bit is kept in the record. Whether a row is selected is asked of the
    // control in GetGadgetItemState, because the user can change that at will.
    if (item < int(g->Items.size()))
        g->Items[size_t(item)].State = state & ItemChecked;
}

int GetGadgetItemState(int gadget, int item) {
    WxGadget* g = FindGadget(gadget);
    if (!g || item < 0 || item >= CountGadgetItems(gadget))
        return 0;
    int state = item < int(g->Items.size()) ? g->Items[size_t(item)].State : 0;
    switch (g->Kind) {
    case GadgetKind::ListIcon:
    case GadgetKind::ListView:
        if (List(*g)->GetItemState(item, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)
            state |= ItemSelected;
        break;
    case GadgetKind::Combo:
        if (GetGadgetState(gadget) == item)
            state |= ItemSelected;
        break;
    default: break;
    }
    return state;
}

// Data sits in the record beside the native row and moves with it when rows are added or removed.
// An index without an entry is ignored; reading one gives 0, the same as data set to 0.
void SetGadgetItemData(int gadget, int item, int64_t data) {
    WxGadget* g = FindGadget(gadget);
    if (g && item >= 0 && item < int(g->Items.size()))
        g->Items[size_t(item)].Data = data;
}

int64_t GetGadgetItemData(int gadget, int item) {
    WxGadget* g = FindGadget(gadget);
    if (g && item >= 0 && item < int(g->Items.size()))
        return g->Items[size_t(item)].Data;
    return 0;
}

void SetGadgetItemColor(int gadget, int item, ColorRole role, int rgb, int column) {
    WxGadget* g = FindGadget(gadget);
    if (!g || item < 0 || item >= int(g->Items.size()))
        return;
    auto& map = role == ColorRole::Front ? g->Items[size_t(item)].Front : g->Items[size_t(item)].Back;
    // Negative columns share the key -1, which stands for the whole row.
    map[column < 0 ? -1 : column] = rgb;
    // wx colours whole rows: a column's colour is shown on its row.
    if (g->Kind == GadgetKind::ListIcon || g->Kind == GadgetKind::ListView) {
        // A negative colour hands wx the null colour, so the row loses its own colour. The value
        // stays in the map, and GetGadgetItemColor returns it as it was given.
        wxColour c = rgb < 0 ? wxNullColour : ToColour(rgb);
        if (role == ColorRole::Front)
            List(*g)->SetItemTextColour(item, c);
        else
            List(*g)->SetItemBackgroundColour(item, c);
    }
}

int GetGadgetItemColor(int gadget, int item, ColorRole role, int column) {
    WxGadget* g = FindGadget(gadget);
    if (!g || item < 0 || item >= int(g->Items.size()))
        return -1;
    auto& map = role == ColorRole::Front ? g->Items[size_t(item)].Front : g->Items[size_t(item)].Back;
    auto found = map.find(column < 0 ? -1 : column);
    // A column without a colour of its own takes the row's: with just -1 set, asking for column 2
    // gives the row's colour. If that is missing too, the answer is -1.
    if (found == map.end() && column >= 0)
        found = map.find(-1);
    return found == map.end() ? -1 : found->second;
}

void AddGadgetColumn(int gadget, int position, const Text& title, int width) {
    WxGadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::ListIcon)
        return;
    // Unlike the row functions, the column functions accept ListIcon alone: a ListView is built
    // around its single column. A position out of range puts the column at the end.
    int count = List(*g)->GetColumnCount();
    if (position < 0 || position > count)
        position = count;
    List(*g)->InsertColumn(position, ToWx(title), wxLIST_FORMAT_LEFT, width);
}

void RemoveGadgetColumn(int gadget, int column) {
    WxGadget* g = FindGadget(gadget);
    if (g && g->Kind == GadgetKind::ListIcon && column >= 0 &&
        column < List(*g)->GetColumnCount())
        List(*g)->DeleteColumn(column);
}

int CountGadgetColumns(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g && g->Kind == GadgetKind::ListIcon ? List(*g)->GetColumnCount() : 0;
}

Text GetGadgetColumnTitle(int gadget, int column) {
    WxGadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::ListIcon || column < 0 || column >= List(*g)->GetColumnCount())
        return Text();
    wxListItem info;
    // GetColumn fills in just what the mask asks for, so without it the title would come back
    // empty.
    info.SetMask(wxLIST_MASK_TEXT);
    List(*g)->GetColumn(column, info);
    return FromWx(info.GetText());
}

void SetGadgetColumnWidth(int gadget, int column, int width) {
    WxGadget* g = FindGadget(gadget);
    if (g && g->Kind == GadgetKind::ListIcon && column >= 0 && column < List(*g)->GetColumnCount())
        List(*g)->SetColumnWidth(column, width);
}

int GetGadgetColumnWidth(int gadget, int column) {
    WxGadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::ListIcon || column < 0 || column >= List(*g)->GetColumnCount())
        return 0;
    return List(*g)->GetColumnWidth(column);
}

void DisableGadget(int gadget, bool disable) {
    if (WxGadget* g = FindGadget(gadget))
        g->Ctrl->Enable(!disable);
}
bool IsGadgetDisabled(int gadget) {
    WxGadget* g = FindGadget(gadget);
    // Asks for the gadget's own setting. A gadget inside a disabled parent cannot be used, yet is
    // not reported as disabled here.
    return g && !g->Ctrl->IsThisEnabled();
}
void HideGadget(int gadget, bool hide) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    // Keeps what the program asked for, separate from what is on screen: a gadget on a panel page
    // that is not open does not count as hidden.
    g->Hidden = hide;
    g->Ctrl->Show(!hide);
}
bool IsGadgetHidden(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g && g->Hidden;
}

void ResizeGadget(int gadget, int x, int y, int width, int height) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    wxRect r = g->Ctrl->GetRect();
    int shift = YOffset(*g);
    // A kept coordinate comes from the native rectangle and is already below the toolbar, so the
    // shift is taken only from a y the caller gave. Negative sizes become 0.
    g->Ctrl->SetSize(x == UiKeep ? r.x : x, y == UiKeep ? r.y : y - shift,
                     width == UiKeep ? r.width : std::max(0, width),
                     height == UiKeep ? r.height : std::max(0, height));
    FitNativeControl(g->Kind, g->Ctrl);
}

int GadgetX(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Ctrl->GetPosition().x : 0;
}
int GadgetY(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Ctrl->GetPosition().y + YOffset(*g) : 0;
}
int GadgetWidth(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Ctrl->GetSize().x : 0;
}
int GadgetHeight(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Ctrl->GetSize().y : 0;
}
UiRect GadgetScreenRect(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return UiRect{};
    wxRect r = g->Ctrl->GetScreenRect();
    return UiRect{r.x, r.y, r.width, r.height};
}

// The least width that shows the gadget's texts in full, in its present font. A result of 0 means
// that the gadget is unknown or its kind has no such width.
int GadgetNeededWidth(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return 0;
    // A text's width in the control's font; the room the kind takes around it is the
    // least it draws with here (the compact style's for buttons and combo boxes, which
    // get it whenever the layout gives them less than the theme asks).
    auto textWidth = [g](const wxString& text) { return NativeTextWidth(g->Ctrl, text); };
    switch (g->Kind) {
    case GadgetKind::Label:
        return textWidth(static_cast<wxControl*>(g->Ctrl)->GetLabelText());
    case GadgetKind::Button:
        return textWidth(static_cast<wxControl*>(g->Ctrl)->GetLabelText()) + 8;
    case GadgetKind::Combo: {
        // wxChoice and wxComboBox both derive from this item container, so one loop serves the
        // editable and the fixed kind. A widest text of 60 gives 92.
        auto* items = dynamic_cast<wxItemContainerImmutable*>(g->Ctrl);
        int widest = textWidth(static_cast<wxControl*>(g->Ctrl)->GetLabelText());
        for (unsigned i = 0; items && i < items->GetCount(); ++i)
            widest = std::max(widest, textWidth(items->GetString(i)));
        return widest + 32; // the arrow and the text's margins
    }
    case GadgetKind::CheckBox:
    case GadgetKind::Option: return NativeNeededWidth(g->Ctrl);
    case GadgetKind::ListView: {
        // The widest row, with the row's margins and border and, when the rows overflow,
        // the scroll bar.
        wxListCtrl* l = List(*g);
        int widest = 0;
        for (int i = 0; i < l->GetItemCount(); ++i)
            widest = std::max(widest, textWidth(l->GetItemText(i)));
        // The scroll bar's width counts only when there are more rows than fit on one page of the
        // list at its present height, so the result depends on that height.
        const int bar = l->GetItemCount() > l->GetCountPerPage()
                            ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, l)
                            : 0;
        return widest + 20 + bar;
    }
    default: return 0;
    }
}

void SetGadgetFont(int gadget, int font) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    auto it = W().Fonts.find(font);
    // An unknown font number falls back to the system's GUI font and is recorded as -1, so
    // GetGadgetFont does not name a font that was not found.
    wxFont f = it != W().Fonts.end() ? it->second : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    g->Font = it != W().Fonts.end() ? font : -1;
    if (g->Kind == GadgetKind::CodeEditor) {
        auto* stc = static_cast<wxStyledTextCtrl*>(g->Ctrl);
        // The editor draws with its own numbered styles and not with the window's font, so the
        // font's properties are copied into the default style one by one.
        stc->StyleSetFaceName(wxSTC_STYLE_DEFAULT, f.GetFaceName());
        stc->StyleSetSize(wxSTC_STYLE_DEFAULT, f.GetPointSize());
        stc->StyleSetBold(wxSTC_STYLE_DEFAULT, f.GetWeight() >= wxFONTWEIGHT_BOLD);
        stc->StyleSetItalic(wxSTC_STYLE_DEFAULT, f.GetStyle() == wxFONTSTYLE_ITALIC);
    }
    else
        g->Ctrl->SetFont(f);
    g->Ctrl->Refresh();
}
int GetGadgetFont(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Font : -1;
}

void SetGadgetColor(int gadget, ColorRole role, int rgb) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    // Negative values become -1, meaning the standard colour; others are cut to 24 bits, so bits
    // above the three colour bytes do not reach the record.
    rgb = rgb < 0 ? -1 : (rgb & 0xFFFFFF);
    (role == ColorRole::Front ? g->Front : g->Back) = rgb;
    if (g->Kind == GadgetKind::CodeEditor) {
        // The editor has no null colour to fall back on, so black text and a white ground serve as
        // the standard: -1 turns into 0 for the front and 0xFFFFFF for the back.
        if (role == ColorRole::Front)
            SciStyleSetFore(gadget, SciStyleDefault, std::max(0, rgb));
        else
            SciStyleSetBack(gadget, SciStyleDefault, rgb < 0 ? 0xFFFFFF : rgb);
        return;
    }
    wxColour c = rgb < 0 ? wxNullColour : ToColour(rgb);
    if (role == ColorRole::Front)
        g->Ctrl->SetForegroundColour(c);
    else
        g->Ctrl->SetBackgroundColour(c);
    if (g->Kind == GadgetKind::TextEditor) {
        // wx makes the new colours the style of the text written from now on and leaves the
        // text already there in the old ones: every line takes the gadget's colours instead.
        wxTextCtrl* t = TextCtrl(*g);
        t->SetDefaultStyle(wxTextAttr());
#ifdef TAV_HAVE_GTK3
        if (GtkTextBuffer* buffer = TextBufferOf(t)) {
            GtkTextIter start, end;
            gtk_text_buffer_get_bounds(buffer, &start, &end);
            // wxGTK keeps the colours of written text as tags in the buffer. Removing them lets
            // the existing text show the control's own new colours.
            gtk_text_buffer_remove_all_tags(buffer, &start, &end);
        }
#endif
    }
    g->Ctrl->Refresh();
}
int GetGadgetColor(int gadget, ColorRole role) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return -1;
    return role == ColorRole::Front ? g->Front : g->Back;
}

void SetGadgetToolTip(int gadget, Text tip) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    g->Tip = tip;
    if (tip.empty())
        g->Ctrl->UnsetToolTip();
    else
        g->Ctrl->SetToolTip(ToWx(tip));
}
Text GetGadgetToolTip(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Tip : Text();
}

void SetActiveGadget(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    // The keyboard goes to the active window, so that one is brought forward before the focus is
    // set inside it.
    if (WxWindow* w = FindWindow(g->Window))
        if (!w->Frame->IsActive())
            ActivateWindow(g->Window);
    g->Ctrl->SetFocus();
}

int GetActiveGadget() {
    wxWindow* focus = wxWindow::FindFocus();
    // The focus may sit in a native part inside a gadget, so the search climbs from there to the
    // first window that belongs to a record. With nested gadgets this finds the innermost. The
    // result is -1 when no gadget lies on the way.
    for (wxWindow* w = focus; w; w = w->GetParent())
        for (auto& [n, g] : W().Gadgets)
            if (g.Ctrl == w)
                return n;
    return -1;
}

int GetListTopItem(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g || (g->Kind != GadgetKind::ListIcon && g->Kind != GadgetKind::ListView))
        return 0;
    return std::max(0L, List(*g)->GetTopItem());
}

void EnsureListItemVisible(int gadget, int item) {
    WxGadget* g = FindGadget(gadget);
    if (!g || (g->Kind != GadgetKind::ListIcon && g->Kind != GadgetKind::ListView) || item < 0 ||
        item >= List(*g)->GetItemCount())
        return;
    List(*g)->EnsureVisible(item);
}

void SetGadgetCursor(int gadget, GadgetCursor cursor) {
    WxGadget* g = FindGadget(gadget);
    // Setting the cursor it already has does nothing, so callers may repeat this on each mouse
    // move.
    if (!g || g->Cursor == cursor)
        return;
    g->Cursor = cursor;
    g->Ctrl->SetCursor(cursor == GadgetCursor::SizeLeftRight ? wxCursor(wxCURSOR_SIZEWE)
                                                             : wxNullCursor);
}
GadgetCursor GetGadgetCursor(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Cursor : GadgetCursor::Default;
}

bool GadgetHasMouseCapture(int gadget) {
    if (gadget < 0 || !FindGadget(gadget))
        return false;
    if (W().ProgramCapture == gadget)
        return true;
    // The button's real state is asked as well, because it may have been released where the gadget
    // did not see it, which leaves CaptureGadget set.
    return W().CaptureGadget == gadget && wxGetMouseState().LeftIsDown();
}

// Starts or ends a drag run by the program. While it lasts, the handlers from
// BindCommonGadgetEvents report moves and the release for this gadget, even with the pointer
// outside it. At most one gadget has this at a time.
void SetGadgetMouseCapture(int gadget, bool capture) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (capture) {
        if (W().ProgramCapture == gadget)
            return;
        // The former holder gives up the mouse first, as wx expects one window to hold it. The
        // HasCapture tests avoid releasing what is not held and taking what is held already.
        if (WxGadget* old = FindGadget(W().ProgramCapture))
            if (old->Ctrl->HasCapture())
                old->Ctrl->ReleaseMouse();
        W().ProgramCapture = gadget;
        if (!g->Ctrl->HasCapture())
            g->Ctrl->CaptureMouse();
    } else if (W().ProgramCapture == gadget) {
        // Ending the capture this way reports no button release; ending it for a gadget that does
        // not hold it changes nothing.
        W().ProgramCapture = -1;
        if (g->Ctrl->HasCapture())
            g->Ctrl->ReleaseMouse();
    }
}

void SetGadgetImage(int gadget, const Image& image) {
    WxGadget* g = FindGadget(gadget);
    if (!g || (g->Kind != GadgetKind::Canvas && g->Kind != GadgetKind::ImageView))
        return;
    g->Picture = image;
    // The cast rests on the kind test above, since CreateGadget makes a PictureCtrl for those two
    // kinds.
    auto* pc = static_cast<PictureCtrl*>(g->Ctrl);
    pc->Bitmap = ToBitmap(image);
    // No erasing is needed, as the paint handler clears the whole surface itself.
    pc->Refresh(false);
}

void SetGadgetImageLater(int gadget, ImageMaker make) {
    // The image is made and shown at once, within this call. An empty maker is ignored.
    if (make)
        SetGadgetImage(gadget, make());
}

Image GetGadgetImage(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g ? g->Picture : Image();
}

// Gives the selection with start no greater than end. Equal values mean a bare caret, and a gadget
// of another kind gives 0 and 0.
void GetTextSelection(int gadget, int& start, int& end) {
    start = end = 0;
    WxGadget* g = FindGadget(gadget);
    if (g && g->Kind == GadgetKind::Combo && (g->Flags & GadgetEditable)) {
        long from = 0, to = 0;
        static_cast<wxComboBox*>(g->Ctrl)->GetSelection(&from, &to);
        start = int(std::min(from, to));
        end = int(std::max(from, to));
        return;
    }
    if (!g || (g->Kind != GadgetKind::TextEditor && g->Kind != GadgetKind::TextField))
        return;
    long from = 0, to = 0;
    TextCtrl(*g)->GetSelection(&from, &to);
    start = int(std::min(from, to));
    end = int(std::max(from, to));
}

void SetTextSelection(int gadget, int start, int end) {
    WxGadget* g = FindGadget(gadget);
    if (g && g->Kind == GadgetKind::Combo && (g->Flags & GadgetEditable)) {
        // The command box puts the caret after a line it fetched from the history.
        auto* combo = static_cast<wxComboBox*>(g->Ctrl);
        const long last = combo->GetLastPosition();
        // Both ends are held within the text, and a negative end means its end. In a text of 10
        // characters, 4 and -1 select from 4 to 10, and so do 4 and 99.
        combo->SetSelection(std::clamp<long>(start, 0, last),
                            end < 0 ? last : std::clamp<long>(end, 0, last));
        return;
    }
    if (!g || (g->Kind != GadgetKind::TextEditor && g->Kind != GadgetKind::TextField))
        return;
    long last = TextCtrl(*g)->GetLastPosition();
    TextCtrl(*g)->SetSelection(std::clamp<long>(start, 0, last),
                               end < 0 ? last : std::clamp<long>(end, 0, last));
}

Text GetSelectedText(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g || (g->Kind != GadgetKind::TextEditor && g->Kind != GadgetKind::TextField))
        return Text();
    return FromWx(TextCtrl(*g)->GetStringSelection());
}

void ScrollTextToEnd(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g || (g->Kind != GadgetKind::TextEditor && g->Kind != GadgetKind::TextField))
        return;
    wxTextCtrl* t = TextCtrl(*g);
    if (g->Kind == GadgetKind::TextField) {
        t->SetInsertionPointEnd();
        t->ShowPosition(t->GetLastPosition());
        return;
    }
    // A log shows its last line from the start: the caret at a long line's end would
    // scroll the box sideways and hide the first characters of every line.
    const long last = t->GetLastPosition();
    long lastLine = 0;
    // Takes the last line whose start wx can give, going upwards because XYToPosition returns -1
    // for a line it does not know. If none is found, the clamp below turns -1 into 0.
    for (long y = t->GetNumberOfLines() - 1; y >= 0; --y) {
        lastLine = t->XYToPosition(0, y);
        if (lastLine >= 0)
            break;
    }
    lastLine = std::clamp(lastLine, 0L, last);
    t->SetInsertionPoint(lastLine);
    t->ShowPosition(lastLine);
#ifdef TAV_HAVE_GTK3
    // GTK scrolls to the end of an appended line itself, after this call: the box goes
    // back to its left edge once that is done.
    t->CallAfter([t] {
        if (GTK_IS_SCROLLED_WINDOW(t->GetHandle())) {
            GtkAdjustment* across =
                gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(t->GetHandle()));
            gtk_adjustment_set_value(across, gtk_adjustment_get_lower(across));
        }
    });
#endif
}

void SetTextWordWrap(int gadget, bool wrap) {
    WxGadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::TextEditor)
        return;
    // Both wrap bits are removed before one is set, so the two cannot stand together. The gadget's
    // own flag is kept in step below, as GetTextWordWrap reads that and not the control.
    long style = g->Ctrl->GetWindowStyleFlag() & ~(wxTE_WORDWRAP | wxTE_DONTWRAP);
    g->Ctrl->SetWindowStyleFlag(style | (wrap ? wxTE_WORDWRAP : wxTE_DONTWRAP));
    g->Flags = wrap ? (g->Flags | GadgetWordWrap) : (g->Flags & ~GadgetWordWrap);
    g->Ctrl->Refresh();
}
bool GetTextWordWrap(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g && (g->Flags & GadgetWordWrap);
}

void SetTextReadOnly(int gadget, bool readOnly) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->Kind == GadgetKind::CodeEditor)
        SciSetReadOnly(gadget, readOnly);
    else if (g->Kind == GadgetKind::TextEditor || g->Kind == GadgetKind::TextField)
        TextCtrl(*g)->SetEditable(!readOnly);
}
bool GetTextReadOnly(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return false;
    if (g->Kind == GadgetKind::CodeEditor)
        return SciGetReadOnly(gadget);
    if (g->Kind == GadgetKind::TextEditor || g->Kind == GadgetKind::TextField)
        return !TextCtrl(*g)->IsEditable();
    return false;
}

void CopyTextSelection(int gadget) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->Kind == GadgetKind::CodeEditor)
        SciCopy(gadget);
    else if (g->Kind == GadgetKind::TextEditor || g->Kind == GadgetKind::TextField) {
        Text selected = GetSelectedText(gadget);
        // Without a selection the clipboard keeps what it had.
        if (!selected.empty())
            SetClipboardText(selected);
    }
}

void SetWebViewHtml(int gadget, const Text& html) {
    WxGadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::WebView)
        return;
    // The text is kept in the record because GetWebViewHtml and GetGadgetText answer from there
    // and do not ask the native view.
    g->Html = html;
    ShowWebViewPage(gadget, g->Ctrl, html);
}

Text GetWebViewHtml(int gadget) {
    WxGadget* g = FindGadget(gadget);
    return g && g->Kind == GadgetKind::WebView ? g->Html : Text();
}

bool SimulateWebNavigation(int gadget, const Text& url) {
    WxGadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::WebView)
        return false;
    NavigateWebView(gadget, g->Ctrl, url);
    // True means the address was handed to the view, not that a page has loaded.
    return true;
}

void SimulateGadgetClick(int gadget) {
    WxGadget* g = FindGadget(gadget);
    // IsEnabled also looks at the parents, so a gadget in a disabled container or window cannot be
    // clicked, just as for the user.
    if (!g || !g->Ctrl->IsEnabled())
        return;
    wxWindow* c = g->Ctrl;
    // Through the control's own event, as a click goes.
    auto fire = [c](wxEventType type, int value) {
        wxCommandEvent ev(type, c->GetId());
        ev.SetEventObject(c);
        ev.SetInt(value);
        // ProcessEvent runs the handlers before it returns, so the program's event is queued by
        // the time fire comes back.
        c->GetEventHandler()->ProcessEvent(ev);
    };
    switch (g->Kind) {
    case GadgetKind::Button:
        if (g->Flags & GadgetToggle) {
            auto* t = static_cast<wxToggleButton*>(c);
            // A made-up event does not change the control, and SetValue sends no event. Both steps
            // are needed, with the value first so that handlers see the new state.
            t->SetValue(!t->GetValue());
            fire(wxEVT_TOGGLEBUTTON, t->GetValue());
        } else
            fire(wxEVT_BUTTON, 0);
        break;
    case GadgetKind::CheckBox: {
        auto* cb = static_cast<wxCheckBox*>(c);
        cb->SetValue(!cb->GetValue());
        fire(wxEVT_CHECKBOX, cb->GetValue());
        break;
    }
    case GadgetKind::Option:
        static_cast<wxRadioButton*>(c)->SetValue(true);
        fire(wxEVT_RADIOBUTTON, 1);
        break;
    case GadgetKind::Combo:
        fire((g->Flags & GadgetEditable) ? wxEVT_COMBOBOX : wxEVT_CHOICE, GetGadgetState(gadget));
        break;
    case GadgetKind::TrackBar: fire(wxEVT_SLIDER, GetGadgetState(gadget)); break;
    case GadgetKind::Panel:
    // The handlers of these two kinds take their own event classes, which the plain command event
    // from fire is not, so the program's event is queued directly.
    case GadgetKind::Spin: Push(GadgetEvent(gadget, EventType::Change)); break;
    default: Push(GadgetEvent(gadget, EventType::LeftClick)); break;
    }
}

void SimulateTyping(int gadget, const Text& text) {
    WxGadget* g = FindGadget(gadget);
    if (!g || !g->Ctrl->IsEnabled())
        return;
    if (g->Kind == GadgetKind::CodeEditor) {
        auto* stc = static_cast<wxStyledTextCtrl*>(g->Ctrl);
        // The gadget is looked up again before each character, because handling one of them may
        // have led to its being freed.
        for (size_t i = 0; i < text.size() && FindGadget(gadget); ++i) {
            char16_t c = text[i];
            if (c == u'\n' || c == u'\r') {
                stc->NewLine(); // inserts the line end and reports each of its characters
                continue;
            }
            wxKeyEvent ke(wxEVT_CHAR);
            ke.m_uniChar = c;
            // Characters outside ASCII have no key code here and travel in m_uniChar alone.
            ke.m_keyCode = c < 128 ? int(c) : int(WXK_NONE);
            ke.SetEventObject(stc);
            stc->GetEventHandler()->ProcessEvent(ke);
        }
        return;
    }
    if (g->Kind == GadgetKind::TextField || g->Kind == GadgetKind::TextEditor ||
        (g->Kind == GadgetKind::Combo && (g->Flags & GadgetEditable))) {
        // wxTextCtrl and wxComboBox share this base, so one loop writes into text gadgets and
        // editable combo boxes alike. A read-only entry takes no typing.
        auto* entry = dynamic_cast<wxTextEntry*>(g->Ctrl);
        if (!entry || !entry->IsEditable())
            return;
        for (char16_t c : text) {
            // Stands in for the validator, which does not see text written by the program: "12a3"
            // arrives as "123".
            if ((g->Flags & GadgetNumeric) && (c < u'0' || c > u'9'))
                continue;
            // Written one at a time at the caret and outside a QuietScope, so the program gets its
            // change events as it does for real typing.
            entry->WriteText(ToWx(Text(1, c)));
        }
    }
}

} // namespace tav
