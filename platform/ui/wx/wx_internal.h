// The wx back end's records (private to platform/ui/wx).
#pragma once
#include "platform/ui/event_queue.h"
#include "platform/ui/ui.h"

#include <wx/wx.h>
#include <wx/dnd.h>

#include <map>
#include <memory>
#include <vector>

class wxStyledTextCtrl;
class wxSplitterWindow;
class wxNotebook;
class wxListCtrl;
class wxToolBar;
class wxTimer;

namespace tav::wxui {

struct WxWindow {
    int Number = -1;
    wxFrame* Frame = nullptr;
    wxPanel* Inner = nullptr; // holds the gadgets; fills the client area
    uint32_t Flags = 0;
    int Parent = -1;
    std::map<int, int> Shortcuts;
    std::map<int, int> ShortcutTextGadgets; // key -> the gadget whose text the key takes
    std::map<int, std::unique_ptr<wxTimer>> Timers;
    int MenuBar = -1;
    int ToolBar = -1;
    int StatusBar = -1;
    bool Closing = false;
    wxSize MinInner{-1, -1}, MaxInner{-1, -1}; // size limits below the menu bar; -1 none
    bool OnTop = false;  // kept above other windows, as asked (not while a dialog is open)
    bool Dialog = false; // WindowDialog
    bool DialogCounted = false; // shown, so counted among the dialogs open (DialogsOpen)
};

struct ItemExtra {
    int64_t Data = 0;
    std::map<int, int> Front, Back; // column (-1 whole row) -> colour
    int State = 0;                  // ItemChecked is kept here
};

struct WxGadget {
    GadgetKind Kind = GadgetKind::Label;
    int Number = -1;
    int Window = -1;
    int ParentGadget = -1;
    int Page = 0;
    uint32_t Flags = 0;
    wxWindow* Ctrl = nullptr;
    int Min = 0, Max = 100;
    std::vector<ItemExtra> Items; // lists and combos: one per item
    std::vector<wxWindow*> Pages; // panel
    int Font = -1;
    int Front = -1, Back = -1;
    Image Picture;
    Text Html;
    Text Tip;
    EditorCallback Callback;
    int SplitFirst = -1, SplitSecond = -1;
    bool Hidden = false;
    bool Drop = false;
    GadgetCursor Cursor = GadgetCursor::Default;
};

struct WxMenu {
    bool Popup = false;
    int Window = -1;
    wxMenuBar* Bar = nullptr;       // owned by the frame once set
    wxMenu* PopupMenu = nullptr;    // owned here
    std::vector<wxMenu*> OpenMenus; // the title or sub-menu items go into, innermost last
};

struct WxToolBar {
    int Window = -1;
    wxToolBar* Bar = nullptr;
    int IconSize = 24;
    std::map<int, Text> Labels;
    std::map<int, int> FixedWidth; // id -> the pixel width its text keeps
    std::map<int, bool> Disabled;  // id -> disabled by the program (the window aside)
    // The pictures of a disabled button: dimmed (disabled by the program, or by its window
    // while the program has it enabled) and faint (disabled by both), so that under a dialog
    // the bar still tells the buttons the program enabled from those it did not.
    std::map<int, wxBitmap> Dimmed, Faint;
    std::map<int, bool> FaintShown; // id -> its disabled picture is the faint one now
};

struct WxStatusBar {
    int Window = -1;
    wxStatusBar* Bar = nullptr;
    std::vector<int> Widths;
    std::vector<Text> Texts;
};

struct WxState {
    std::map<int, WxWindow> Windows;
    std::map<int, WxGadget> Gadgets;
    std::map<int, WxMenu> Menus;
    std::map<int, WxToolBar> ToolBars;
    std::map<int, WxStatusBar> StatusBars;
    std::map<int, wxFont> Fonts;
    int CaptureGadget = -1;     // the left button went down on it
    int ProgramCapture = -1;    // the program holds the mouse for it
    int LastOptionParentKey = -1;
    int NextOptionGroup = 1;
    int LastShortcutId = -1;
    wxLongLong LastShortcutTime = 0;
    // The last Ctrl+X, C, V, A, Z or Y pressed while no code editor had the focus: the menu
    // label accelerator it may still trigger is dropped.
    int StrayEditKey = 0;
    // When a menu last closed: the Esc that closed it belongs to it.
    wxLongLong MenuClosedTime = 0;
    wxLongLong StrayEditKeyTime = 0;
    int DialogsOpen = 0; // dialogs and requesters open now
};

WxState& W();
WxWindow* FindWindow(int window);
WxGadget* FindGadget(int gadget);
template <class Map> int FreeNumber(const Map& map, int first) {
    int n = first;
    while (map.count(n))
        ++n;
    return n;
}

inline wxString ToWx(const Text& text) {
    return wxString::FromUTF8(TextToUtf8(text).c_str());
}
inline Text FromWx(const wxString& text) {
    wxScopedCharBuffer utf8 = text.utf8_str();
    return Utf8ToText(std::string_view(utf8.data(), utf8.length()));
}
inline wxColour ToColour(int rgb) {
    return wxColour((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}
inline int FromColour(const wxColour& c) {
    return c.IsOk() ? (c.Red() << 16) | (c.Green() << 8) | c.Blue() : -1;
}

wxBitmap ToBitmap(const Image& image);
Image FromWxImage(const wxImage& image);

void Push(const WindowEvent& event); // queues the event and wakes the loop
// Queues a right click (or the menu key) and keeps the toolkit's event behind it: a pop-up
// menu shown while that click is handled opens with it (DisplayPopupMenu).
void PushRightClick(const WindowEvent& event);
WindowEvent GadgetEvent(int gadget, EventType type);
int ToolBarOffset(int window);      // the toolbar height above the gadgets' origin
wxWindow* ParentWindowForDialogs();
wxStyledTextCtrl* Stc(int gadget);
void BindEditorEvents(int gadget, wxStyledTextCtrl* stc);
void BindCommonGadgetEvents(int gadget, wxWindow* ctrl);
void DestroyGadgetRecord(int gadget); // forgets a gadget whose control wx destroys
int KeyFromWx(const wxKeyEvent& event);
// A face name this machine has, for the names the program asks for (Windows fonts).
wxString FaceName(const Text& name);
// A dialog or requester of ours lies above every other window of ours: while one is open
// the windows kept on top are not, and they are again once the last one closes.
void DialogOpened(wxTopLevelWindow* dialog);
void DialogClosed();
struct DialogAbove {
    explicit DialogAbove(wxTopLevelWindow* dialog) { DialogOpened(dialog); }
    ~DialogAbove() { DialogClosed(); }
    DialogAbove(const DialogAbove&) = delete;
    DialogAbove& operator=(const DialogAbove&) = delete;
};
// Sends the Menu event of a window's shortcut for the key; false when it has none.
bool ShortcutKey(int window, int key);
// True while a menu is open (and just after it closed): its keys are not shortcuts.
bool MenuHasKeys();
// A Drop event for files dropped on a window (gadget -1) or gadget, at x, y inside it.
void PushDrop(int window, int gadget, int x, int y, const wxArrayString& paths);
// The drop target of a code editor: files dropped on it (also when offered as text, as
// file managers do besides the file list) become a Drop event, other text is dropped into
// the text as the editor itself would.
wxDropTarget* MakeEditorDropTarget(int window, int gadget, wxWindow* editor);
// Native controls and the pixel sizes the layout gives them (wx_native_fit.cpp).
void InstallCompactControlStyle();
// The web view gadget (wx_web_view.cpp): the control, its page, a navigation the test
// asks for, and the page forgotten with its gadget.
wxWindow* CreateWebViewCtrl(int gadget, wxWindow* parent, const wxPoint& pos, const wxSize& size);
void ShowWebViewPage(int gadget, wxWindow* ctrl, const Text& html);
void NavigateWebView(int gadget, wxWindow* ctrl, const Text& url);
void ForgetWebViewPage(int gadget);
void FitNativeControl(GadgetKind kind, wxWindow* ctrl);
// The width of a text as the control draws it (its font, the screen's resolution).
int NativeTextWidth(wxWindow* ctrl, const wxString& text);
// The width the control needs to show all of itself (its text) in its style.
int NativeNeededWidth(wxWindow* ctrl);
// The screen rectangle of the toolbar's tool at pos as shown; false when it is not shown
// (behind the overflow arrow) or the toolkit cannot tell.
bool NativeToolRect(wxToolBar* bar, int pos, wxRect& rect);

} // namespace tav::wxui
