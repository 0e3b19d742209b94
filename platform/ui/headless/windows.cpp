// Headless back end: windows, events, timers, menus, toolbars, status bars, shortcuts,
// fonts, requesters and the clipboard, all as records in memory.
#include "core/clock.h"
#include "platform/ui/event_queue.h"
#include "platform/ui/headless/headless_state.h"
#include "platform/ui/headless/headless_ui.h"

#include <algorithm>

namespace tav {
namespace headless {

// The State is a function-local static, built on the first call and kept until the program ends,
// so whoever calls first finds it ready and every caller shares one object. HeadlessResetUi
// changes its contents, not the object.
State& MakeState() {
    static State state;
    return state;
}

// An event for a window number without a record is dropped. A negative number means the event
// belongs to no window, so it passes unchecked.
void Post(const WindowEvent& event) {
    if (event.Window >= 0 && !FindWindow(event.Window))
        return;
    UiQueuePush(event);
}

// Only builds the event from the gadget's record; the caller still has to queue it.
WindowEvent GadgetEvent(const Gadget& g, EventType type) {
    WindowEvent e;
    e.Kind = EventKind::Gadget;
    e.Window = g.Window;
    e.Gadget = g.Number;
    e.Type = type;
    return e;
}

void LogRequester(const Text& line) { S().RequesterLog.push_back(line); }

} // namespace headless

using namespace headless;

namespace {

// FrameLeft also serves as the right and bottom border. An inner area of 200 by 100 has an outer
// size of 208 by 132: 200 + 4 + 4 and 100 + 28 + 4.
constexpr int FrameLeft = 4, FrameTop = 28; // outer border of a headless window

WindowEvent WindowEventOf(EventKind kind, int window) {
    WindowEvent e;
    e.Kind = kind;
    e.Window = window;
    return e;
}

// A limit of 0 means none. The maximum is applied after the minimum, so it wins when the two
// conflict: with a minimum of 300 and a maximum of 200, the side becomes 200.
void ClampToLimits(Window& w) {
    if (w.MinWidth > 0)
        w.Width = std::max(w.Width, w.MinWidth);
    if (w.MinHeight > 0)
        w.Height = std::max(w.Height, w.MinHeight);
    if (w.MaxWidth > 0)
        w.Width = std::min(w.Width, w.MaxWidth);
    if (w.MaxHeight > 0)
        w.Height = std::min(w.Height, w.MaxHeight);
}

// Queues Deactivate for the old window before Activate for the new one, so a program sees the
// focus leave before it arrives. Naming the window that is already active queues nothing.
void SetActive(int window) {
    State& s = S();
    if (s.ActiveWindow == window)
        return;
    if (s.ActiveWindow >= 0 && FindWindow(s.ActiveWindow))
        Post(WindowEventOf(EventKind::Deactivate, s.ActiveWindow));
    s.ActiveWindow = window;
    if (window >= 0)
        Post(WindowEventOf(EventKind::Activate, window));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Windows

// Places and sides as a window system holds them (16-bit on X11, as the real back end
// finds), so no sum of a place and a side can overflow.
namespace {
int ClampPlace(int v) { return std::clamp(v, -32768, 32767); }
// A negative side becomes 0 and a side of 40000 becomes 32767.
int ClampSide(int v) { return std::clamp(v, 0, 32767); }
} // namespace

// Nothing outside the program to start: the records begin empty.
bool InitToolkit(int& argc, char** argv) {
    HeadlessResetUi();
    return true;
}

void ShutdownToolkit() { HeadlessResetUi(); }

// Gives the window's number, or -1 when it could not be opened. UiAny is swapped for a free number
// before the range check. A number already in use is refused, and the window there stays as it
// was.
int OpenWindow(int window, int x, int y, int width, int height, const Text& title,
               uint32_t flags, int parent) {
    State& s = S();
    if (window == UiAny)
        window = s.Windows.FreeNumber(1000);
    if (window < 0 || s.Windows.Contains(window))
        return -1;
    // Looked up before the new record exists, so a window that names itself as its parent gets
    // none.
    Window* parentWindow = FindWindow(parent);
    Window& w = s.Windows.Create(window);
    w.Number = window;
    w.Width = ClampSide(width);
    w.Height = ClampSide(height);
    w.Title = title;
    w.Flags = flags;
    w.Parent = parentWindow ? parent : -1;
    w.OnTop = (flags & WindowStayOnTop) != 0;
    int outerW = w.Width + 2 * FrameLeft, outerH = w.Height + FrameTop + FrameLeft;
    // Centring works on outer sizes and overrides the place passed in; the screen flag wins when
    // both are set. An inner area of 400 by 300 is 408 by 332 outside, so on a 1920 by 1080
    // monitor at 0, 0 it lands at (1920 - 408) / 2 = 756 and (1080 - 332) / 2 = 374.
    if (flags & WindowScreenCentered) {
        // One arm is a temporary, so the conditional yields a value, and the reference keeps that
        // value alive to the end of the block. With no monitors recorded, a 1920 by 1080 screen is
        // assumed.
        const UiRect& m = s.Monitors.empty() ? UiRect{0, 0, 1920, 1080} : s.Monitors[0];
        x = m.X + (m.Width - outerW) / 2;
        y = m.Y + (m.Height - outerH) / 2;
    } else if (flags & WindowParentCentered) {
        // Without a parent the x and y passed in stay in force. With a parent at x 100 and 800
        // wide, a child 400 wide goes to 100 + (808 - 408) / 2 = 300.
        if (Window* p = parentWindow) {
            x = p->X + (p->Width + 2 * FrameLeft - outerW) / 2;
            y = p->Y + (p->Height + FrameTop + FrameLeft - outerH) / 2;
        }
    }
    // UiKeep has no earlier place to keep here, so it means 0. The test comes before the clamp,
    // which could turn the marker into an ordinary place.
    w.X = x == UiKeep ? 0 : ClampPlace(x);
    w.Y = y == UiKeep ? 0 : ClampPlace(y);
    w.Visible = (flags & WindowInvisible) == 0;
    // Runs once the record has its size and place, and before the window becomes active. A window
    // opened invisible skips both steps; HideWindow or ActivateWindow makes up for them when it is
    // shown.
    if (w.Visible)
        UiBeforeWindowShown(window);
    if (w.Visible && !(flags & WindowNoActivate))
        SetActive(window);
    return window;
}

// Removes the window with its gadgets, menu bar, toolbars and status bars. Pop-up menus are kept,
// since they are not tied to the life of a window. An unknown number is ignored. No Close or
// Deactivate event is posted for the window.
void CloseWindow(int window) {
    State& s = S();
    Window* w = FindWindow(window);
    if (!w)
        return;
    // One walk gathers the window's gadgets (it ends once all are found).
    std::vector<int> gadgets;
    gadgets.reserve(size_t(w->GadgetCount));
    if (w->GadgetCount > 0)
        s.Gadgets.ForEachBetween(w->LowestGadget, w->HighestGadget, [&](const Gadget& g) {
            if (g.Window == window)
                gadgets.push_back(g.Number);
            return gadgets.size() < size_t(w->GadgetCount);
        });
    // Erasing waits until the walk is over, so the table does not change under ForEachBetween. The
    // menus below are handled in the same two steps.
    for (int g : gadgets)
        s.Gadgets.Erase(g);
    std::vector<int> menus;
    s.Menus.ForEach([&](const Menu& m) {
        if (!m.Popup && m.Window == window)
            menus.push_back(m.Number);
    });
    for (int m : menus)
        s.Menus.Erase(m);
    // erase returns the entry after the removed one, so the loop goes on from there without using
    // a dead iterator.
    for (auto it = s.ToolBars.begin(); it != s.ToolBars.end();)
        it = it->second.Window == window ? s.ToolBars.erase(it) : ++it;
    for (auto it = s.StatusBars.begin(); it != s.StatusBars.end();)
        it = it->second.Window == window ? s.StatusBars.erase(it) : ++it;
    s.Windows.Erase(window);
    // This has to follow the erasing above: FindGadget fails only once the gadget's record is
    // gone. An active gadget in another window is left alone.
    if (s.ActiveGadget >= 0 && !FindGadget(s.ActiveGadget))
        s.ActiveGadget = -1;
    // No other window is made active in its place, so GetActiveWindow gives -1 until one is
    // activated.
    if (s.ActiveWindow == window)
        s.ActiveWindow = -1;
    // The record is already gone by now, so Post refuses this number too until a window is opened
    // under it again.
    UiQueueDropWindow(window);
}

bool WindowExists(int window) { return FindWindow(window) != nullptr; }

// The activate argument counts only when showing, and then also for a window that was already
// visible. Hiding the active window leaves no window active.
void HideWindow(int window, bool hide, bool activate) {
    Window* w = FindWindow(window);
    if (!w)
        return;
    if (hide) {
        w->Visible = false;
        if (S().ActiveWindow == window) {
            Post(WindowEventOf(EventKind::Deactivate, window));
            S().ActiveWindow = -1;
        }
        return;
    }
    // The hook runs only when a hidden window is about to appear, and before the flag changes.
    // ActivateWindow keeps the same order.
    if (!w->Visible)
        UiBeforeWindowShown(window);
    w->Visible = true;
    if (activate)
        SetActive(window);
}

bool IsWindowVisible(int window) {
    Window* w = FindWindow(window);
    return w && w->Visible;
}

// UiKeep leaves that value as it is. The old values are compared with what remains after clamping,
// so events come only for real changes: a window 300 wide with a minimum of 300 that is asked to
// be 200 wide stays at 300 and queues no Size event. Move is queued before Size when both apply.
void ResizeWindow(int window, int x, int y, int width, int height) {
    Window* w = FindWindow(window);
    if (!w)
        return;
    int oldX = w->X, oldY = w->Y, oldW = w->Width, oldH = w->Height;
    if (x != UiKeep)
        w->X = ClampPlace(x);
    if (y != UiKeep)
        w->Y = ClampPlace(y);
    if (width != UiKeep)
        w->Width = ClampSide(width);
    if (height != UiKeep)
        w->Height = ClampSide(height);
    ClampToLimits(*w);
    if (w->X != oldX || w->Y != oldY)
        Post(WindowEventOf(EventKind::Move, window));
    if (w->Width != oldW || w->Height != oldH)
        Post(WindowEventOf(EventKind::Size, window));
}

int WindowX(int window) {
    Window* w = FindWindow(window);
    return w ? w->X : 0;
}
int WindowY(int window) {
    Window* w = FindWindow(window);
    return w ? w->Y : 0;
}
int WindowWidth(int window) {
    Window* w = FindWindow(window);
    return w ? w->Width : 0;
}
int WindowHeight(int window) {
    Window* w = FindWindow(window);
    return w ? w->Height : 0;
}
int WindowOuterWidth(int window) {
    Window* w = FindWindow(window);
    return w ? w->Width + 2 * FrameLeft : 0;
}
int WindowOuterHeight(int window) {
    Window* w = FindWindow(window);
    return w ? w->Height + FrameTop + FrameLeft : 0;
}

void SetWindowTitle(int window, const Text& title) {
    if (Window* w = FindWindow(window))
        w->Title = title;
}
Text GetWindowTitle(int window) {
    Window* w = FindWindow(window);
    return w ? w->Title : Text();
}

// Also shows a hidden window and brings a minimized one back to normal; other states are kept. The
// state is set directly here, so unlike SetWindowState this queues no Size event.
void ActivateWindow(int window) {
    Window* w = FindWindow(window);
    if (!w)
        return;
    if (!w->Visible)
        UiBeforeWindowShown(window);
    w->Visible = true;
    if (w->State == WindowState::Minimized)
        w->State = WindowState::Normal;
    SetActive(window);
}

int GetActiveWindow() { return S().ActiveWindow; }

void DisableWindow(int window, bool disable) {
    if (Window* w = FindWindow(window))
        w->Disabled = disable;
}
bool IsWindowDisabled(int window) {
    Window* w = FindWindow(window);
    return w && w->Disabled;
}

// Only the state is recorded: the place and the sides keep their values, whatever the state. The
// Size event is still queued, and setting the same state again queues nothing.
void SetWindowState(int window, WindowState state) {
    Window* w = FindWindow(window);
    if (!w || w->State == state)
        return;
    w->State = state;
    Post(WindowEventOf(EventKind::Size, window));
}
WindowState GetWindowState(int window) {
    Window* w = FindWindow(window);
    return w ? w->State : WindowState::Normal;
}

void SetWindowStayOnTop(int window, bool onTop) {
    if (Window* w = FindWindow(window))
        w->OnTop = onTop;
}
bool GetWindowStayOnTop(int window) {
    Window* w = FindWindow(window);
    return w && w->OnTop;
}

// Each call sets all four limits. UiKeep or a negative value removes a limit instead of keeping
// the earlier one. The new limits apply to the current size at once: a window 500 wide given a
// maximum of 400 shrinks to 400 and queues one Size event.
void SetWindowSizeLimits(int window, int minWidth, int minHeight, int maxWidth, int maxHeight) {
    Window* w = FindWindow(window);
    if (!w)
        return;
    auto limit = [](int v) { return v == UiKeep || v < 0 ? 0 : v; };
    w->MinWidth = limit(minWidth);
    w->MinHeight = limit(minHeight);
    w->MaxWidth = limit(maxWidth);
    w->MaxHeight = limit(maxHeight);
    int oldW = w->Width, oldH = w->Height;
    ClampToLimits(*w);
    if (w->Width != oldW || w->Height != oldH)
        Post(WindowEventOf(EventKind::Size, window));
}

void SetWindowColor(int window, int rgb) {
    if (Window* w = FindWindow(window))
        w->Color = rgb;
}

std::vector<UiRect> MonitorRects() { return S().Monitors; }
// The same as the full monitors: no space is set aside for task bars or panels.
std::vector<UiRect> MonitorWorkAreas() { return S().Monitors; }
int MouseScreenX() { return S().MouseX; }
int MouseScreenY() { return S().MouseY; }
bool IsLeftMouseButtonDown() { return S().LeftDown; }
bool IsRightMouseButtonDown() { return S().RightDown; }
bool IsMiddleMouseButtonDown() { return S().MiddleDown; }
// Fixed, so the result does not depend on the settings of the machine.
int DoubleClickTimeMs() { return 500; }

// ---------------------------------------------------------------------------------------
// Events and timers

namespace {

// Queues the ticks of every timer that is due; returns the time of the next tick (or -1).
int64_t FireDueTimers(int64_t now) {
    int64_t next = -1;
    S().Windows.ForEach([&](Window& w) {
        for (auto& [id, t] : w.Timers) {
            // A late timer gives one tick, not one for each interval missed, and its next tick
            // counts from now. A 100 ms timer due at 1000 and looked at at 1350 queues one tick
            // and is next due at 1450.
            if (now >= t.Due) {
                WindowEvent e = WindowEventOf(EventKind::Timer, w.Number);
                e.Timer = id;
                UiQueuePush(e);
                t.Due = now + t.Ms;
            }
            // Read after Due has been moved on, so the returned time lies after now. A second call
            // with the same now therefore queues nothing.
            if (next < 0 || t.Due < next)
                next = t.Due;
        }
    });
    return next;
}

} // namespace

// Returns the next event. A timeout of 0 looks once, a positive one waits at most that long, and a
// negative one waits until an event comes or nothing more can. When no event is found, a default
// WindowEvent is returned.
WindowEvent WaitWindowEvent(int timeoutMs) {
    int64_t start = NowMs();
    WindowEvent event;
    HeadlessPaintEditors();
    for (;;) {
        int64_t now = NowMs();
        // Due ticks are queued before the queue is read, so they are found in this same turn.
        FireDueTimers(now);
        // The quit event is asked for first, so it comes ahead of whatever is in the queue.
        if (UiQuitEvent(event) || UiQueuePop(event))
            break;
        // Called only for the time of the next tick: the call above already moved each due timer
        // past this same now, so no tick is queued twice.
        int64_t next = FireDueTimers(now);
        if (timeoutMs == 0)
            break;
        // Nothing can arrive from outside a headless program but timer ticks: without
        // timers a wait would never end, so it ends at once.
        if (next < 0 && timeoutMs < 0)
            break;
        // Sleep until the next tick or the deadline, whichever is sooner. With start 1000 and a
        // timeout of 50, a tick at 1030 gives 1030, a tick at 1200 gives 1050, and no timers (-1)
        // also gives 1050.
        int64_t until = next;
        if (timeoutMs > 0 && (until < 0 || start + timeoutMs < until))
            until = start + timeoutMs;
        // The deadline is tested after the queue has been read, so a tick due exactly at the
        // deadline is still returned instead of being lost to the timeout.
        if (until <= now) {
            if (timeoutMs > 0 && now >= start + timeoutMs)
                break;
            continue;
        }
        SleepMs(until - now);
        if (NowMs() == now)
            break; // a stopped test clock: waiting would never end
    }
    // Done after an empty wait too, so the current event is then the default one and not a
    // leftover from an earlier call.
    UiSetCurrentEvent(event);
    return event;
}

// The event is queued as given, without the window check that Post makes.
void PostEvent(const WindowEvent& event) { UiQueuePush(event); }

// Nothing is on a screen here; the code editors ask for their styles as painting would.
void DrawWindowsNow() { HeadlessPaintEditors(); }

// Only queues the request. The window stays open until the program itself calls CloseWindow.
void SimulateCloseRequest(int window) {
    if (FindWindow(window))
        Post(WindowEventOf(EventKind::Close, window));
}

// The first tick comes after one full interval, not at once. Adding a timer number again replaces
// its interval and starts it afresh.
void AddWindowTimer(int window, int timer, int ms) {
    Window* w = FindWindow(window);
    if (!w)
        return;
    // At least 1 ms, because FireDueTimers has to move Due past now. With an interval of 0 the
    // timer would be due again at the same moment, and WaitWindowEvent would queue a second tick
    // for it in the same turn.
    ms = std::max(1, ms);
    w->Timers[timer] = Timer{ms, NowMs() + ms};
}

void RemoveWindowTimer(int window, int timer) {
    Window* w = FindWindow(window);
    if (!w)
        return;
    w->Timers.erase(timer);
    // Ticks already queued would still reach the program after the timer is gone. The queue is
    // emptied and the other events are put back in the order they came out.
    std::vector<WindowEvent> keep;
    WindowEvent e;
    while (UiQueuePop(e))
        if (!(e.Kind == EventKind::Timer && e.Window == window && e.Timer == timer))
            keep.push_back(e);
    for (auto& k : keep)
        UiQueuePush(k);
}

void EnableWindowDrop(int window, bool enable) {
    if (Window* w = FindWindow(window))
        w->Drop = enable;
}

// ---------------------------------------------------------------------------------------
// Keyboard shortcuts

void AddKeyboardShortcut(int window, int key, int id) {
    Window* w = FindWindow(window);
    if (!w)
        return;
    w->Shortcuts.Reserve(32); // a window's shortcuts come in a row: room for them at once
    // A key has one id per window, so adding it again replaces the id. A text gadget tied to the
    // key stays tied.
    w->Shortcuts[key] = id;
}

// A key of -1 removes all shortcuts of the window together with their ties to text gadgets.
void RemoveKeyboardShortcut(int window, int key) {
    Window* w = FindWindow(window);
    if (!w)
        return;
    if (key == -1) {
        w->Shortcuts.Clear();
        w->ShortcutTextGadgets.Clear();
    } else {
        w->Shortcuts.Erase(key);
        w->ShortcutTextGadgets.Erase(key);
    }
}

// Only records the tie, which SimulateKeyPress reads later, so it may be set before or after the
// shortcut itself is added.
void SetShortcutTakesText(int window, int key, int gadget) {
    if (Window* w = FindWindow(window))
        w->ShortcutTextGadgets[key] = gadget;
}

// True when a shortcut took the key. A disabled window or a key without a shortcut gives false and
// queues nothing. The event looks like a chosen menu item, but no menu is consulted, so it comes
// even if the item is missing or disabled there. If the tied text gadget no longer exists, the
// event goes without text.
bool SimulateKeyPress(int window, int key) {
    Window* w = FindWindow(window);
    if (!w || w->Disabled)
        return false;
    const int* id = w->Shortcuts.Find(key);
    if (!id)
        return false;
    WindowEvent e = WindowEventOf(EventKind::Menu, window);
    e.MenuId = *id;
    // As the real toolkit does: the text goes with the event, the gadget is emptied.
    if (const int* gadget = w->ShortcutTextGadgets.Find(key); gadget && GadgetExists(*gadget)) {
        e.Gadget = *gadget;
        e.Data = GetGadgetText(*gadget);
        SetGadgetText(*gadget, Text());
    }
    Post(e);
    return true;
}

int GetKeyboardShortcut(int window, int key) {
    Window* w = FindWindow(window);
    if (!w)
        return -1;
    const int* id = w->Shortcuts.Find(key);
    return id ? *id : -1;
}

// ---------------------------------------------------------------------------------------
// Menus

namespace {

// Finds the record without running a waiting fill. Code that reads or adds items has to go through
// FilledMenu instead.
Menu* FindMenu(int menu) { return S().Menus.Find(menu); }

// Declared early because the calls form a circle: FilledMenu replays kept changes through these
// three, and they reach FilledMenu again through FindItem.
void SetMenuItemStateNow(int menu, int id, bool checked);
void DisableMenuItemNow(int menu, int id, bool disable);
void SetMenuItemTextNow(int menu, int id, const Text& text);

// The menu with its items: a fill still waiting runs first, then the changes made since.
Menu* FilledMenu(int menu) {
    Menu* m = FindMenu(menu);
    if (!m || !m->PendingFill)
        return m;
    // Both are taken out of the record before fill runs. The fill calls MenuTitle, MenuItem and
    // the like, which come back to FilledMenu; with PendingFill still set, they would start the
    // fill again without end. It is set to nullptr explicitly because a moved-from std::function
    // need not be empty.
    std::function<void()> fill = std::move(m->PendingFill);
    std::vector<Menu::Change> changes = std::move(m->PendingChanges);
    m->PendingFill = nullptr;
    m->PendingChanges.clear();
    fill();
    // Replayed after the fill, when the items exist. A change for an id the fill did not add finds
    // no item and has no effect.
    for (const Menu::Change& c : changes) {
        if (c.What == Menu::Change::Check)
            SetMenuItemStateNow(menu, c.Id, c.Flag);
        else if (c.What == Menu::Change::Disable)
            DisableMenuItemNow(menu, c.Id, c.Flag);
        else
            SetMenuItemTextNow(menu, c.Id, c.LabelText);
    }
    // Looked up again, since the fill may have freed or replaced the menu and the earlier pointer
    // may no longer be valid.
    return FindMenu(menu);
}

// A change to a menu whose fill is still waiting is kept for it (true). Only the last
// change of each kind to an item counts (an item's check, enabled state and text are
// independent), so it replaces an earlier one; a menu with very many changed items is
// filled instead.
bool KeepForFill(int menu, const Menu::Change& change) {
    Menu* m = FindMenu(menu);
    if (!m || !m->PendingFill)
        return false;
    std::vector<Menu::Change>& kept = m->PendingChanges;
    for (Menu::Change& c : kept)
        if (c.What == change.What && c.Id == change.Id) {
            c = change;
            return true;
        }
    // With 256 changes kept, one more new change runs the fill, which replays the kept ones. The
    // false result then makes the caller apply this change directly, so it still comes last.
    if (kept.size() >= 256) {
        FilledMenu(menu);
        return false;
    }
    if (kept.empty())
        kept.reserve(64);
    kept.push_back(change);
    return true;
}

// A new empty menu record under this number (a menu there before is replaced).
Menu& NewMenu(int menu) {
    S().Menus.Erase(menu);
    Menu& m = S().Menus.Create(menu);
    m.Number = menu;
    m.Index.Valid = true; // nothing to index yet
    return m;
}

// A path lists child positions from the root: an empty path is the root itself, and {2, 0} is the
// first child of the third title. Positions are kept instead of pointers because nodes move when
// their vector grows.
MenuNode* NodeAt(Menu& m, const std::vector<size_t>& path) {
    MenuNode* node = &m.Root;
    for (size_t i : path) {
        if (i >= node->Children.size())
            return nullptr;
        node = &node->Children[i];
    }
    return node;
}

// The first item (not a title, sub-menu or separator) with this id in menu order.
MenuNode* SearchItem(MenuNode& node, int id) {
    for (MenuNode& child : node.Children) {
        if (!child.IsContainer && !child.Separator && child.Id == id)
            return &child;
        // A sub-menu is searched before the items after it, so an item inside it wins over a later
        // one on the outer level with the same id.
        if (child.IsContainer)
            if (MenuNode* found = SearchItem(child, id))
                return found;
    }
    return nullptr;
}

// Enters an item into the index unless an item before it has its id.
void IndexItem(MenuNode& item, std::vector<MenuNode*>& byId) {
    // Ids below 0 or from kIds up stay out of the index, which bounds its size. FindItem walks the
    // menu for those.
    if (item.IsContainer || item.Separator || item.Id < 0 || item.Id >= MenuIndex::kIds)
        return;
    if (size_t(item.Id) >= byId.size())
        byId.resize(size_t(item.Id) + 1);
    // The first item entered keeps the place, so for a repeated id the index gives the same answer
    // as SearchItem.
    if (!byId[size_t(item.Id)])
        byId[size_t(item.Id)] = &item;
}

// Every item, in menu order.
void IndexItems(MenuNode& node, std::vector<MenuNode*>& byId) {
    for (MenuNode& child : node.Children) {
        if (child.IsContainer)
            IndexItems(child, byId);
        else
            IndexItem(child, byId);
    }
}

// Runs a waiting fill first, then looks the id up in the index. The result points into the menu's
// vectors, so it should not be kept while nodes are being added.
MenuNode* FindItem(int menu, int id) {
    Menu* m = FilledMenu(menu);
    if (!m)
        return nullptr;
    if (id < 0 || id >= MenuIndex::kIds)
        return SearchItem(m->Root, id);
    MenuIndex& index = m->Index;
    if (!index.Valid) {
        // The old entries are cleared first: IndexItem does not overwrite a filled place, so a
        // stale pointer would otherwise stay.
        index.ById.assign(index.ById.size(), nullptr);
        IndexItems(m->Root, index.ById);
        index.Valid = true;
    }
    return size_t(id) < index.ById.size() ? index.ById[size_t(id)] : nullptr;
}

// Room for one more node in a title or sub-menu. When its nodes move to make it, the
// index follows the items among them (their own sub-menus' nodes stay where they are).
void MakeRoom(Menu& m, std::vector<MenuNode>& children) {
    if (children.size() < children.capacity())
        return;
    // Kept as a number, because reserve frees the old storage and a pointer into it may not be
    // used afterwards.
    const uintptr_t oldPlace = reinterpret_cast<uintptr_t>(children.data());
    // Room for 16 nodes at first, then twice the count: 16, 32, 64. Adding many items therefore
    // moves the nodes only a few times.
    children.reserve(std::max<size_t>(16, children.size() * 2));
    if (!m.Index.Valid)
        return;
    std::vector<MenuNode*>& byId = m.Index.ById;
    for (size_t i = 0; i < children.size(); ++i) {
        const int id = children[i].Id;
        // An entry is changed only if it pointed at this very node's old place. For a repeated id
        // the entry may belong to an item elsewhere in the menu, and that one must stay.
        if (id >= 0 && size_t(id) < byId.size() &&
            reinterpret_cast<uintptr_t>(byId[size_t(id)]) == oldPlace + i * sizeof(MenuNode))
            byId[size_t(id)] = &children[i];
    }
}

// A new node at the end of the menu's current title or sub-menu (nullptr when there is
// none); into and parent, when given, get the menu and that title or sub-menu. A new
// node comes last in menu order, so the index takes it as it is (IndexNewItem).
MenuNode* AddChild(int menu, Menu** into = nullptr, MenuNode** parent = nullptr) {
    Menu* m = FilledMenu(menu);
    if (!m)
        return nullptr;
    // While Current is empty this is the root, so items can be added to a menu without a title.
    MenuNode* node = NodeAt(*m, m->Current);
    if (!node)
        return nullptr;
    // Must come before emplace_back: with room made here, adding the node moves no others, and the
    // index pointers stay right.
    MakeRoom(*m, node->Children);
    if (into)
        *into = m;
    if (parent)
        *parent = node;
    return &node->Children.emplace_back();
}

// To be called once the item's Id is set, since the id decides its place in the index. Separators
// and sub-menus are not items and do not come here. An index that is not valid is left for
// FindItem to rebuild.
void IndexNewItem(Menu& m, MenuNode& item) {
    if (m.Index.Valid)
        IndexItem(item, m.Index.ById);
}

// A title or sub-menu shows its label without an id, then its children one level deeper. A title
// File holding the checked item 5 Open gives the line "File" and then "  5 Open [x]".
void DumpNode(const MenuNode& node, int depth, Text& out) {
    for (const MenuNode& child : node.Children) {
        out += Text(size_t(depth) * 2, u' ');
        if (child.Separator)
            out += u"-";
        else if (child.IsContainer)
            out += child.Label;
        else {
            out += Utf8ToText(std::to_string(child.Id)) + u" " + child.Label;
            if (child.Checked)
                out += u" [x]";
            if (child.Disabled)
                out += u" [disabled]";
        }
        out += u"\n";
        if (child.IsContainer)
            DumpNode(child, depth + 1, out);
    }
}

} // namespace

bool CreateMenu(int menu, int window) {
    Window* w = FindWindow(window);
    if (!w || menu < 0)
        return false;
    // A window has one menu bar, so one with another number is erased here. One with the same
    // number is replaced by NewMenu.
    if (w->MenuBar >= 0 && w->MenuBar != menu)
        S().Menus.Erase(w->MenuBar);
    NewMenu(menu).Window = window;
    w->MenuBar = menu;
    return true;
}

// The fill runs when FilledMenu first needs the items, not here, so whatever it refers to must
// still be alive then. If the menu is freed or replaced before that, the fill never runs.
bool CreateMenuLater(int menu, int window, std::function<void()> fill) {
    if (!CreateMenu(menu, window))
        return false;
    FindMenu(menu)->PendingFill = std::move(fill);
    return true;
}

bool CreatePopupMenu(int menu) {
    if (menu < 0)
        return false;
    NewMenu(menu).Popup = true;
    return true;
}

void FreeMenu(int menu) {
    Menu* m = FindMenu(menu);
    if (!m)
        return;
    // The window must not go on naming the freed menu as its bar. The record is erased only after
    // its Window has been read.
    if (Window* w = FindWindow(m->Window))
        if (w->MenuBar == menu)
            w->MenuBar = -1;
    S().Menus.Erase(menu);
}

bool MenuExists(int menu) { return FindMenu(menu) != nullptr; }

void MenuTitle(int menu, const Text& title) {
    Menu* m = FilledMenu(menu);
    if (!m)
        return;
    MakeRoom(*m, m->Root.Children);
    MenuNode& node = m->Root.Children.emplace_back();
    node.Label = title;
    node.IsContainer = true;
    // New items now go into this title: for the third title, Current becomes {2}. Clearing
    // OpenPath closes any sub-menus left open under the title before.
    m->Current = {m->Root.Children.size() - 1};
    m->OpenPath.clear();
}

void MenuItem(int menu, int id, Text text) {
    Menu* m = nullptr;
    if (MenuNode* node = AddChild(menu, &m)) {
        node->Id = id;
        node->Label = std::move(text);
        IndexNewItem(*m, *node);
    }
}

void MenuBar(int menu) {
    if (MenuNode* node = AddChild(menu))
        node->Separator = true;
}

void OpenSubMenu(int menu, const Text& text) {
    Menu* m = nullptr;
    MenuNode* parent = nullptr;
    MenuNode* node = AddChild(menu, &m, &parent);
    if (!node)
        return;
    node->Label = text;
    node->IsContainer = true;
    // The place to return to is saved before Current moves into the sub-menu. If Current is {0}
    // and the sub-menu is that title's fourth node, OpenPath gains {0} and Current becomes {0, 3}.
    m->OpenPath.push_back(m->Current);
    m->Current.push_back(parent->Children.size() - 1);
}

// Later items go to the end of the enclosing title or sub-menu again. With no sub-menu open, the
// call does nothing.
void CloseSubMenu(int menu) {
    Menu* m = FilledMenu(menu);
    if (!m || m->OpenPath.empty())
        return;
    m->Current = m->OpenPath.back();
    m->OpenPath.pop_back();
}

namespace {
// If the id occurs more than once, only the first item in menu order changes; an unknown id is
// ignored. The two functions below work the same way.
void SetMenuItemStateNow(int menu, int id, bool checked) {
    if (MenuNode* n = FindItem(menu, id))
        n->Checked = checked;
}
void DisableMenuItemNow(int menu, int id, bool disable) {
    if (MenuNode* n = FindItem(menu, id))
        n->Disabled = disable;
}
void SetMenuItemTextNow(int menu, int id, const Text& text) {
    if (MenuNode* n = FindItem(menu, id))
        n->Label = text;
}
} // namespace

// While a fill is waiting the change is only kept, so ticking an item does not force the whole
// menu to be built. DisableMenuItem and SetMenuItemText do likewise.
void SetMenuItemState(int menu, int id, bool checked) {
    if (!KeepForFill(menu, {Menu::Change::Check, id, checked, Text()}))
        SetMenuItemStateNow(menu, id, checked);
}
namespace {
// For a menu whose fill is still waiting: true when the change kept for the item
// clears its mark (check or disable), which no fill can undo, so asking needs no fill.
bool KeptAsCleared(int menu, Menu::Change::Kind what, int id) {
    const Menu* m = FindMenu(menu);
    if (!m || !m->PendingFill)
        return false;
    // Only a cleared mark settles the question. A mark kept as set still needs the fill, because
    // the item may turn out not to be in the menu.
    for (const Menu::Change& c : m->PendingChanges)
        if (c.What == what && c.Id == id)
            return !c.Flag;
    return false;
}
} // namespace

bool GetMenuItemState(int menu, int id) {
    if (KeptAsCleared(menu, Menu::Change::Check, id))
        return false;
    MenuNode* n = FindItem(menu, id);
    return n && n->Checked;
}
void DisableMenuItem(int menu, int id, bool disable) {
    if (!KeepForFill(menu, {Menu::Change::Disable, id, disable, Text()}))
        DisableMenuItemNow(menu, id, disable);
}
bool IsMenuItemDisabled(int menu, int id) {
    if (KeptAsCleared(menu, Menu::Change::Disable, id))
        return false;
    MenuNode* n = FindItem(menu, id);
    return n && n->Disabled;
}
void SetMenuItemText(int menu, int id, const Text& text) {
    if (!KeepForFill(menu, {Menu::Change::Label, id, false, text}))
        SetMenuItemTextNow(menu, id, text);
}
// A label waiting in PendingChanges is not looked up here: FindItem runs the fill and replays the
// changes, so the newest text is returned.
Text GetMenuItemText(int menu, int id) {
    MenuNode* n = FindItem(menu, id);
    return n ? n->Label : Text();
}
bool HasMenuItem(int menu, int id) { return FindItem(menu, id) != nullptr; }

// Only notes the menu and window for the test calls. The place is not used, a waiting fill is not
// run, and no item is chosen.
void DisplayPopupMenu(int menu, int window, int screenX, int screenY) {
    Menu* m = FindMenu(menu);
    if (!m || !FindWindow(window))
        return;
    S().LastPopupMenu = menu;
    S().LastPopupWindow = window;
}

// ---------------------------------------------------------------------------------------
// Toolbars and status bars

namespace {

ToolBar* FindToolBar(int toolbar) {
    auto it = S().ToolBars.find(toolbar);
    return it == S().ToolBars.end() ? nullptr : &it->second;
}

// Separators are passed over, since no id is set on them and their default could match the one
// asked for.
ToolButton* FindButton(int toolbar, int id) {
    ToolBar* t = FindToolBar(toolbar);
    if (!t)
        return nullptr;
    for (ToolButton& b : t->Buttons)
        if (!b.Separator && b.Id == id)
            return &b;
    return nullptr;
}

StatusBar* FindStatusBar(int bar) {
    auto it = S().StatusBars.find(bar);
    return it == S().StatusBars.end() ? nullptr : &it->second;
}

} // namespace

// A number already in use is refused, unlike CreateMenu, which replaces the menu there.
// CreateStatusBar refuses it as well.
bool CreateToolBar(int toolbar, int window, int iconSize) {
    if (!FindWindow(window) || toolbar < 0 || FindToolBar(toolbar))
        return false;
    ToolBar t;
    t.Window = window;
    t.IconSize = iconSize;
    S().ToolBars[toolbar] = t;
    return true;
}

void FreeToolBar(int toolbar) { S().ToolBars.erase(toolbar); }
bool ToolBarExists(int toolbar) { return FindToolBar(toolbar) != nullptr; }

void ToolBarButton(int toolbar, int id, const Image& icon, const Text& text, int mode) {
    ToolBar* t = FindToolBar(toolbar);
    if (!t)
        return;
    ToolButton b;
    b.Id = id;
    b.Icon = icon;
    b.Label = text;
    b.Mode = mode;
    t->Buttons.push_back(b);
}

// The maker is stored in PendingIcon and not run here, so adding the button does not cost the
// making of its picture.
void ToolBarButton(int toolbar, int id, ImageMaker icon, const Text& text, int mode) {
    ToolBar* t = FindToolBar(toolbar);
    if (!t)
        return;
    ToolButton b;
    b.Id = id;
    b.PendingIcon = std::move(icon);
    b.Label = text;
    b.Mode = mode;
    t->Buttons.push_back(b);
}

void ToolBarSeparator(int toolbar) {
    ToolBar* t = FindToolBar(toolbar);
    if (!t)
        return;
    ToolButton b;
    b.Separator = true;
    t->Buttons.push_back(b);
}

void ToolBarToolTip(int toolbar, int id, const Text& tip) {
    if (ToolButton* b = FindButton(toolbar, id))
        b->Tip = tip;
}
Text GetToolBarToolTip(int toolbar, int id) {
    ToolButton* b = FindButton(toolbar, id);
    return b ? b->Tip : Text();
}
// Only buttons made with the ToolBarToggle mode take a state; for others the call has no effect.
void SetToolBarButtonState(int toolbar, int id, bool pressed) {
    if (ToolButton* b = FindButton(toolbar, id))
        if (b->Mode == ToolBarToggle)
            b->Pressed = pressed;
}
bool GetToolBarButtonState(int toolbar, int id) {
    ToolButton* b = FindButton(toolbar, id);
    return b && b->Pressed;
}
void DisableToolBarButton(int toolbar, int id, bool disable) {
    if (ToolButton* b = FindButton(toolbar, id))
        b->Disabled = disable;
}
bool IsToolBarButtonDisabled(int toolbar, int id) {
    ToolButton* b = FindButton(toolbar, id);
    return b && b->Disabled;
}
void SetToolBarButtonText(int toolbar, int id, const Text& text) {
    if (ToolButton* b = FindButton(toolbar, id))
        b->Label = text;
}
Text GetToolBarButtonText(int toolbar, int id) {
    ToolButton* b = FindButton(toolbar, id);
    return b ? b->Label : Text();
}
// Fixes the width to that of the widest text, so a change of label does not shift the buttons
// after it. Font -1 measures with the default of size 9, at 7 pixels a character: ten characters
// give 70 + 8 = 78.
bool FixToolBarButtonWidth(int toolbar, int id, const Text& widestText) {
    ToolButton* b = FindButton(toolbar, id);
    if (!b)
        return false;
    b->FixedWidth = MeasureText(-1, widestText).Width + 8;
    return true;
}
int ToolBarHeight(int toolbar) {
    ToolBar* t = FindToolBar(toolbar);
    return t ? t->IconSize + 26 : 0;
}
// Gives an empty rectangle for a hidden window, an unknown id or a button that does not fit. With
// 16 pixel icons, a button fixed at 78 and a separator of 8, a button labelled Run starts at 86
// and is max(16, 21) + 8 = 29 wide. In a window at 100, 50 its rectangle is 190, 78, 29, 42.
UiRect ToolBarButtonScreenRect(int toolbar, int id) {
    // The buttons side by side from the inner area's left, each as wide as its text or
    // picture needs; one that would pass the window's right edge is not shown.
    ToolBar* t = FindToolBar(toolbar);
    if (!t || !IsWindowVisible(t->Window))
        return UiRect{};
    int x = 0;
    for (const ToolButton& b : t->Buttons) {
        const int width = b.Separator ? 8
                          : b.FixedWidth > 0
                              ? b.FixedWidth
                              : std::max(t->IconSize, MeasureText(-1, b.Label).Width) + 8;
        if (!b.Separator && b.Id == id) {
            if (x + width > WindowWidth(t->Window))
                return UiRect{};
            // The 4 and 28 match FrameLeft and FrameTop, and the height matches ToolBarHeight, so
            // a change to one of them is needed here too.
            return UiRect{WindowX(t->Window) + 4 + x, WindowY(t->Window) + 28, width,
                          t->IconSize + 26};
        }
        x += width;
    }
    return UiRect{};
}

bool CreateStatusBar(int bar, int window) {
    if (!FindWindow(window) || bar < 0 || FindStatusBar(bar))
        return false;
    StatusBar b;
    b.Window = window;
    S().StatusBars[bar] = b;
    return true;
}
void FreeStatusBar(int bar) { S().StatusBars.erase(bar); }
// The three lists grow together, so one field number is a valid index into each of them.
void AddStatusBarField(int bar, int width) {
    StatusBar* b = FindStatusBar(bar);
    if (!b)
        return;
    b->Widths.push_back(width);
    b->Texts.emplace_back();
    b->Makers.emplace_back();
}
void StatusBarText(int bar, int field, const Text& text) {
    StatusBar* b = FindStatusBar(bar);
    if (b && field >= 0 && field < int(b->Texts.size())) {
        b->Texts[size_t(field)] = text;
        // A maker still waiting is dropped; otherwise the next GetStatusBarText would run it and
        // overwrite this text.
        b->Makers[size_t(field)] = nullptr;
    }
}
// The maker runs when GetStatusBarText first asks for the field. If the field is set again before
// that, this maker is dropped without running.
void StatusBarTextLater(int bar, int field, TextMaker make) {
    StatusBar* b = FindStatusBar(bar);
    if (b && field >= 0 && field < int(b->Texts.size())) {
        b->Texts[size_t(field)].clear();
        b->Makers[size_t(field)] = std::move(make);
    }
}
Text GetStatusBarText(int bar, int field) {
    StatusBar* b = FindStatusBar(bar);
    if (!b || field < 0 || field >= int(b->Texts.size()))
        return Text();
    if (b->Makers[size_t(field)]) {
        // Taken out and cleared before it is called, so it runs once, and a maker that reads its
        // own field gets the empty text there instead of calling itself without end.
        TextMaker make = std::move(b->Makers[size_t(field)]);
        b->Makers[size_t(field)] = nullptr;
        Text made = make();
        if ((b = FindStatusBar(bar)) == nullptr) // the maker may have touched the bars
            return made;
        b->Texts[size_t(field)] = std::move(made);
    }
    return b->Texts[size_t(field)];
}
int StatusBarHeight(int bar) { return FindStatusBar(bar) ? 24 : 0; }

// ---------------------------------------------------------------------------------------
// Fonts: fixed metrics, so measurements are the same on every machine.

int LoadFont(int font, const Text& name, int size, int style) {
    if (font == UiAny)
        font = FreeNumber(S().Fonts, 1000);
    if (font < 0 || size < 1)
        return -1;
    // No font is looked up on the machine, so any name is accepted. A number already in use takes
    // the new font.
    S().Fonts[font] = FontRecord{name, size, style};
    return font;
}
void FreeFont(int font) { S().Fonts.erase(font); }
bool FontExists(int font) { return S().Fonts.count(font) != 0; }

// An unknown font number measures as size 9 without style. There a cell is (72 + 5) / 10 = 7 wide
// and a line (36 + 2) / 3 + 3 = 15 high, so two lines of 2 and 4 characters give 28 by 30. An
// empty text is 0 wide but still one line high.
TextSize MeasureText(int font, const Text& text) {
    int size = 9, style = 0;
    auto it = S().Fonts.find(font);
    if (it != S().Fonts.end()) {
        size = it->second.Size;
        style = it->second.Style;
    }
    // A cell is six tenths of the point size scaled to 96 dpi, bold one pixel wider.
    int cell = (size * 8 + 5) / 10 + ((style & FontBold) ? 1 : 0);
    // The size in pixels at 96 dpi is four thirds of the point size; adding 2 before dividing
    // rounds it up. Size 10 gives 14, plus 3 makes 17.
    int lineHeight = (size * 4 + 2) / 3 + 3;
    int widest = 0, current = 0, lines = 1;
    for (char16_t c : text) {
        if (c == u'\n') {
            ++lines;
            current = 0;
            continue;
        }
        // Each UTF-16 unit takes one cell, so a character stored as a surrogate pair counts as
        // two.
        current += cell;
        widest = std::max(widest, current);
    }
    return TextSize{widest, lines * lineHeight};
}

// ---------------------------------------------------------------------------------------
// Requesters: a queued answer, else cancelled; every call is logged.

namespace {

const char16_t* KindName(RequesterKind kind) {
    switch (kind) {
    case RequesterKind::OpenFile: return u"OpenFile";
    case RequesterKind::SaveFile: return u"SaveFile";
    case RequesterKind::Path: return u"Path";
    case RequesterKind::Color: return u"Color";
    case RequesterKind::Font: return u"Font";
    case RequesterKind::Input: return u"Input";
    case RequesterKind::MessageBox: return u"MessageBox";
    }
    return u"";
}

// No queued answer and an answer marked Cancel count the same. With the title Open and the value
// a.txt, the log line is "OpenFile: Open -> a.txt"; otherwise it ends in "cancelled". Only Value
// is logged, so an answer given in Number does not show up there.
bool Answer(RequesterKind kind, const Text& title, RequesterAnswer& answer) {
    bool have = UiTakeRequesterAnswer(kind, answer) && !answer.Cancel;
    Text line = Text(KindName(kind)) + u": " + title;
    line += have ? u" -> " + answer.Value : Text(u" -> cancelled");
    LogRequester(line);
    return have;
}

} // namespace

// The path and pattern have no influence on the answer. An empty text means cancelled.
Text OpenFileRequester(const Text& title, const Text& path, const Text& pattern,
                       int patternIndex) {
    RequesterAnswer a;
    return Answer(RequesterKind::OpenFile, title, a) ? a.Value : Text();
}

std::vector<Text> OpenFilesRequester(const Text& title, const Text& path, const Text& pattern) {
    RequesterAnswer a;
    if (!Answer(RequesterKind::OpenFile, title, a))
        return {};
    return SplitRequesterPaths(a.Value);
}

Text SaveFileRequester(const Text& title, const Text& path, const Text& pattern,
                       int patternIndex, int* chosenPattern) {
    RequesterAnswer a;
    a.Number = patternIndex;
    if (!Answer(RequesterKind::SaveFile, title, a))
        return Text();
    // Written only after an answer; when cancelled, the caller's variable keeps its value.
    if (chosenPattern)
        *chosenPattern = a.Number;
    return a.Value;
}

Text PathRequester(const Text& title, const Text& path) {
    RequesterAnswer a;
    return Answer(RequesterKind::Path, title, a) ? a.Value : Text();
}

// The mask keeps the low 24 bits, so no chosen colour can be taken for the -1 that means
// cancelled.
int ColorRequester(int rgb) {
    RequesterAnswer a;
    return Answer(RequesterKind::Color, u"colour", a) ? (a.Number & 0xFFFFFF) : -1;
}

// When cancelled, font stays as it was. The name passed in serves as the title in the log, and
// style bits other than bold and italic are dropped from the answer.
bool FontRequester(FontChoice& font) {
    RequesterAnswer a;
    if (!Answer(RequesterKind::Font, font.Name, a))
        return false;
    font.Name = a.Value;
    font.Size = a.Number;
    font.Style = a.Style & (FontBold | FontItalic);
    return true;
}

// An empty answer still counts as given: value becomes empty and the result is true. Only a cancel
// leaves value alone and gives false.
bool InputRequester(const Text& title, const Text& message, Text& value) {
    RequesterAnswer a;
    if (!Answer(RequesterKind::Input, title, a))
        return false;
    value = a.Value;
    return true;
}

int SystemMessageBox(const Text& title, const Text& text, int flags) {
    RequesterAnswer a;
    if (Answer(RequesterKind::MessageBox, title, a))
        return a.Number;
    // Reached without an answer or with a cancelled one. The lowest three bits of flags then
    // choose the result: for flags of 36, 36 & 7 is 4 and 7 is returned.
    switch (flags & 7) {
    case 1: return 2;
    case 3: return 2;
    case 4: return 7;
    default: return 1;
    }
}

void SetClipboardText(const Text& text) { S().Clipboard = text; }
Text GetClipboardText() { return S().Clipboard; }

bool ShowFolderInFileManager(const Text& folder) {
    S().LastFolderShown = folder;
    return true;
}
Text HeadlessLastFolderShown() { return S().LastFolderShown; }

// ---------------------------------------------------------------------------------------
// Test calls

void HeadlessResetUi() {
    // The numbers are gathered first, because CloseWindow removes records from the table being
    // walked.
    std::vector<int> windows;
    S().Windows.ForEach([&](const Window& w) { windows.push_back(w.Number); });
    for (int w : windows)
        CloseWindow(w);
    State& s = S();
    // Puts everything back to the defaults of State, including the mouse, monitors, fonts,
    // clipboard and requester log.
    s = State();
    FlushEvents();
    UiForgetRequesterAnswers();
    // The current event is reset too, so nothing from before the reset can still be read as the
    // latest event.
    UiSetCurrentEvent(WindowEvent());
}

// Only changes what the mouse calls report; no event is queued.
void HeadlessSetMouse(int screenX, int screenY, bool leftButtonDown) {
    S().MouseX = screenX;
    S().MouseY = screenY;
    S().LeftDown = leftButtonDown;
}
void HeadlessSetMouseButtons(bool left, bool right, bool middle) {
    S().LeftDown = left;
    S().RightDown = right;
    S().MiddleDown = middle;
}
void HeadlessSetMonitors(const std::vector<UiRect>& monitors) { S().Monitors = monitors; }
void HeadlessSetMouseCapture(int gadget) { S().CaptureGadget = gadget; }
int HeadlessLastPopupMenu() { return S().LastPopupMenu; }
int HeadlessLastPopupWindow() { return S().LastPopupWindow; }
// Refers to the live log: later requesters add to it and a reset empties it, so a test that needs
// the old lines must copy them.
const std::vector<Text>& HeadlessRequesterLog() { return S().RequesterLog; }

// Runs a waiting fill first, so the dump shows the items with all kept changes applied. An unknown
// menu gives an empty text.
Text HeadlessMenuDump(int menu) {
    Text out;
    if (Menu* m = FilledMenu(menu))
        DumpNode(m->Root, 0, out);
    return out;
}

} // namespace tav
