// wx back end: start-up, the event loop, timers, shortcuts, drops, requesters, clipboard,
// fonts, monitors and pictures.
#include "core/app_paths.h"
#include "core/clock.h"
#include "platform/ui/held_keys.h"
#include "platform/ui/quit_signal.h"
#include "platform/ui/wx/wx_internal.h"

#include <wx/clipbrd.h>
#include <wx/colordlg.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>
#include <wx/textdlg.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>

#ifdef TAV_HAVE_GTK3
#include <gtk/gtk.h>
#endif

#ifdef TAV_HAVE_GTK3
#include <gtk/gtk.h>
#endif

#ifdef TAV_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#ifdef TAV_HAVE_GTK3
#include <gdk/gdkx.h>
#endif
// Xlib defines names that clash with ours.
#undef Status
#undef None
#endif

namespace tav {
namespace wxui {

WxState& W() {
    static WxState state;
    return state;
}

void PushDrop(int window, int gadget, int x, int y, const wxArrayString& paths) {
    WindowEvent e;
    e.Kind = EventKind::Drop;
    e.Window = window;
    e.Gadget = gadget;
    e.X = x;
    e.Y = y;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i)
            e.Data += u'\n';
        e.Data += FromWx(paths[i]);
    }
    Push(e);
}

WxWindow* FindWindow(int window) {
    auto it = W().Windows.find(window);
    return it == W().Windows.end() ? nullptr : &it->second;
}

WxGadget* FindGadget(int gadget) {
    auto it = W().Gadgets.find(gadget);
    return it == W().Gadgets.end() ? nullptr : &it->second;
}

// Events are pushed while the toolkit dispatches (a click, a timer), and a wait comes back
// after each dispatch, so a pushed event needs no wake-up of its own.
void Push(const WindowEvent& event) { UiQueuePush(event); }

WindowEvent GadgetEvent(int gadget, EventType type) {
    WindowEvent e;
    e.Kind = EventKind::Gadget;
    e.Gadget = gadget;
    e.Type = type;
    if (WxGadget* g = FindGadget(gadget))
        e.Window = g->Window;
    return e;
}

wxBitmap ToBitmap(const Image& image) {
    if (image.Width < 1 || image.Height < 1)
        return wxBitmap();
    wxImage img(image.Width, image.Height, false);
    unsigned char* rgb = img.GetData();
    bool alpha = ImageHasAlpha(image);
    if (alpha)
        img.InitAlpha();
    unsigned char* a = alpha ? img.GetAlpha() : nullptr;
    for (size_t i = 0; i < image.Pixels.size(); ++i) {
        uint32_t p = image.Pixels[i];
        rgb[3 * i] = (p >> 16) & 255;
        rgb[3 * i + 1] = (p >> 8) & 255;
        rgb[3 * i + 2] = p & 255;
        if (a)
            a[i] = (p >> 24) == 0 ? 0 : 255;
    }
    return wxBitmap(img);
}

Image FromWxImage(const wxImage& img) {
    if (!img.IsOk())
        return Image();
    Image out = MakeImage(img.GetWidth(), img.GetHeight());
    const unsigned char* rgb = img.GetData();
    for (size_t i = 0; i < out.Pixels.size(); ++i)
        out.Pixels[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) |
                        uint32_t(rgb[3 * i + 2]);
    return out;
}

wxWindow* ParentWindowForDialogs() {
    wxWindow* active = wxGetActiveWindow();
    if (active)
        return wxGetTopLevelParent(active);
    if (WxWindow* w = FindWindow(0))
        return w->Frame;
    return nullptr;
}

wxString FaceName(const Text& name) {
    wxString face = ToWx(name);
    if (face.empty() || wxFontEnumerator::IsValidFacename(face))
        return face;
    // Fonts of another system: a monospaced stand-in for the fixed-pitch ones, the
    // desktop's sans serif for the rest.
    wxString lower = face.Lower();
    static const char* const fixed[] = {"consolas", "courier", "lucida console", "terminal",
                                        "fixedsys", "cascadia", "mono"};
    for (const char* f : fixed)
        if (lower.Contains(f))
            return "Monospace";
    return "Sans";
}

int KeyFromWx(const wxKeyEvent& event) {
    int code = event.GetKeyCode();
    int key = 0;
    if (code >= WXK_F1 && code <= WXK_F12)
        key = KeyF1 + (code - WXK_F1);
    else
        switch (code) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: key = KeyReturn; break;
        case WXK_ESCAPE: key = KeyEscape; break;
        case WXK_BACK: key = KeyBack; break;
        case WXK_TAB: key = KeyTab; break;
        case WXK_SPACE: key = KeySpace; break;
        case WXK_LEFT: key = KeyLeft; break;
        case WXK_UP: key = KeyUp; break;
        case WXK_RIGHT: key = KeyRight; break;
        case WXK_DOWN: key = KeyDown; break;
        case WXK_INSERT: key = KeyInsert; break;
        case WXK_DELETE: key = KeyDelete; break;
        case WXK_HOME: key = KeyHome; break;
        case WXK_END: key = KeyEnd; break;
        case WXK_PAGEUP: key = KeyPageUp; break;
        case WXK_PAGEDOWN: key = KeyPageDown; break;
        default:
            if (code >= 'a' && code <= 'z')
                key = code - 32;
            else if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
                key = code;
            else
                return 0;
        }
    if (event.ShiftDown())
        key |= KeyShift;
    if (event.RawControlDown() || event.ControlDown())
        key |= KeyControl;
    if (event.AltDown())
        key |= KeyAlt;
    return key;
}

} // namespace wxui

using namespace wxui;

namespace {

// The virtual-key number of a key event (US layout), 0 for a key without one. The GTK
// key value tells left from right on the modifiers.
int VirtualKeyOf(const wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    const unsigned raw = event.GetRawKeyCode();
    if (code >= 'A' && code <= 'Z')
        return code;
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    if (code >= '0' && code <= '9')
        return code;
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
        return vk::Numpad0 + (code - WXK_NUMPAD0);
    if (code >= WXK_F1 && code <= WXK_F12)
        return vk::F1 + (code - WXK_F1);
    switch (code) {
    case WXK_BACK: return vk::Back;
    case WXK_TAB: return vk::Tab;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return vk::Return;
    case WXK_ESCAPE: return vk::Escape;
    case WXK_SPACE: return vk::Space;
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return vk::Prior;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return vk::Next;
    case WXK_END: case WXK_NUMPAD_END: return vk::End;
    case WXK_HOME: case WXK_NUMPAD_HOME: return vk::Home;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return vk::Left;
    case WXK_UP: case WXK_NUMPAD_UP: return vk::Up;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return vk::Right;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return vk::Down;
    case WXK_INSERT: case WXK_NUMPAD_INSERT: return vk::Insert;
    case WXK_DELETE: case WXK_NUMPAD_DELETE: return vk::Delete;
    case WXK_CAPITAL: return vk::Capital;
    case WXK_NUMLOCK: return vk::NumLock;
    case WXK_SCROLL: return vk::Scroll;
    case WXK_SHIFT: return raw == 0xffe2 ? vk::RShift : vk::LShift;
    case WXK_CONTROL: return raw == 0xffe4 ? vk::RControl : vk::LControl;
    case WXK_WINDOWS_LEFT: return vk::LWin;
    case WXK_WINDOWS_RIGHT: return vk::RWin;
    default: break;
    }
    // The toolkit gives the Windows keys the Alt key's code: the key value tells them apart.
    if (raw == 0xffeb || raw == 0xffec)
        return raw == 0xffeb ? vk::LWin : vk::RWin;
    if (raw == 0xfe03)
        return vk::RMenu; // AltGr
    if (code == WXK_ALT)
        return raw == 0xffea ? vk::RMenu : vk::LMenu;
    // Punctuation and the shifted digits of the US layout, under either shift state.
    static const struct {
        const char* chars;
        int key;
    } punctuation[] = {{";:", vk::Oem1},      {"=+", vk::OemPlus},   {",<", vk::OemComma},
                       {"-_", vk::OemMinus},  {".>", vk::OemPeriod}, {"/?", vk::Oem2},
                       {"`~", vk::Oem3},      {"[{", vk::Oem4},      {"\\|", vk::Oem5},
                       {"]}", vk::Oem6},      {"'\"", vk::Oem7},    {")", '0'},
                       {"!", '1'},            {"@", '2'},            {"#", '3'},
                       {"$", '4'},            {"%", '5'},            {"^", '6'},
                       {"&", '7'},            {"*", '8'},            {"(", '9'}};
    for (const auto& p : punctuation)
        for (const char* c = p.chars; *c; ++c)
            if (code == (unsigned char)*c)
                return p.key;
    return 0;
}

// True while one of Tavrino's windows, a dialog or requester of the toolkit's included, has
// the keyboard (a menu open in one of them too).
bool TavrinoHasKeyboard() {
#ifdef TAV_HAVE_GTK3
    bool active = false;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !active; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        active = gtk_window_is_active(window) || gtk_window_has_toplevel_focus(window);
    }
    g_list_free(toplevels);
    return active;
#else
    return wxGetActiveWindow() != nullptr;
#endif
}

#if defined(TAV_HAVE_X11) && defined(TAV_HAVE_GTK3)
// The X server's key map, read on the toolkit's own connection: what is held whichever
// gadget has the focus (a chooser, a slider or an open menu takes the key events, so they
// cannot tell). Null when the toolkit does not run on X.
::Display* KeymapDisplay() {
    static int onX = -1;
    static ::Display* display = nullptr;
    if (onX < 0) {
        GdkDisplay* gdk = gdk_display_get_default();
        onX = gdk && GDK_IS_X11_DISPLAY(gdk) ? 1 : 0;
        if (onX)
            display = gdk_x11_display_get_xdisplay(gdk);
    }
    return display;
}

// The virtual-key number of an X key symbol as the key's first level gives it (US layout).
int VirtualKeyOfKeysym(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z)
        return int('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return int(sym);
    if (sym >= XK_0 && sym <= XK_9)
        return int(sym);
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return vk::Numpad0 + int(sym - XK_KP_0);
    if (sym >= XK_F1 && sym <= XK_F24)
        return vk::F1 + int(sym - XK_F1);
    switch (sym) {
    case XK_BackSpace: return vk::Back;
    case XK_Tab: case XK_ISO_Left_Tab: return vk::Tab;
    case XK_Return: case XK_KP_Enter: return vk::Return;
    case XK_Escape: return vk::Escape;
    case XK_space: case XK_KP_Space: return vk::Space;
    case XK_Prior: case XK_KP_Prior: return vk::Prior;
    case XK_Next: case XK_KP_Next: return vk::Next;
    case XK_End: case XK_KP_End: return vk::End;
    case XK_Home: case XK_KP_Home: return vk::Home;
    case XK_Left: case XK_KP_Left: return vk::Left;
    case XK_Up: case XK_KP_Up: return vk::Up;
    case XK_Right: case XK_KP_Right: return vk::Right;
    case XK_Down: case XK_KP_Down: return vk::Down;
    case XK_Insert: case XK_KP_Insert: return vk::Insert;
    case XK_Delete: case XK_KP_Delete: return vk::Delete;
    case XK_Caps_Lock: return vk::Capital;
    case XK_Num_Lock: return vk::NumLock;
    case XK_Scroll_Lock: return vk::Scroll;
    case XK_Shift_L: return vk::LShift;
    case XK_Shift_R: return vk::RShift;
    case XK_Control_L: return vk::LControl;
    case XK_Control_R: return vk::RControl;
    case XK_Alt_L: case XK_Meta_L: return vk::LMenu;
    case XK_Alt_R: case XK_Meta_R: case XK_ISO_Level3_Shift: case XK_Mode_switch:
        return vk::RMenu;
    case XK_Super_L: return vk::LWin;
    case XK_Super_R: return vk::RWin;
    case XK_semicolon: return vk::Oem1;
    case XK_equal: return vk::OemPlus;
    case XK_comma: return vk::OemComma;
    case XK_minus: return vk::OemMinus;
    case XK_period: return vk::OemPeriod;
    case XK_slash: return vk::Oem2;
    case XK_grave: return vk::Oem3;
    case XK_bracketleft: return vk::Oem4;
    case XK_backslash: return vk::Oem5;
    case XK_bracketright: return vk::Oem6;
    case XK_apostrophe: return vk::Oem7;
    default: return 0;
    }
}

char LastKeymap[32] = {};
bool HadKeyboard = false;

// The held-keys table from the key map: every key held now while Tavrino has the keyboard,
// none while it has not. False when the toolkit does not run on X.
bool ReadHeldKeysFromServer() {
    ::Display* display = KeymapDisplay();
    if (!display)
        return false;
    if (!TavrinoHasKeyboard()) {
        // Keys let go while another program has the keyboard would stay held.
        if (HadKeyboard)
            ReleaseAllKeys();
        HadKeyboard = false;
        return true;
    }
    char keymap[32];
    XQueryKeymap(display, keymap);
    if (HadKeyboard && std::memcmp(keymap, LastKeymap, sizeof keymap) == 0)
        return true;
    HadKeyboard = true;
    std::memcpy(LastKeymap, keymap, sizeof keymap);
    // The lock keys change only with a key, or while another program had the keyboard.
    SetLockKeyOn(vk::Capital, wxGetKeyState(WXK_CAPITAL));
    SetLockKeyOn(vk::NumLock, wxGetKeyState(WXK_NUMLOCK));
    SetLockKeyOn(vk::Scroll, wxGetKeyState(WXK_SCROLL));
    ReleaseAllKeys();
    for (int code = 8; code < 256; ++code) {
        if (!(keymap[code / 8] & (1 << (code % 8))))
            continue;
        KeySym sym = XkbKeycodeToKeysym(display, KeyCode(code), 0, 0);
        // The keypad's digits are on its second level, read while Num Lock is on.
        if (sym >= XK_KP_Home && sym <= XK_KP_Delete && IsLockKeyOn(vk::NumLock)) {
            const KeySym digit = XkbKeycodeToKeysym(display, KeyCode(code), 0, 1);
            if ((digit >= XK_KP_0 && digit <= XK_KP_9) || digit == XK_KP_Decimal)
                sym = digit;
        }
        SetKeyHeld(VirtualKeyOfKeysym(sym), true);
    }
    return true;
}
#else
bool ReadHeldKeysFromServer() { return false; }
#endif

// Set by every event of the toolkit itself (input, painting, sizes): the idle pass owed
// after it is run at once (see PumpReady).
bool ToolkitEventSeen = false;

class TavApp : public wxApp {
public:
    bool OnInit() override {
        SetExitOnFrameDelete(false);
        return true;
    }
    // Every key of every window passes here first. The held-keys table is read from the key
    // map at each pump (and here, so that a key's own handler sees it); where the key map
    // cannot be read (not on X), it follows the key events that reach Tavrino's gadgets.
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_IDLE && type != wxEVT_UPDATE_UI)
            ToolkitEventSeen = true;
        if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP) {
            if (ReadHeldKeysFromServer())
                return Event_Skip;
            SetKeyHeld(VirtualKeyOf(static_cast<wxKeyEvent&>(event)), type == wxEVT_KEY_DOWN);
            SetLockKeyOn(vk::Capital, wxGetKeyState(WXK_CAPITAL));
            SetLockKeyOn(vk::NumLock, wxGetKeyState(WXK_NUMLOCK));
            SetLockKeyOn(vk::Scroll, wxGetKeyState(WXK_SCROLL));
        } else if (type == wxEVT_ACTIVATE_APP && !static_cast<wxActivateEvent&>(event).GetActive()) {
            // Keys let go while another program has the focus would stay held.
            ReleaseAllKeys();
        }
        return Event_Skip;
    }
};

wxGUIEventLoop* Loop = nullptr;
bool Started = false;

class WindowTimer : public wxTimer {
public:
    WindowTimer(int window, int timer) : Window(window), Number(timer) {}
    void Notify() override {
        WindowEvent e;
        e.Kind = EventKind::Timer;
        e.Window = Window;
        e.Timer = Number;
        Push(e);
    }
    int Window, Number;
};

class FileDrop : public wxFileDropTarget {
public:
    FileDrop(int window, int gadget) : Window(window), Gadget(gadget) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override {
        PushDrop(Window, Gadget, x, y, names);
        return true;
    }
    int Window, Gadget;
};

// Runs what wx has ready without blocking; bounded, as idle handlers can ask for more.
// The idle pass is wx's own, as its main loop would run it: windows moved to a new parent are
// shown there, splitters apply a divider set before their size settled, frames closed are
// deleted. Without it a reparented container stays hidden at the GTK level. As in wx's own
// loop it follows what ran: an event handed out (its handling may change windows), an
// event of the toolkit, or an idle handler that asked for more. A wait that woke for
// nothing walks no window. The pass walks every window there is, so after a tick of a
// window timer alone (whose work, with nothing to do, changes nothing the toolkit must
// settle) it runs at most every kTimerIdleMs: an idle Tavrino would otherwise walk them
// twenty times a second.
constexpr int64_t kTimerIdleMs = 250;
bool IdleOwed = true;
bool TimerIdleOwed = false;
bool Dispatched = false; // the last wait dispatched something
int64_t LastIdleMs = 0;

void PumpReady() {
    if (!Loop)
        return;
    int ran = 0;
    for (; ran < 200 && Loop->Pending(); ++ran)
        Loop->Dispatch();
    if (ToolkitEventSeen)
        IdleOwed = true;
    else if (ran > 0 || Dispatched)
        TimerIdleOwed = true;
    ToolkitEventSeen = Dispatched = false;
    if (!ReadHeldKeysFromServer() && !TavrinoHasKeyboard())
        ReleaseAllKeys();
    const int64_t now = NowMs();
    if (wxTheApp && (IdleOwed || (TimerIdleOwed && now - LastIdleMs >= kTimerIdleMs))) {
        wxTheApp->ProcessPendingEvents();
        IdleOwed = wxTheApp->ProcessIdle();
        TimerIdleOwed = false;
        LastIdleMs = now;
    }
}

// Every loop nested in Tavrino's own gives way: a requester or message box of the toolkit
// (run by wx or by GTK itself) is answered as its Cancel, a wx modal dialog ended as
// cancelled, a menu shown closed. Their callers see a cancel, and any requester they open
// next is cancelled at once (UiTakeRequesterAnswer), so the Quit event reaches the main loop.
void EndNestedLoops() {
    for (auto node = wxTopLevelWindows.GetFirst(); node; node = node->GetNext()) {
        auto* dialog = wxDynamicCast(node->GetData(), wxDialog);
        if (!dialog || !dialog->IsModal())
            continue;
#ifdef TAV_HAVE_GTK3
        GtkWidget* widget = static_cast<GtkWidget*>(dialog->GetHandle());
        if (widget && GTK_IS_DIALOG(widget)) // answered below
            continue;
#endif
        dialog->EndModal(wxID_CANCEL);
    }
#ifdef TAV_HAVE_GTK3
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (!gtk_widget_get_visible(widget))
            continue;
        if (GTK_IS_DIALOG(widget)) {
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
        } else if (GTK_IS_BIN(widget)) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
            if (child && GTK_IS_MENU(child))
                gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
        }
    }
    g_list_free(toplevels);
#endif
}

// While a quit signal waits to be answered, the nested loops are ended again a few times a
// second: a loop entered after the first round (a caller that opened another window of
// the toolkit's own) gives way too.
#ifdef TAV_HAVE_GTK3
guint QuitRetrySource = 0;

gboolean RetryEndingNestedLoops(gpointer) {
    if (QuitSignalNumber() == 0) {
        QuitRetrySource = 0;
        return G_SOURCE_REMOVE;
    }
    EndNestedLoops();
    return G_SOURCE_CONTINUE;
}
#endif

// A quit signal seen by the watch, whatever loop runs: the unsaved program is kept at once
// (the SIGKILL that follows a SIGTERM at log-out may come soon), then the loops unwind.
void AnswerQuitSignal() {
    if (QuitSignalNumber() == 0)
        return;
    RunQuitSignalKeeper();
    EndNestedLoops();
#ifdef TAV_HAVE_GTK3
    if (!QuitRetrySource)
        QuitRetrySource = g_timeout_add(200, RetryEndingNestedLoops, nullptr);
#endif
}

// The wake-up pipe of the quit signals, watched by the event wait (and by every loop
// nested in it: the watch is a source of GLib's default context): a signal caught on any
// thread ends a wait without time limit at once.
class QuitSignalWatch : public wxEventLoopSourceHandler {
public:
    void OnReadWaiting() override {
        DrainQuitSignalPipe();
        AnswerQuitSignal();
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
};

QuitSignalWatch QuitWatchHandler;
wxEventLoopSource* QuitWatch = nullptr;

void WatchQuitSignals() {
    const int fd = QuitSignalWakeFd();
    if (QuitWatch || fd < 0 || !Loop)
        return;
    QuitWatch = Loop->AddSourceForFD(fd, &QuitWatchHandler, wxEVENT_SOURCE_INPUT);
}

// wx's own checks are compiled into the system's library: its default handler shows a
// dialog whose Stop ends Tavrino at once, with the user's edit. Tavrino goes on instead.
void OnToolkitAssertion(const wxString& file, int line, const wxString& func,
                        const wxString& cond, const wxString& msg) {
    wxString what;
    what << file << "(" << line << "): assert \"" << cond << "\" failed";
    if (!func.empty())
        what << " in " << func << "()";
    if (!msg.empty())
        what << ": " << msg;
    ReportToolkitAssertion(FromWx(what), wxIsMainThread());
}

} // namespace

bool InitToolkit(int& argc, char** argv) {
    if (Started)
        return true;
    wxSetAssertHandler(OnToolkitAssertion);
    wxApp::SetInstance(new TavApp);
    // GTK opens OpenGL while it opens the display, only to choose the windows' visuals:
    // the driver it loads (with a whole compiler where GL is drawn in software) holds some
    // 50 MB and takes a good part of the start, and no window of Tavrino draws with GL.
    // The switch is for GTK's start only: what Tavrino starts later gets the user's
    // environment, and a GDK_GL the user set is left as it is.
    const bool glChosen = std::getenv("GDK_GL") != nullptr;
    if (!glChosen)
        setenv("GDK_GL", "disable", 1);
    const bool entered = wxEntryStart(argc, argv);
    if (!glChosen)
        unsetenv("GDK_GL");
    if (!entered)
        return false;
    if (!wxTheApp || !wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return false;
    }
    Loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(Loop);
    // Idle and update-UI events go only to the windows that ask for them (the code
    // editors): sent to every one of the hundreds of gadgets after each timer tick they
    // cost most of the time Tavrino spent with nothing to do. (Tavrino sets its toolbar
    // buttons' states itself, never through update-UI events.)
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    InstallCompactControlStyle();
    Started = true;
    // The quit signals' pipe is watched from the start: a requester or message box opened
    // before the first event wait gives way to a signal too.
    WatchQuitSignals();
    return true;
}

void ShutdownToolkit() {
    if (!Started)
        return;
    std::vector<int> windows;
    for (auto& [n, w] : W().Windows)
        windows.push_back(n);
    for (int w : windows)
        CloseWindow(w);
    for (auto& [n, m] : W().Menus)
        delete m.PopupMenu;
    W().Menus.clear();
    W().Fonts.clear();
    IdleOwed = true;
    PumpReady();
    FlushEvents();
    delete QuitWatch;
    QuitWatch = nullptr;
#ifdef TAV_HAVE_GTK3
    if (QuitRetrySource) {
        g_source_remove(QuitRetrySource);
        QuitRetrySource = 0;
    }
#endif
    wxEventLoopBase::SetActive(nullptr);
    delete Loop;
    Loop = nullptr;
    if (wxTheApp)
        wxTheApp->OnExit();
    wxEntryCleanup();
    Started = false;
}

// ---------------------------------------------------------------------------------------
// Events

WindowEvent WaitWindowEvent(int timeoutMs) {
    int64_t deadline = timeoutMs > 0 ? NowMs() + timeoutMs : 0;
    WindowEvent event;
    WatchQuitSignals();
    for (;;) {
        if (UiQuitEvent(event)) {
            // The toolkit still runs what it has ready: a window that the answer to the
            // quit closed (a message dialog of Tavrino's own) leaves the screen now, not
            // only at the exit.
            PumpReady();
            break;
        }
        if (UiQueuePop(event))
            break;
        PumpReady();
        if (UiQuitEvent(event) || UiQueuePop(event) || timeoutMs == 0 || !Loop)
            break;
        // Without a time limit the loop sleeps until the toolkit has something: a timer,
        // the user, a queued event's wake-up or a quit signal.
        int64_t wait = 60000;
        if (timeoutMs > 0) {
            wait = deadline - NowMs();
            if (wait <= 0)
                break;
            wait = std::min<int64_t>(wait, 50);
        }
        if (Loop->DispatchTimeout(static_cast<unsigned long>(wait)) > 0)
            Dispatched = true;
    }
    if (event.Kind == EventKind::Timer)
        TimerIdleOwed = true;
    else if (event.Kind != EventKind::None)
        IdleOwed = true;
    UiSetCurrentEvent(event);
    return event;
}

void PostEvent(const WindowEvent& event) { Push(event); }

void DrawWindowsNow() {
    if (!wxTheApp)
        return;
    // The idle pass first: lists and text controls lay out there what they were given.
    wxTheApp->ProcessPendingEvents();
    IdleOwed = wxTheApp->ProcessIdle();
    TimerIdleOwed = false;
    LastIdleMs = NowMs();
    for (auto& [n, w] : W().Windows)
        if (w.Frame && w.Frame->IsShown())
            w.Frame->Update();
}

// ---------------------------------------------------------------------------------------
// Timers, shortcuts, drops

void AddWindowTimer(int window, int timer, int ms) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    auto t = std::make_unique<WindowTimer>(window, timer);
    t->Start(std::max(1, ms));
    w->Timers[timer] = std::move(t);
}

void RemoveWindowTimer(int window, int timer) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    w->Timers.erase(timer);
    std::vector<WindowEvent> keep;
    WindowEvent e;
    while (UiQueuePop(e))
        if (!(e.Kind == EventKind::Timer && e.Window == window && e.Timer == timer))
            keep.push_back(e);
    for (auto& k : keep)
        UiQueuePush(k);
}

void AddKeyboardShortcut(int window, int key, int id) {
    if (WxWindow* w = FindWindow(window))
        w->Shortcuts[key] = id;
}

void RemoveKeyboardShortcut(int window, int key) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    if (key == -1) {
        w->Shortcuts.clear();
        w->ShortcutTextGadgets.clear();
    } else {
        w->Shortcuts.erase(key);
        w->ShortcutTextGadgets.erase(key);
    }
}

void SetShortcutTakesText(int window, int key, int gadget) {
    if (WxWindow* w = FindWindow(window))
        w->ShortcutTextGadgets[key] = gadget;
}

int GetKeyboardShortcut(int window, int key) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return -1;
    auto it = w->Shortcuts.find(key);
    return it == w->Shortcuts.end() ? -1 : it->second;
}

bool SimulateKeyPress(int window, int key) { return ShortcutKey(window, key); }

void EnableWindowDrop(int window, bool enable) {
    WxWindow* w = FindWindow(window);
    if (!w)
        return;
    w->Frame->SetDropTarget(enable ? new FileDrop(window, -1) : nullptr);
    if (w->Inner)
        w->Inner->SetDropTarget(enable ? new FileDrop(window, -1) : nullptr);
}

void EnableGadgetDrop(int gadget, bool enable) {
    WxGadget* g = FindGadget(gadget);
    if (!g)
        return;
    g->Drop = enable;
    if (g->Kind == GadgetKind::CodeEditor)
        g->Ctrl->SetDropTarget(enable ? MakeEditorDropTarget(g->Window, gadget, g->Ctrl)
                                      : nullptr);
    else
        g->Ctrl->SetDropTarget(enable ? new FileDrop(g->Window, gadget) : nullptr);
}

// ---------------------------------------------------------------------------------------
// Monitors and the mouse

namespace {
std::vector<UiRect> Monitors(bool workAreas) {
    std::vector<UiRect> out;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxDisplay display(i);
        const wxRect r = workAreas ? display.GetClientArea() : display.GetGeometry();
        out.push_back(UiRect{r.x, r.y, r.width, r.height});
    }
    return out;
}
} // namespace

std::vector<UiRect> MonitorRects() { return Monitors(false); }
std::vector<UiRect> MonitorWorkAreas() { return Monitors(true); }

int MouseScreenX() { return wxGetMousePosition().x; }
int MouseScreenY() { return wxGetMousePosition().y; }
bool IsLeftMouseButtonDown() { return wxGetMouseState().LeftIsDown(); }
bool IsRightMouseButtonDown() { return wxGetMouseState().RightIsDown(); }
bool IsMiddleMouseButtonDown() { return wxGetMouseState().MiddleIsDown(); }
int DoubleClickTimeMs() {
    int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    return ms > 0 ? ms : 500;
}

// ---------------------------------------------------------------------------------------
// Fonts

int LoadFont(int font, const Text& name, int size, int style) {
    if (font == UiAny)
        font = FreeNumber(W().Fonts, 1000);
    if (font < 0 || size < 1)
        return -1;
    wxFontInfo info(size);
    info.FaceName(FaceName(name));
    if (style & FontBold)
        info.Bold();
    if (style & FontItalic)
        info.Italic();
    wxFont f(info);
    if (!f.IsOk())
        return -1;
    W().Fonts[font] = f;
    return font;
}

void FreeFont(int font) { W().Fonts.erase(font); }
bool FontExists(int font) { return W().Fonts.count(font) != 0; }

TextSize MeasureText(int font, const Text& text) {
    wxBitmap bmp(8, 8);
    wxMemoryDC dc(bmp);
    auto it = W().Fonts.find(font);
    dc.SetFont(it != W().Fonts.end() ? it->second : *wxNORMAL_FONT);
    wxCoord w = 0, h = 0;
    dc.GetMultiLineTextExtent(ToWx(text), &w, &h);
    if (text.empty())
        w = 0;
    return TextSize{w, h};
}

// ---------------------------------------------------------------------------------------
// Requesters

namespace {

// "Label|*.a;*.b|Label|*.*" is already wx's wildcard form.
wxString Wildcard(const Text& pattern) {
    return pattern.empty() ? wxString("*") : ToWx(pattern);
}

// The folder of the last path a requester gave (a folder requester's choice itself).
wxString LastRequesterFolder;

// Where a requester opens: the folder asked for when it exists, else the last folder a
// requester gave, else the documents folder (else the home folder). Never the toolkit's
// "Recent" view: a folder typed there is completed to one of its sub-folders, and a file
// name typed there has no folder to go in.
wxString StartFolder(const wxString& asked) {
    if (!asked.empty() && wxFileName(asked).IsAbsolute() && wxDirExists(asked))
        return asked;
    if (!LastRequesterFolder.empty() && wxDirExists(LastRequesterFolder))
        return LastRequesterFolder;
    const wxString documents = wxString::FromUTF8(DocumentsFolder().c_str());
    if (wxDirExists(documents))
        return documents;
    return wxGetHomeDir();
}

void NoteRequesterFolder(const wxString& folder) {
    if (!folder.empty())
        LastRequesterFolder = folder;
}

void NoteRequesterFile(const wxString& path) { NoteRequesterFolder(wxFileName(path).GetPath()); }

void SplitPath(const Text& path, wxString& dir, wxString& file) {
    wxFileName fn(ToWx(path));
    dir = StartFolder(fn.GetPath());
    file = fn.GetFullName();
}

#ifdef TAV_HAVE_GTK3
// The location entry of a GTK file chooser (Ctrl+L, or a path typed).
void FindLocationEntry(GtkWidget* widget, gpointer found) {
    GtkWidget** entry = static_cast<GtkWidget**>(found);
    if (*entry)
        return;
    if (GTK_IS_ENTRY(widget) &&
        std::strcmp(G_OBJECT_TYPE_NAME(widget), "GtkFileChooserEntry") == 0) {
        *entry = widget;
        return;
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), FindLocationEntry, found);
}

// What the user had in a folder chooser's location entry when Return was pressed: GTK then
// completes the typed folder's lone sub-folder in the entry and returns that sub-folder.
gboolean NoteTypedLocation(GtkWidget* entry, GdkEventKey* key, gpointer typed) {
    if (key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter ||
        key->keyval == GDK_KEY_ISO_Enter) {
        std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
        int from = 0, to = 0;
        if (gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &from, &to) &&
            to == int(g_utf8_strlen(text.c_str(), -1)))
            text.resize(size_t(g_utf8_offset_to_pointer(text.c_str(), from) - text.c_str()));
        *static_cast<std::string*>(typed) = text;
    }
    return FALSE;
}

void WatchLocationEntry(GtkWindow*, GtkWidget* focus, gpointer typed) {
    if (!focus || !GTK_IS_ENTRY(focus) ||
        std::strcmp(G_OBJECT_TYPE_NAME(focus), "GtkFileChooserEntry") != 0 ||
        g_object_get_data(G_OBJECT(focus), "tavrino-watched"))
        return;
    g_object_set_data(G_OBJECT(focus), "tavrino-watched", focus);
    g_signal_connect(focus, "key-press-event", G_CALLBACK(NoteTypedLocation), typed);
}

bool IsFolder(const std::string& path) {
    return !path.empty() && wxDirExists(wxString::FromUTF8(path.c_str()));
}

// The folder typed into a folder chooser's location entry, "" when none was typed (the
// entry hidden or empty). GTK completes a name in the entry as it is typed, with the
// completion selected, and completes a lone sub-folder too: Enter then returned that
// sub-folder instead of the folder typed. What was typed wins when it names a folder; the
// completion counts only when the typed text alone names none.
std::string TypedFolder(GtkWidget* dialog, const std::string& noted) {
    GtkWidget* entry = nullptr;
    FindLocationEntry(dialog, &entry);
    if (!entry)
        return {};
    for (GtkWidget* w = entry; w && w != dialog; w = gtk_widget_get_parent(w))
        if (!gtk_widget_get_visible(w))
            return {};
    const std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
    const std::string typed = noted.empty() ? text : noted;
    const auto absolute = [dialog](std::string path) -> std::string {
        if (path.empty())
            return {};
        if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
            path = std::string(g_get_home_dir()) + path.substr(1);
        } else if (path[0] != '/') {
            gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
            if (!folder)
                return {};
            path = std::string(folder) + "/" + path;
            g_free(folder);
        }
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    const std::string typedPath = absolute(typed), wholePath = absolute(text);
    if (IsFolder(typedPath) || !IsFolder(wholePath))
        return typedPath.empty() ? wholePath : typedPath;
    return wholePath;
}
#endif

} // namespace

Text OpenFileRequester(const Text& title, const Text& path, const Text& pattern,
                       int patternIndex) {
    RequesterAnswer a;
    if (UiTakeRequesterAnswer(RequesterKind::OpenFile, a))
        return a.Cancel ? Text() : a.Value;
    wxString dir, file;
    SplitPath(path, dir, file);
    wxFileDialog dlg(ParentWindowForDialogs(), ToWx(title), dir, file, Wildcard(pattern),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    DialogAbove above(&dlg);
    dlg.SetFilterIndex(patternIndex);
    if (dlg.ShowModal() != wxID_OK)
        return Text();
    NoteRequesterFile(dlg.GetPath());
    return FromWx(dlg.GetPath());
}

std::vector<Text> OpenFilesRequester(const Text& title, const Text& path, const Text& pattern) {
    RequesterAnswer a;
    if (UiTakeRequesterAnswer(RequesterKind::OpenFile, a)) {
        if (a.Cancel)
            return {};
        return SplitRequesterPaths(a.Value);
    }
    wxString dir, file;
    SplitPath(path, dir, file);
    wxFileDialog dlg(ParentWindowForDialogs(), ToWx(title), dir, file, Wildcard(pattern),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    DialogAbove above(&dlg);
    if (dlg.ShowModal() != wxID_OK)
        return {};
    wxArrayString paths;
    dlg.GetPaths(paths);
    if (!paths.empty())
        NoteRequesterFile(paths[0]);
    std::vector<Text> chosen;
    for (const wxString& p : paths)
        chosen.push_back(FromWx(p));
    return chosen;
}

Text SaveFileRequester(const Text& title, const Text& path, const Text& pattern,
                       int patternIndex, int* chosenPattern) {
    RequesterAnswer a;
    if (UiTakeRequesterAnswer(RequesterKind::SaveFile, a)) {
        if (a.Cancel)
            return Text();
        if (chosenPattern)
            *chosenPattern = a.Number;
        return a.Value;
    }
    wxString dir, file;
    SplitPath(path, dir, file);
    // No overwrite question of the toolkit's own: the caller adds the extension the name
    // lacks and asks then, whatever form the name was typed in (one question, not two).
    wxFileDialog dlg(ParentWindowForDialogs(), ToWx(title), dir, file, Wildcard(pattern),
                     wxFD_SAVE);
    DialogAbove above(&dlg);
    dlg.SetFilterIndex(patternIndex);
    if (dlg.ShowModal() != wxID_OK)
        return Text();
    if (chosenPattern)
        *chosenPattern = dlg.GetFilterIndex();
    NoteRequesterFile(dlg.GetPath());
    return FromWx(dlg.GetPath());
}

Text PathRequester(const Text& title, const Text& path) {
    RequesterAnswer a;
    if (UiTakeRequesterAnswer(RequesterKind::Path, a))
        return a.Cancel ? Text() : a.Value;
    std::string noted; // what the location entry held at Return (outlives the dialog)
    wxDirDialog dlg(ParentWindowForDialogs(), ToWx(title), StartFolder(ToWx(path)));
    DialogAbove above(&dlg);
#ifdef TAV_HAVE_GTK3
    if (GTK_IS_WINDOW(dlg.GetHandle()))
        g_signal_connect(dlg.GetHandle(), "set-focus", G_CALLBACK(WatchLocationEntry), &noted);
#endif
    if (dlg.ShowModal() != wxID_OK)
        return Text();
#ifdef TAV_HAVE_GTK3
    // The folder typed or shown: GTK's own answer may be a sub-folder of a typed one.
    const std::string typed = TypedFolder(dlg.GetHandle(), noted);
    if (!typed.empty()) {
        NoteRequesterFolder(wxString::FromUTF8(typed.c_str()));
        return Utf8ToText(typed);
    }
#endif
    NoteRequesterFolder(dlg.GetPath());
    return FromWx(dlg.GetPath());
}

int ColorRequester(int rgb) {
    RequesterAnswer a;
    if (UiTakeRequesterAnswer(RequesterKind::Color, a))
        return a.Cancel ? -1 : (a.Number & 0xFFFFFF);
    wxColourData data;
    data.SetColour(ToColour(rgb));
    wxColourDialog dlg(ParentWindowForDialogs(), &data);
    DialogAbove above(&dlg);
    if (dlg.ShowModal() != wxID_OK)
        return -1;
    return FromColour(dlg.GetColourData().GetColour());
}

bool FontRequester(FontChoice& font) {
    RequesterAnswer a;
    if (UiTakeRequesterAnswer(RequesterKind::Font, a)) {
        if (a.Cancel)
            return false;
        font.Name = a.Value;
        font.Size = a.Number;
        font.Style = a.Style & (FontBold | FontItalic);
        return true;
    }
    wxFontInfo info(font.Size > 0 ? font.Size : 10);
    info.FaceName(ToWx(font.Name));
    if (font.Style & FontBold)
        info.Bold();
    if (font.Style & FontItalic)
        info.Italic();
    wxFontData data;
    data.SetInitialFont(wxFont(info));
    wxFontDialog dlg(ParentWindowForDialogs(), data);
    DialogAbove above(&dlg);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    wxFont chosen = dlg.GetFontData().GetChosenFont();
    font.Name = FromWx(chosen.GetFaceName());
    font.Size = chosen.GetPointSize();
    font.Style = (chosen.GetWeight() >= wxFONTWEIGHT_BOLD ? FontBold : 0) |
                 (chosen.GetStyle() == wxFONTSTYLE_ITALIC ? FontItalic : 0);
    return true;
}

bool InputRequester(const Text& title, const Text& message, Text& value) {
    RequesterAnswer a;
    if (UiTakeRequesterAnswer(RequesterKind::Input, a)) {
        if (a.Cancel)
            return false;
        value = a.Value;
        return true;
    }
    wxTextEntryDialog dlg(ParentWindowForDialogs(), ToWx(message), ToWx(title), ToWx(value));
    DialogAbove above(&dlg);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    value = FromWx(dlg.GetValue());
    return true;
}

int SystemMessageBox(const Text& title, const Text& text, int flags) {
    RequesterAnswer a;
    if (UiTakeRequesterAnswer(RequesterKind::MessageBox, a))
        return a.Number;
    long style = wxOK;
    switch (flags & 7) {
    case 1: style = wxOK | wxCANCEL; break;
    case 3: style = wxYES_NO | wxCANCEL; break;
    case 4: style = wxYES_NO; break;
    default: break;
    }
    if ((flags & 0x70) == 16)
        style |= wxICON_ERROR;
    else if ((flags & 0x70) == 48)
        style |= wxICON_WARNING;
    else if ((flags & 0x70) == 64)
        style |= wxICON_INFORMATION;
    else if ((flags & 0x70) == 32)
        style |= wxICON_QUESTION;
    // The toolkit makes its message box only when it shows it: the windows kept on top step
    // down for it all the same.
    DialogAbove above(nullptr);
    switch (wxMessageBox(ToWx(text), ToWx(title), style, ParentWindowForDialogs())) {
    case wxYES: return 6;
    case wxNO: return 7;
    case wxCANCEL: return 2;
    default: return 1;
    }
}

void SetClipboardText(const Text& text) {
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(ToWx(text)));
        wxTheClipboard->Close();
    }
}

bool ShowFolderInFileManager(const Text& folder) {
    // The desktop's own opener; asked first whether it is there at all, so that a missing
    // one gives our status text rather than a toolkit error box.
    const char* pathEnv = std::getenv("PATH");
    bool found = false;
    for (const wxString& dir : wxSplit(pathEnv ? wxString(pathEnv) : wxString(), ':', '\0'))
        if (!dir.empty() && wxFileName::IsFileExecutable(dir + "/xdg-open"))
            found = true;
    if (!found)
        return false;
    const wxString path = ToWx(folder);
    const wchar_t* argv[] = {L"xdg-open", path.wc_str(), nullptr};
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}

Text GetClipboardText() {
    Text out;
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) ||
            wxTheClipboard->IsSupported(wxDF_TEXT)) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                out = FromWx(data.GetText());
        }
        wxTheClipboard->Close();
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Pictures of windows, taken from the screen as it shows them.

namespace {

#ifdef TAV_HAVE_X11
// Reads a rectangle of the screen as the X server holds it. wxScreenDC on GTK 3 can hand
// back an earlier picture of a window that has since repainted, so the server is asked
// directly, on a connection of our own. Empty when there is no X server (Wayland).
Image CaptureScreenRect(int x, int y, int width, int height) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Image();
    const int screen = DefaultScreen(display);
    const int screenW = DisplayWidth(display, screen), screenH = DisplayHeight(display, screen);
    Image out = MakeImage(width, height);
    // Only the part that lies on the screen can be read; the rest stays black.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, screenW), y1 = std::min(y + height, screenH);
    if (x1 > x0 && y1 > y0) {
        XImage* xi = XGetImage(display, RootWindow(display, screen), x0, y0, unsigned(x1 - x0),
                               unsigned(y1 - y0), AllPlanes, ZPixmap);
        if (xi) {
            const unsigned long rm = xi->red_mask, gm = xi->green_mask, bm = xi->blue_mask;
            auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
                if (!mask)
                    return 0;
                int shift = 0;
                while (!((mask >> shift) & 1))
                    ++shift;
                const unsigned long max = mask >> shift;
                return uint32_t(((pixel & mask) >> shift) * 255 / max);
            };
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px) {
                    const unsigned long p = XGetPixel(xi, px - x0, py - y0);
                    out.Pixels[size_t(py - y) * size_t(width) + size_t(px - x)] =
                        channel(p, rm) << 16 | channel(p, gm) << 8 | channel(p, bm);
                }
            XDestroyImage(xi);
        }
    }
    XCloseDisplay(display);
    return out;
}
#endif

} // namespace

Image CaptureWindowImage(int window) {
    WxWindow* w = FindWindow(window);
    if (!w || !w->Frame->IsShown())
        return Image();
    // The picture comes from the screen, so the window must lie on top of the others.
    w->Frame->Raise();
    w->Frame->Refresh();
    w->Frame->Update();
    IdleOwed = true;
    PumpReady();
    wxSize size(WindowWidth(window), WindowHeight(window));
    if (size.x < 1 || size.y < 1)
        return Image();
    wxPoint origin = w->Frame->ClientToScreen(wxPoint(0, -ToolBarOffset(window)));
#ifdef TAV_HAVE_X11
    Image fromServer = CaptureScreenRect(origin.x, origin.y, size.x, size.y);
    if (fromServer.Width > 0)
        return fromServer;
#endif
    wxBitmap bmp(size.x, size.y, 24);
    wxMemoryDC mem(bmp);
    wxScreenDC screen;
    mem.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
    mem.SelectObject(wxNullBitmap);
    return FromWxImage(bmp.ConvertToImage());
}

} // namespace tav
