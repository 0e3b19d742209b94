// wx back end: windows, menus, toolbars and status bars.
#include "platform/ui/wx/wx_internal.h"

#include <wx/toolbar.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif
#ifdef TAV_HAVE_GTK3
#include <gtk/gtk.h>
#endif

namespace tav {
namespace wxui {

int ToolBarOffset(int window) {
    WxWindow* w = FindWindow(window);
    if (!w || !w->Frame->GetToolBar())
        return 0;
    // Until its frame is first shown the toolbar has no size of its own yet, and the frame
    // keeps room for its best size.
    wxToolBar* bar = w->Frame->GetToolBar();
    const int best = bar->GetBestSize().y;
    const int y = bar->GetSize().y;
    return y < best / 2 ? best : y;
}

bool MenuHasKeys() {
#ifdef __WXGTK__
    // An open menu holds the toolkit's grab (the call is looked up in the loaded toolkit:
    // the build links wx only).
    using GrabCurrent = void* (*)();
    static auto grab = reinterpret_cast<GrabCurrent>(dlsym(RTLD_DEFAULT, "gtk_grab_get_current"));
    if (grab && grab())
        return true;
#endif
    return wxGetLocalTimeMillis() - W().MenuClosedTime < 150;
}

namespace {
// Keys typed while the event waits in the queue must not join the text it carries.
void TakeShortcutText(const std::map<int, int>& gadgets, int key, WindowEvent& e) {
    auto it = gadgets.find(key);
    if (it == gadgets.end() || !FindGadget(it->second))
        return;
    e.Gadget = it->second;
    e.Data = GetGadgetText(it->second);
    SetGadgetText(it->second, Text());
}
} // namespace

bool ShortcutKey(int window, int key) {
    WxWindow* w = FindWindow(window);
    if (!w || key == 0 || !w->Frame->IsEnabled())
        return false;
    // Esc with a menu open closes the menu, nothing more.
    if (key == KeyEscape && MenuHasKeys())
        return false;
    auto it = w->Shortcuts.find(key);
    if (it == w->Shortcuts.end())
        return false;
    WindowEvent e;
    e.Kind = EventKind::Menu;
    e.Window = window;
    e.MenuId = it->second;
    TakeShortcutText(w->ShortcutTextGadgets, key, e);
    Push(e);
    W().LastShortcutId = it->second;
    W().LastShortcutTime = wxGetLocalTimeMillis();
    return true;
}

namespace {

void SetKeptAbove(wxTopLevelWindow* frame, bool above) {
    const long style = frame->GetWindowStyleFlag();
    if (((style & wxSTAY_ON_TOP) != 0) != above)
        frame->SetWindowStyleFlag(above ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP));
}

// A window is kept on top when it is a dialog, or when asked to be and no dialog is open.
void ApplyKeptAbove(WxWindow& w) {
    SetKeptAbove(w.Frame, w.Dialog || (w.OnTop && W().DialogsOpen == 0));
}

void ApplyKeptAboveToAll() {
    for (auto& [number, w] : W().Windows)
        ApplyKeptAbove(w);
}

} // namespace

void DialogOpened(wxTopLevelWindow* dialog) {
    // A window that waits for the user gets every click: a mouse capture or a toolkit grab
    // that a control kept (a list double-clicked and filled again meanwhile) would leave it
    // unable to answer, so both are let go first.
    for (int i = 0; i < 8 && wxWindow::GetCapture(); ++i)
        wxWindow::GetCapture()->ReleaseMouse();
#ifdef TAV_HAVE_GTK3
    for (int i = 0; i < 8; ++i) {
        GtkWidget* grab = gtk_grab_get_current();
        if (!grab || (dialog && gtk_widget_get_toplevel(grab) == dialog->GetHandle()))
            break;
        gtk_grab_remove(grab);
    }
#endif
    if (W().DialogsOpen++ == 0)
        ApplyKeptAboveToAll();
    if (dialog)
        SetKeptAbove(dialog, true);
}

void DialogClosed() {
    if (W().DialogsOpen > 0 && --W().DialogsOpen == 0)
        ApplyKeptAboveToAll();
}

namespace {
// A dialog window is open, for the stacking, while it is shown: one built once and shown
// when needed (AUTOSAVE, Code Appearance) lies above the others only then. Called before
// the window is shown, so it comes up above them, and after it is hidden.
void NoteDialogShown(WxWindow& w, bool shown) {
    if (!w.Dialog || w.DialogCounted == shown)
        return;
    w.DialogCounted = shown;
    if (shown)
        DialogOpened(w.Frame);
    else
        DialogClosed();
}
} // namespace

} // namespace wxui

using namespace wxui;

namespace {

int StatusOffset(int window) {
    WxWindow* w = FindWindow(window);
    if (!w || !w->Frame->GetStatusBar())
        return 0;
    return w->Frame->GetStatusBar()->GetSize().y;
}

// The size limits asked for are inner sizes (below the menu bar); the toolkit takes them as
// client sizes (without the toolbar and status bar) and tells the window manager the
// whole window's. Given once, before the window had its bars and the window manager's
// frame, they left the main window 758 x 430 below its menu bar: they are given again
// whenever the bars or the frame change what the toolkit's own limits amount to.
void ApplySizeLimits(int window) {
    WxWindow* w = FindWindow(window);
    if (!w || (w->MinInner == wxSize(-1, -1) && w->MaxInner == wxSize(-1, -1)))
        return;
    const int bars = ToolBarOffset(window) + StatusOffset(window);
    auto client = [](int v, int less) { return v <= 0 ? -1 : std::max(1, v - less); };
    const wxSize min(client(w->MinInner.x, 0), client(w->MinInner.y, bars));
    const wxSize max(client(w->MaxInner.x, 0), client(w->MaxInner.y, bars));
    if (w->Frame->GetMinClientSize() != min)
        w->Frame->SetMinClientSize(min);
    if (w->Frame->GetMaxClientSize() != max)
        w->Frame->SetMaxClientSize(max);
}

// Every window is owned by its parent and minimised with it: one first shown while its owner
// is minimised is shown minimised (the window manager brings it back with its owner), and
// stays so until then.
bool OwnerMinimised(const WxWindow& w) {
    const WxWindow* owner = FindWindow(w.Parent);
    return owner && !w.Dialog && owner->Frame->IsIconized();
}

bool IsEditKey(int key) {
    switch (key) {
    case KeyControl | 'X':
    case KeyControl | 'C':
    case KeyControl | 'V':
    case KeyControl | 'A':
    case KeyControl | 'Z':
    case KeyControl | 'Y': return true;
    default: return false;
    }
}

bool FocusInCodeEditor() {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
        for (const auto& [number, g] : W().Gadgets) {
            if (g.Kind == GadgetKind::CodeEditor && g.Ctrl == w)
                return true;
        }
    }
    return false;
}

// True when a menu item's event comes from its label's accelerator for the edit key just
// pressed outside a code editor: that key belongs to the focused control, not the menu.
bool FromStrayEditKey(wxFrame* frame, int id) {
    if (!W().StrayEditKey || wxGetLocalTimeMillis() - W().StrayEditKeyTime >= 100)
        return false;
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    std::unique_ptr<wxAcceleratorEntry> accel(item ? item->GetAccel() : nullptr);
    return accel && accel->GetFlags() == wxACCEL_CTRL &&
           (KeyControl | accel->GetKeyCode()) == W().StrayEditKey;
}

// True when a menu item's event comes from its "Esc" accelerator while a menu is open (or
// has just been closed by that Esc).
bool FromMenuEscKey(wxFrame* frame, int id) {
    if (!MenuHasKeys())
        return false;
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    std::unique_ptr<wxAcceleratorEntry> accel(item ? item->GetAccel() : nullptr);
    return accel && accel->GetFlags() == wxACCEL_NORMAL && accel->GetKeyCode() == WXK_ESCAPE;
}

// Set while ResizeWindow moves a frame: wx reports that move at once, before the server
// has it.
bool MovingFrame = false;

// Once a message dialog has been shown, wxGTK may give a moved frame's place as its client
// area's (under openbox 1 pixel right and 20 down): saved so, the main window crept at every
// start. At each move the window manager reports, the frame's place is read from the server.
// Not at a move of our own: the server still has the old place then (or the one the window
// manager first gave), and the place just asked for would read as that until the window
// manager's answer came, so windows placed beside it went by a place it no longer had.
void TakeFramePlaceFromServer(wxFrame* frame) {
#ifdef TAV_HAVE_GTK3
    if (MovingFrame || !frame->IsShown() || frame->IsIconized())
        return;
    GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
    if (!window)
        return;
    GdkRectangle outer{};
    gdk_window_get_frame_extents(window, &outer);
    frame->m_x = outer.x;
    frame->m_y = outer.y;
#else
    (void)frame;
#endif
}

WindowEvent WindowEventOf(EventKind kind, int window) {
    WindowEvent e;
    e.Kind = kind;
    e.Window = window;
    return e;
}

#ifdef TAV_HAVE_GTK3
// A key as the shortcut tables name it, from the toolkit's own key event.
int KeyFromGdk(const GdkEventKey& event) {
    const guint v = event.keyval;
    int key = 0;
    if (v >= GDK_KEY_F1 && v <= GDK_KEY_F12)
        key = KeyF1 + int(v - GDK_KEY_F1);
    else if (v >= GDK_KEY_a && v <= GDK_KEY_z)
        key = 'A' + int(v - GDK_KEY_a);
    else if ((v >= GDK_KEY_A && v <= GDK_KEY_Z) || (v >= GDK_KEY_0 && v <= GDK_KEY_9))
        key = int(v);
    else
        switch (v) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter: key = KeyReturn; break;
        case GDK_KEY_Escape: key = KeyEscape; break;
        case GDK_KEY_BackSpace: key = KeyBack; break;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab: key = KeyTab; break;
        case GDK_KEY_space: key = KeySpace; break;
        case GDK_KEY_Left: key = KeyLeft; break;
        case GDK_KEY_Up: key = KeyUp; break;
        case GDK_KEY_Right: key = KeyRight; break;
        case GDK_KEY_Down: key = KeyDown; break;
        case GDK_KEY_Insert: key = KeyInsert; break;
        case GDK_KEY_Delete: key = KeyDelete; break;
        case GDK_KEY_Home: key = KeyHome; break;
        case GDK_KEY_End: key = KeyEnd; break;
        case GDK_KEY_Page_Up: key = KeyPageUp; break;
        case GDK_KEY_Page_Down: key = KeyPageDown; break;
        default: return 0;
        }
    if (event.state & GDK_SHIFT_MASK)
        key |= KeyShift;
    if (event.state & GDK_CONTROL_MASK)
        key |= KeyControl;
    if (event.state & GDK_MOD1_MASK)
        key |= KeyAlt;
    return key;
}

// A window whose keyboard focus lies on none of its controls (the main window at start, after
// the focused control was hidden) gets keys that no control sees: the toolkit then only
// looks for menu accelerators, and shortcuts without a menu item (F11) did nothing. Such a
// key is read as a shortcut of the window here, before the toolkit handles it.
gboolean KeyWithoutFocus(GtkWidget* widget, GdkEvent* event, gpointer window) {
    if (event->type != GDK_KEY_PRESS || !GTK_IS_WINDOW(widget) ||
        gtk_window_get_focus(GTK_WINDOW(widget)))
        return FALSE;
    return ShortcutKey(GPOINTER_TO_INT(window), KeyFromGdk(event->key)) ? TRUE : FALSE;
}
#endif

void BindFrameEvents(int window, wxFrame* frame) {
#ifdef TAV_HAVE_GTK3
    g_signal_connect(frame->GetHandle(), "event", G_CALLBACK(KeyWithoutFocus),
                     GINT_TO_POINTER(window));
#endif
    frame->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent& ev) {
        if (ev.CanVeto()) {
            ev.Veto();
            Push(WindowEventOf(EventKind::Close, window));
        } else
            ev.Skip();
    });
    frame->Bind(wxEVT_SIZE, [window](wxSizeEvent& ev) {
        Push(WindowEventOf(EventKind::Size, window));
        ApplySizeLimits(window);
        ev.Skip();
    });
    frame->Bind(wxEVT_MOVE, [window, frame](wxMoveEvent& ev) {
        TakeFramePlaceFromServer(frame);
        Push(WindowEventOf(EventKind::Move, window));
        ev.Skip();
    });
    frame->Bind(wxEVT_ACTIVATE, [window](wxActivateEvent& ev) {
        if (FindWindow(window))
            Push(WindowEventOf(ev.GetActive() ? EventKind::Activate : EventKind::Deactivate,
                               window));
        ev.Skip();
    });
    frame->Bind(wxEVT_MENU_CLOSE, [](wxMenuEvent& ev) {
        W().MenuClosedTime = wxGetLocalTimeMillis();
        ev.Skip();
    });
    frame->Bind(wxEVT_MENU, [window, frame](wxCommandEvent& ev) {
        // A key that was a shortcut and also a menu label's accelerator is sent once.
        if (ev.GetId() == W().LastShortcutId &&
            wxGetLocalTimeMillis() - W().LastShortcutTime < 100)
            return;
        if (FromStrayEditKey(frame, ev.GetId()) || FromMenuEscKey(frame, ev.GetId()))
            return;
        WindowEvent e = WindowEventOf(EventKind::Menu, window);
        e.MenuId = ev.GetId();
        Push(e);
    });
    frame->Bind(wxEVT_CHAR_HOOK, [window, frame](wxKeyEvent& ev) {
        // A key that no shortcut of its own window took goes on up to the window's owner
        // (the console's Shift+F10 reached the main window and skipped a line): only the
        // window the key was pressed in reads it as a shortcut.
        auto* from = wxDynamicCast(ev.GetEventObject(), wxWindow);
        if (from && wxGetTopLevelParent(from) != frame) {
            ev.Skip();
            return;
        }
        const int key = KeyFromWx(ev);
        if (ShortcutKey(window, key))
            return;
        // Shift+F10 that is no shortcut of the window does nothing in a text box: GTK would
        // open the box's own menu there, which then took the keys typed next (F5, Esc).
        if (key == (KeyShift | KeyF10) && wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl))
            return;
        W().StrayEditKey = IsEditKey(key) && !FocusInCodeEditor() ? key : 0;
        W().StrayEditKeyTime = wxGetLocalTimeMillis();
        ev.Skip();
    });
}

WxMenu* FindMenu(int menu) {
    auto it = W().Menus.find(menu);
    return it == W().Menus.end() ? nullptr : &it->second;
}

wxMenuItem* FindMenuItem(int menu, int id, wxMenu** owner = nullptr) {
    WxMenu* m = FindMenu(menu);
    if (!m)
        return nullptr;
    wxMenuItem* item = nullptr;
    if (m->Popup)
        item = m->PopupMenu->FindItem(id, owner);
    else if (m->Bar)
        item = m->Bar->FindItem(id, owner);
    if (item && (item->IsSeparator() || item->IsSubMenu()))
        return nullptr;
    return item;
}

WxToolBar* FindToolBar(int toolbar) {
    auto it = W().ToolBars.find(toolbar);
    return it == W().ToolBars.end() ? nullptr : &it->second;
}

WxStatusBar* FindStatusBar(int bar) {
    auto it = W().StatusBars.find(bar);
    return it == W().StatusBars.end() ? nullptr : &it->second;
}

int TextWidthIn(wxWindow* win, const Text& text) {
    wxClientDC dc(win);
    dc.SetFont(win->GetFont());
    return dc.GetTextExtent(ToWx(text)).x;
}

// GTK gives every tool with text under its icon the width of the widest one, so a bar of
// short labels and one long one ("Step Over") runs out of room. Each tool keeps its own width.
// The three GTK calls are looked up in the loaded toolkit: the build links wx only.
void CompactTools(wxToolBar* bar) {
#ifdef __WXGTK__
    using CountItems = int (*)(GtkToolbar*);
    using NthItem = void* (*)(GtkToolbar*, int);
    using SetHomogeneous = void (*)(void*, int);
    static auto count = reinterpret_cast<CountItems>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_n_items"));
    static auto nth = reinterpret_cast<NthItem>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
    static auto setHomogeneous =
        reinterpret_cast<SetHomogeneous>(dlsym(RTLD_DEFAULT, "gtk_tool_item_set_homogeneous"));
    GtkToolbar* gtkBar = bar->GTKGetToolbar();
    if (!count || !nth || !setHomogeneous || !gtkBar)
        return;
    for (int i = 0, n = count(gtkBar); i < n; ++i)
        if (void* item = nth(gtkBar, i))
            setHomogeneous(item, 0);
#else
    (void)bar;
#endif
}

// The label padded with blanks on both sides up to the width the button keeps.
wxString PaddedLabel(WxToolBar& t, int id, const Text& text) {
    auto it = t.FixedWidth.find(id);
    if (it == t.FixedWidth.end())
        return ToWx(text);
    Text padded = text;
    bool left = false;
    for (int i = 0; i < 64 && TextWidthIn(t.Bar, padded) < it->second; ++i) {
        padded = left ? u" " + padded : padded + u" ";
        left = !left;
    }
    return ToWx(padded);
}

// The bar is drawn again after every change of a button's state. GTK repaints a button by
// itself only when its style differs from the one it last drew with, and a paint that wx
// forces in between (a status bar text is drawn there and then) can leave a button
// showing a state it has already left: enabled, disabled and enabled again in one pass
// of the main loop (a step that ends the program) kept it drawn disabled.
void RedrawButtons(WxToolBar& t) { t.Bar->Refresh(false); }

void EnableButton(WxToolBar& t, int id, bool enable) {
    if (t.Bar->GetToolEnabled(id) == enable)
        return;
    t.Bar->EnableTool(id, enable);
    RedrawButtons(t);
}

// A picture blended towards the bar's background: part 0 keeps it, 1 is the background.
wxBitmap Blended(const wxBitmap& picture, const wxColour& background, double part) {
    wxImage image = picture.ConvertToImage();
    unsigned char* rgb = image.GetData();
    const unsigned char towards[3] = {background.Red(), background.Green(), background.Blue()};
    for (int i = 0, n = image.GetWidth() * image.GetHeight() * 3; i < n; ++i)
        rgb[i] = static_cast<unsigned char>(rgb[i] + (towards[i % 3] - rgb[i]) * part + 0.5);
    return wxBitmap(image);
}

// A button as the program and its window have it: enabled while both let it be; disabled
// by its window alone it shows the dimmed picture of a disabled button, disabled by the
// program (the window aside) the faint one while the window is disabled too, so a dialog
// never makes the buttons the program disabled look the brighter ones.
void ShowButtonState(WxToolBar& t, int id, bool windowEnabled) {
    const bool disabled = t.Disabled[id];
    const bool faint = !windowEnabled && disabled;
    if (t.FaintShown[id] != faint && t.Dimmed.count(id)) {
        t.FaintShown[id] = faint;
        t.Bar->SetToolDisabledBitmap(id, faint ? t.Faint[id] : t.Dimmed[id]);
        RedrawButtons(t);
    }
    EnableButton(t, id, windowEnabled && !disabled);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Windows

int OpenWindow(int window, int x, int y, int width, int height, const Text& title,
               uint32_t flags, int parent) {
    if (!wxTheApp)
        return -1;
    if (window == UiAny)
        window = FreeNumber(W().Windows, 1000);
    if (window < 0 || FindWindow(window))
        return -1;
    long style = 0;
    if (flags & WindowTitleBar)
        style |= wxCAPTION;
    if (flags & WindowSystemMenu)
        style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (flags & WindowMinimizeBox)
        style |= wxMINIMIZE_BOX;
    if (flags & WindowMaximizeBox)
        style |= wxMAXIMIZE_BOX;
    if (flags & WindowSizeable)
        style |= wxRESIZE_BORDER;
    if (flags & WindowTool)
        style |= wxFRAME_TOOL_WINDOW;
    if ((flags & WindowStayOnTop) && W().DialogsOpen == 0)
        style |= wxSTAY_ON_TOP;
    if (flags & WindowBorderless)
        style |= wxBORDER_NONE;
    WxWindow* p = FindWindow(parent);
    if (p)
        style |= wxFRAME_FLOAT_ON_PARENT;
    wxPoint pos(x == UiKeep ? wxDefaultCoord : x, y == UiKeep ? wxDefaultCoord : y);
    auto* frame = new wxFrame(p ? p->Frame : nullptr, wxID_ANY, ToWx(title), pos,
                              wxDefaultSize, style);
    frame->SetClientSize(std::max(1, width), std::max(1, height));
    auto* inner = new wxPanel(frame, wxID_ANY);
    WxWindow w;
    w.Number = window;
    w.Frame = frame;
    w.Inner = inner;
    w.Flags = flags;
    w.Parent = p ? parent : -1;
    w.OnTop = (flags & WindowStayOnTop) != 0;
    w.Dialog = (flags & WindowDialog) != 0;
    W().Windows[window] = std::move(w);
    if (flags & WindowScreenCentered)
        frame->CentreOnScreen();
    else if ((flags & WindowParentCentered) && p)
        frame->CentreOnParent();
    BindFrameEvents(window, frame);
    if (!(flags & WindowInvisible)) {
        UiBeforeWindowShown(window);
        NoteDialogShown(W().Windows[window], true);
        if (OwnerMinimised(W().Windows[window]))
            frame->Iconize(true);
        if (flags & WindowNoActivate)
            frame->ShowWithoutActivating();
        else
            frame->Show();
    }
    return window;
}

void CloseWindow(int window) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    std::vector<int> gadgets;
    for (auto& [n, g] : W().Gadgets)
        if (g.Window == window)
            gadgets.push_back(n);
    for (int g : gadgets)
        DestroyGadgetRecord(g);
    for (auto it = W().Menus.begin(); it != W().Menus.end();)
        it = (!it->second.Popup && it->second.Window == window) ? W().Menus.erase(it) : ++it;
    for (auto it = W().ToolBars.begin(); it != W().ToolBars.end();)
        it = it->second.Window == window ? W().ToolBars.erase(it) : ++it;
    for (auto it = W().StatusBars.begin(); it != W().StatusBars.end();)
        it = it->second.Window == window ? W().StatusBars.erase(it) : ++it;
    wxFrame* frame = w->Frame;
    const bool dialogShown = w->DialogCounted;
    w->Timers.clear();
    W().Windows.erase(window);
    frame->Destroy();
    UiQueueDropWindow(window);
    if (dialogShown)
        DialogClosed();
}

bool WindowExists(int window) { return FindWindow(window) != nullptr; }

void HideWindow(int window, bool hide, bool activate) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    if (!hide && !w->Frame->IsShown()) {
        UiBeforeWindowShown(window);
        if (OwnerMinimised(*w))
            w->Frame->Iconize(true);
    }
    if (!hide)
        NoteDialogShown(*w, true);
    if (hide) {
        w->Frame->Hide();
        NoteDialogShown(*w, false);
    } else if (OwnerMinimised(*w))
        w->Frame->ShowWithoutActivating(); // raising it would bring it back alone
    else if (activate) {
        w->Frame->Show();
        w->Frame->Raise();
    } else
        w->Frame->ShowWithoutActivating();
}

bool IsWindowVisible(int window) {
    WxWindow* w = FindWindow(window);
    return w && w->Frame->IsShown();
}

void ResizeWindow(int window, int x, int y, int width, int height) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    if (x != UiKeep || y != UiKeep) {
        wxPoint p = w->Frame->GetPosition();
        MovingFrame = true;
        w->Frame->Move(x == UiKeep ? p.x : x, y == UiKeep ? p.y : y);
        MovingFrame = false;
    }
    if (width != UiKeep || height != UiKeep) {
        int bars = ToolBarOffset(window) + StatusOffset(window);
        wxSize c = w->Frame->GetClientSize();
        const wxSize wanted(width == UiKeep ? c.x : std::max(1, width),
                            height == UiKeep ? c.y : std::max(1, height - bars));
        // The size it has already is not set again: on a window hidden after it was shown,
        // GTK has forgotten the frame's size, and the window manager then showed it again
        // one pixel wide.
        if (wanted != c)
            w->Frame->SetClientSize(wanted);
    }
}

int WindowX(int window) {
    WxWindow* w = FindWindow(window);
    return w ? w->Frame->GetPosition().x : 0;
}
int WindowY(int window) {
    WxWindow* w = FindWindow(window);
    return w ? w->Frame->GetPosition().y : 0;
}
int WindowWidth(int window) {
    WxWindow* w = FindWindow(window);
    return w ? w->Frame->GetClientSize().x : 0;
}
int WindowHeight(int window) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return 0;
    return w->Frame->GetClientSize().y + ToolBarOffset(window) + StatusOffset(window);
}
int WindowOuterWidth(int window) {
    WxWindow* w = FindWindow(window);
    return w ? w->Frame->GetSize().x : 0;
}
int WindowOuterHeight(int window) {
    WxWindow* w = FindWindow(window);
    return w ? w->Frame->GetSize().y : 0;
}

void SetWindowTitle(int window, const Text& title) {
    if (WxWindow* w = FindWindow(window))
        w->Frame->SetTitle(ToWx(title));
}
Text GetWindowTitle(int window) {
    WxWindow* w = FindWindow(window);
    return w ? FromWx(w->Frame->GetTitle()) : Text();
}

void ActivateWindow(int window) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    if (!w->Frame->IsShown())
        UiBeforeWindowShown(window);
    NoteDialogShown(*w, true);
    if (w->Frame->IsIconized())
        w->Frame->Iconize(false);
    w->Frame->Show();
    w->Frame->Raise();
}

int GetActiveWindow() {
    // The window the window manager keeps active, whichever gadget has the focus: a focused
    // chooser's inner button is no window of the toolkit's, so the focus alone cannot tell.
    for (auto& [n, w] : W().Windows)
        if (w.Frame->IsShown() && w.Frame->IsActive())
            return n;
    wxWindow* active = wxGetActiveWindow();
    if (!active)
        return -1;
    wxWindow* top = wxGetTopLevelParent(active);
    for (auto& [n, w] : W().Windows)
        if (w.Frame == top)
            return n;
    return -1;
}

namespace {
// GTK greys a disabled window's toolbar texts but not its pictures: every button of the
// window's toolbars is disabled with the window, so its picture fades too, and gets its
// own state back with the window.
void ApplyToolBarStates(int window) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    const bool windowEnabled = w->Frame->IsEnabled();
    for (auto& [number, t] : W().ToolBars) {
        if (t.Window != window)
            continue;
        for (size_t i = 0; i < t.Bar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = t.Bar->GetToolByPos(int(i));
            if (!tool || tool->IsSeparator())
                continue;
            ShowButtonState(t, tool->GetId(), windowEnabled);
        }
    }
}
} // namespace

void DisableWindow(int window, bool disable) {
    if (WxWindow* w = FindWindow(window)) {
        w->Frame->Enable(!disable);
        ApplyToolBarStates(window);
    }
}
bool IsWindowDisabled(int window) {
    WxWindow* w = FindWindow(window);
    return w && !w->Frame->IsEnabled();
}

namespace {
// GTK moves a shown window at once but sends a new size to the window manager only when it
// next lays the window out. A maximise asked for in between reached the window manager first,
// which then kept the old size as the one to restore: the size goes out before the request.
void SendPendingGeometry(wxFrame* frame) {
#ifdef TAV_HAVE_GTK3
    GtkWidget* widget = frame->GetHandle();
    if (!widget || !gtk_widget_get_mapped(widget))
        return;
    gtk_container_check_resize(GTK_CONTAINER(widget));
    gdk_display_flush(gtk_widget_get_display(widget));
#else
    (void)frame;
#endif
}
} // namespace

void SetWindowState(int window, WindowState state) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    switch (state) {
    case WindowState::Minimized: w->Frame->Iconize(true); break;
    case WindowState::Maximized:
        SendPendingGeometry(w->Frame);
        w->Frame->Maximize(true);
        break;
    case WindowState::Normal:
        if (w->Frame->IsIconized() && !OwnerMinimised(*w))
            w->Frame->Iconize(false);
        if (w->Frame->IsMaximized())
            w->Frame->Maximize(false);
        break;
    }
}

WindowState GetWindowState(int window) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return WindowState::Normal;
    if (w->Frame->IsIconized())
        return WindowState::Minimized;
    if (w->Frame->IsMaximized())
        return WindowState::Maximized;
    return WindowState::Normal;
}

void SetWindowStayOnTop(int window, bool onTop) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    w->OnTop = onTop;
    ApplyKeptAbove(*w);
}
bool GetWindowStayOnTop(int window) {
    WxWindow* w = FindWindow(window);
    return w && w->OnTop;
}

void SetWindowSizeLimits(int window, int minWidth, int minHeight, int maxWidth, int maxHeight) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    auto limit = [](int v) { return v == UiKeep || v <= 0 ? -1 : v; };
    w->MinInner = wxSize(limit(minWidth), limit(minHeight));
    w->MaxInner = wxSize(limit(maxWidth), limit(maxHeight));
    // Without limits now, the toolkit's are taken away.
    w->Frame->SetMinClientSize(wxDefaultSize);
    w->Frame->SetMaxClientSize(wxDefaultSize);
    ApplySizeLimits(window);
    const int bars = ToolBarOffset(window) + StatusOffset(window);
    wxSize c = w->Frame->GetClientSize();
    wxSize grown(std::max(c.x, w->MinInner.x), std::max(c.y, w->MinInner.y - bars));
    if (grown != c)
        w->Frame->SetClientSize(grown);
}

void SetWindowColor(int window, int rgb) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    w->Inner->SetBackgroundColour(rgb < 0 ? wxNullColour : ToColour(rgb));
    w->Inner->Refresh();
}

// ---------------------------------------------------------------------------------------
// Menus

bool CreateMenu(int menu, int window) {
    WxWindow* w = FindWindow(window);
    if (!w || menu < 0)
        return false;
    if (WxMenu* old = FindMenu(menu))
        if (old->Popup)
            return false;
    wxMenuBar* oldBar = w->Frame->GetMenuBar();
    auto* bar = new wxMenuBar;
    w->Frame->SetMenuBar(bar);
    delete oldBar;
    if (w->MenuBar >= 0)
        W().Menus.erase(w->MenuBar);
    WxMenu m;
    m.Window = window;
    m.Bar = bar;
    W().Menus[menu] = m;
    w->MenuBar = menu;
    ApplySizeLimits(window);
    return true;
}

bool CreateMenuLater(int menu, int window, std::function<void()> fill) {
    // Shown at once, so filled at once.
    if (!CreateMenu(menu, window))
        return false;
    if (fill)
        fill();
    return true;
}

bool CreatePopupMenu(int menu) {
    if (menu < 0)
        return false;
    if (WxMenu* old = FindMenu(menu)) {
        if (!old->Popup)
            return false;
        delete old->PopupMenu;
    }
    WxMenu m;
    m.Popup = true;
    m.PopupMenu = new wxMenu;
    m.OpenMenus = {m.PopupMenu};
    W().Menus[menu] = m;
    return true;
}

void FreeMenu(int menu) {
    WxMenu* m = FindMenu(menu);
    if (!m)
        return;
    if (m->Popup)
        delete m->PopupMenu;
    else if (WxWindow* w = FindWindow(m->Window)) {
        if (w->Frame->GetMenuBar() == m->Bar) {
            w->Frame->SetMenuBar(nullptr);
            delete m->Bar;
        }
        if (w->MenuBar == menu)
            w->MenuBar = -1;
    }
    W().Menus.erase(menu);
}

bool MenuExists(int menu) { return FindMenu(menu) != nullptr; }

void MenuTitle(int menu, const Text& title) {
    WxMenu* m = FindMenu(menu);
    if (!m || m->Popup)
        return;
    auto* sub = new wxMenu;
    m->Bar->Append(sub, ToWx(title));
    m->OpenMenus = {sub};
}

void MenuItem(int menu, int id, Text text) {
    WxMenu* m = FindMenu(menu);
    if (!m || m->OpenMenus.empty())
        return;
    m->OpenMenus.back()->Append(id, ToWx(text));
}

void MenuBar(int menu) {
    WxMenu* m = FindMenu(menu);
    if (m && !m->OpenMenus.empty())
        m->OpenMenus.back()->AppendSeparator();
}

void OpenSubMenu(int menu, const Text& text) {
    WxMenu* m = FindMenu(menu);
    if (!m || m->OpenMenus.empty())
        return;
    auto* sub = new wxMenu;
    m->OpenMenus.back()->AppendSubMenu(sub, ToWx(text));
    m->OpenMenus.push_back(sub);
}

void CloseSubMenu(int menu) {
    WxMenu* m = FindMenu(menu);
    if (m && m->OpenMenus.size() > 1)
        m->OpenMenus.pop_back();
}

void SetMenuItemState(int menu, int id, bool checked) {
    wxMenu* owner = nullptr;
    wxMenuItem* item = FindMenuItem(menu, id, &owner);
    if (!item || !owner)
        return;
    if (!item->IsCheckable()) {
        if (!checked)
            return;
        // An item becomes a check item the first time it is ticked.
        size_t pos = 0;
        const wxMenuItemList& items = owner->GetMenuItems();
        for (auto node = items.GetFirst(); node; node = node->GetNext(), ++pos)
            if (node->GetData() == item)
                break;
        wxString label = item->GetItemLabel();
        bool enabled = item->IsEnabled();
        owner->Destroy(item);
        item = owner->InsertCheckItem(pos, id, label);
        item->Enable(enabled);
    }
    item->Check(checked);
}

bool GetMenuItemState(int menu, int id) {
    wxMenuItem* item = FindMenuItem(menu, id);
    return item && item->IsCheckable() && item->IsChecked();
}

void DisableMenuItem(int menu, int id, bool disable) {
    if (wxMenuItem* item = FindMenuItem(menu, id))
        item->Enable(!disable);
}

bool IsMenuItemDisabled(int menu, int id) {
    wxMenuItem* item = FindMenuItem(menu, id);
    return item && !item->IsEnabled();
}

void SetMenuItemText(int menu, int id, const Text& text) {
    if (wxMenuItem* item = FindMenuItem(menu, id))
        item->SetItemLabel(ToWx(text));
}

Text GetMenuItemText(int menu, int id) {
    wxMenuItem* item = FindMenuItem(menu, id);
    return item ? FromWx(item->GetItemLabel()) : Text();
}

bool HasMenuItem(int menu, int id) { return FindMenuItem(menu, id) != nullptr; }

// A pop-up menu asked for by a right click is shown once the click comes out of the event
// queue, after the toolkit has handled the press. wx gives GTK the toolkit's current event
// as the menu's trigger, and by then there is none: GTK then takes the release of the
// button still held for a click outside the menu and closes it at once. So the press (or
// the menu key) that asked for the menu is kept and given as the trigger, as GTK programs do
// that show their menus during the press: a release soon after it leaves the menu open.
#ifdef TAV_HAVE_GTK3
namespace {

GdkEvent* PopupTrigger = nullptr; // the toolkit's event behind PopupTriggerClick
WindowEvent PopupTriggerClick;

void ForgetPopupTrigger() {
    if (PopupTrigger)
        gdk_event_free(PopupTrigger);
    PopupTrigger = nullptr;
}

bool SameClick(const WindowEvent& a, const WindowEvent& b) {
    return a.Kind == b.Kind && a.Window == b.Window && a.Gadget == b.Gadget &&
           a.Type == b.Type && a.X == b.X && a.Y == b.Y;
}

// wx's own PopupMenu with the trigger given: the invoking window gets the menu's events,
// and the call returns when the menu has closed.
void PopupWithTrigger(wxWindow* owner, wxMenu* menu, GdkEvent* trigger) {
    wxMenuInvokingWindowSetter invoking(*menu, owner);
    menu->UpdateUI();
    menu->m_popupShown = true;
    gtk_menu_popup_at_pointer(GTK_MENU(menu->m_menu), trigger);
    if (!gtk_widget_get_visible(menu->m_menu)) {
        menu->m_popupShown = false;
        return;
    }
    while (menu->m_popupShown)
        gtk_main_iteration();
}

} // namespace
#endif

void wxui::PushRightClick(const WindowEvent& event) {
#ifdef TAV_HAVE_GTK3
    ForgetPopupTrigger();
    if (GdkEvent* now = gtk_get_current_event()) {
        const GdkEventType type = gdk_event_get_event_type(now);
        if (type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE || type == GDK_KEY_PRESS) {
            PopupTrigger = now;
            PopupTriggerClick = event;
        } else {
            gdk_event_free(now);
        }
    }
#endif
    Push(event);
}

void DisplayPopupMenu(int menu, int window, int screenX, int screenY) {
    WxMenu* m = FindMenu(menu);
    WxWindow* w = FindWindow(window);
    if (!m || !m->Popup || !w)
        return;
    wxPoint at = wxDefaultPosition;
    if (screenX != UiKeep && screenY != UiKeep)
        at = w->Frame->ScreenToClient(wxPoint(screenX, screenY));
#ifdef TAV_HAVE_GTK3
    // Only while the click that asked for it is handled: a trigger left by a click that no
    // menu answered is never given to a later menu.
    if (PopupTrigger && at == wxDefaultPosition && SameClick(CurrentEvent(), PopupTriggerClick) &&
        !gtk_check_version(3, 22, 0)) {
        GdkEvent* trigger = PopupTrigger;
        PopupTrigger = nullptr;
        PopupWithTrigger(w->Frame, m->PopupMenu, trigger);
        gdk_event_free(trigger);
        return;
    }
#endif
    w->Frame->PopupMenu(m->PopupMenu, at);
}

// ---------------------------------------------------------------------------------------
// Toolbars

bool CreateToolBar(int toolbar, int window, int iconSize) {
    WxWindow* w = FindWindow(window);
    if (!w || toolbar < 0 || FindToolBar(toolbar) || w->Frame->GetToolBar())
        return false;
    wxToolBar* bar =
        w->Frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxTB_FLAT | wxTB_NODIVIDER);
    if (!bar)
        return false;
    bar->SetToolBitmapSize(wxSize(iconSize, iconSize));
    WxToolBar t;
    t.Window = window;
    t.Bar = bar;
    t.IconSize = iconSize;
    W().ToolBars[toolbar] = t;
    w->ToolBar = toolbar;
    ApplySizeLimits(window);
    return true;
}

void FreeToolBar(int toolbar) {
    WxToolBar* t = FindToolBar(toolbar);
    if (!t)
        return;
    if (WxWindow* w = FindWindow(t->Window)) {
        w->Frame->SetToolBar(nullptr);
        w->ToolBar = -1;
    }
    t->Bar->Destroy();
    W().ToolBars.erase(toolbar);
}

bool ToolBarExists(int toolbar) { return FindToolBar(toolbar) != nullptr; }

void ToolBarButton(int toolbar, int id, const Image& icon, const Text& text, int mode) {
    WxToolBar* t = FindToolBar(toolbar);
    if (!t)
        return;
    wxBitmap bmp = ToBitmap(icon);
    if (!bmp.IsOk())
        bmp = ToBitmap(MakeImage(t->IconSize, t->IconSize, 0xFFFFFF));
    wxColour background = t->Bar->GetBackgroundColour();
    if (!background.IsOk())
        background = *wxWHITE;
    t->Dimmed[id] = Blended(bmp, background, 0.55);
    t->Faint[id] = Blended(bmp, background, 0.85);
    t->FaintShown[id] = false;
    t->Bar->AddTool(id, ToWx(text), bmp, t->Dimmed[id],
                    mode == ToolBarToggle ? wxITEM_CHECK : wxITEM_NORMAL);
    t->Labels[id] = text;
    t->Bar->Realize();
    CompactTools(t->Bar);
}

void ToolBarButton(int toolbar, int id, ImageMaker icon, const Text& text, int mode) {
    ToolBarButton(toolbar, id, icon ? icon() : Image(), text, mode);
}

void ToolBarSeparator(int toolbar) {
    if (WxToolBar* t = FindToolBar(toolbar)) {
        t->Bar->AddSeparator();
        t->Bar->Realize();
    }
}

void ToolBarToolTip(int toolbar, int id, const Text& tip) {
    if (WxToolBar* t = FindToolBar(toolbar))
        t->Bar->SetToolShortHelp(id, ToWx(tip));
}
Text GetToolBarToolTip(int toolbar, int id) {
    WxToolBar* t = FindToolBar(toolbar);
    return t && t->Bar->FindById(id) ? FromWx(t->Bar->GetToolShortHelp(id)) : Text();
}
void SetToolBarButtonState(int toolbar, int id, bool pressed) {
    WxToolBar* t = FindToolBar(toolbar);
    if (!t)
        return;
    wxToolBarToolBase* tool = t->Bar->FindById(id);
    if (tool && tool->CanBeToggled() && tool->IsToggled() != pressed) {
        t->Bar->ToggleTool(id, pressed);
        RedrawButtons(*t);
    }
}
bool GetToolBarButtonState(int toolbar, int id) {
    WxToolBar* t = FindToolBar(toolbar);
    return t && t->Bar->FindById(id) && t->Bar->GetToolState(id);
}
void DisableToolBarButton(int toolbar, int id, bool disable) {
    if (WxToolBar* t = FindToolBar(toolbar)) {
        t->Disabled[id] = disable;
        WxWindow* w = FindWindow(t->Window);
        const bool windowEnabled = !w || w->Frame->IsEnabled();
        if (t->Bar->FindById(id))
            ShowButtonState(*t, id, windowEnabled);
    }
}
bool IsToolBarButtonDisabled(int toolbar, int id) {
    WxToolBar* t = FindToolBar(toolbar);
    if (!t || !t->Bar->FindById(id))
        return false;
    auto it = t->Disabled.find(id);
    return it != t->Disabled.end() ? it->second : !t->Bar->GetToolEnabled(id);
}
void SetToolBarButtonText(int toolbar, int id, const Text& text) {
    WxToolBar* t = FindToolBar(toolbar);
    if (!t)
        return;
    wxToolBarToolBase* tool = t->Bar->FindById(id);
    if (!tool)
        return;
    t->Labels[id] = text;
    tool->SetLabel(PaddedLabel(*t, id, text));
    t->Bar->Realize();
    CompactTools(t->Bar);
}
Text GetToolBarButtonText(int toolbar, int id) {
    WxToolBar* t = FindToolBar(toolbar);
    if (!t || !t->Labels.count(id))
        return Text();
    return t->Labels[id];
}
bool FixToolBarButtonWidth(int toolbar, int id, const Text& widestText) {
    WxToolBar* t = FindToolBar(toolbar);
    if (!t || !t->Bar->FindById(id))
        return false;
    t->FixedWidth[id] = TextWidthIn(t->Bar, widestText);
    SetToolBarButtonText(toolbar, id, t->Labels[id]);
    return true;
}
int ToolBarHeight(int toolbar) {
    WxToolBar* t = FindToolBar(toolbar);
    return t ? t->Bar->GetSize().y : 0;
}
UiRect ToolBarButtonScreenRect(int toolbar, int id) {
    WxToolBar* t = FindToolBar(toolbar);
    WxWindow* w = t ? FindWindow(t->Window) : nullptr;
    if (!t || !w || !w->Frame->IsShown() || !t->Bar->FindById(id))
        return UiRect{};
    wxRect r;
    if (!NativeToolRect(t->Bar, t->Bar->GetToolPos(id), r))
        return UiRect{};
    return UiRect{r.x, r.y, r.width, r.height};
}

// ---------------------------------------------------------------------------------------
// Status bars

bool CreateStatusBar(int bar, int window) {
    WxWindow* w = FindWindow(window);
    if (!w || bar < 0 || FindStatusBar(bar) || w->Frame->GetStatusBar())
        return false;
    wxStatusBar* sb = w->Frame->CreateStatusBar(1);
    if (!sb)
        return false;
    WxStatusBar s;
    s.Window = window;
    s.Bar = sb;
    W().StatusBars[bar] = s;
    // A field too narrow for its text ends it with "...": the toolkit then shows its whole
    // text as the tooltip while the mouse rests on it (wxSTB_SHOW_TIPS, of the default style).
    // No tooltip of our own may be set on the bar: with that style the toolkit asserts.
    w->StatusBar = bar;
    // Field 0 keeps the program's notice while the mouse rests on a toolbar button or a menu
    // item: wx would show their (empty) help text there and put back, on leaving, the text
    // it found, over a notice set meanwhile (a Step's "Paused at line n").
    w->Frame->SetStatusBarPane(-1);
    ApplySizeLimits(window);
    return true;
}

void FreeStatusBar(int bar) {
    WxStatusBar* s = FindStatusBar(bar);
    if (!s)
        return;
    if (WxWindow* w = FindWindow(s->Window)) {
        w->Frame->SetStatusBar(nullptr);
        w->StatusBar = -1;
    }
    s->Bar->Destroy();
    W().StatusBars.erase(bar);
}

void AddStatusBarField(int bar, int width) {
    WxStatusBar* s = FindStatusBar(bar);
    if (!s)
        return;
    s->Widths.push_back(width < 0 ? -1 : width);
    s->Texts.emplace_back();
    s->Bar->SetFieldsCount(int(s->Widths.size()), s->Widths.data());
}

void StatusBarText(int bar, int field, const Text& text) {
    WxStatusBar* s = FindStatusBar(bar);
    if (!s || field < 0 || field >= int(s->Texts.size()))
        return;
    s->Texts[size_t(field)] = text;
    s->Bar->SetStatusText(ToWx(text), field);
}

void StatusBarTextLater(int bar, int field, TextMaker make) {
    // Shown at once, so made at once.
    StatusBarText(bar, field, make ? make() : Text());
}

Text GetStatusBarText(int bar, int field) {
    WxStatusBar* s = FindStatusBar(bar);
    if (!s || field < 0 || field >= int(s->Texts.size()))
        return Text();
    return s->Texts[size_t(field)];
}

int StatusBarHeight(int bar) {
    WxStatusBar* s = FindStatusBar(bar);
    return s ? s->Bar->GetSize().y : 0;
}

void SimulateCloseRequest(int window) {
    WxWindow* w = FindWindow(window);
    if (w)
        w->Frame->Close(false); // through the frame's close handler, as the close box does
}

} // namespace tav
