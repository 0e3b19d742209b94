// Headless back end: gadgets as records (text, state, items, columns, pictures, places).
#include "platform/ui/event_queue.h"
#include "platform/ui/headless/headless_state.h"
#include "platform/ui/web_view_page.h"

#include <algorithm>
#include <iterator>

namespace tav {

using namespace headless;

namespace {

constexpr int SplitterBar = 6; // the divider's thickness
constexpr int TabHeight = 28;  // a panel's tab row

// The kinds whose rows live in Items. A TextEditor is left out because its rows are Lines, so the
// item functions handle it in a branch of their own before they get here.
bool HasItems(GadgetKind k) {
    return k == GadgetKind::Combo || k == GadgetKind::ListIcon || k == GadgetKind::ListView ||
           k == GadgetKind::Panel;
}

// The kinds whose State is a value between Min and Max. SetGadgetRange ignores the rest.
bool HasRange(GadgetKind k) {
    return k == GadgetKind::TrackBar || k == GadgetKind::Spin || k == GadgetKind::ProgressBar;
}

// Takes "\r\n", a lone "\r" and a lone "\n" each as one break. "a\r\nb\n" gives "a", "b" and an
// empty third line, since whatever follows the last break is a line too. Empty text gives no lines
// at all, not one empty line.
std::vector<Text> SplitLines(const Text& text) {
    std::vector<Text> lines;
    if (text.empty())
        return lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find_first_of(u"\r\n", start);
        if (end == Text::npos)
            break;
        lines.emplace_back(text, start, end - start);
        start = end + 1;
        // Steps over the second half of a "\r\n" pair. Without this the pair would count as two
        // breaks and leave an empty line between.
        if (text[end] == u'\r' && start < text.size() && text[start] == u'\n')
            ++start;
    }
    lines.emplace_back(text, start, Text::npos);
    return lines;
}

// Puts back what SplitLines took apart, with a single "\n" for each break whatever the text had
// before. Selection offsets count in this joined form.
Text JoinLines(const std::vector<Text>& lines) {
    Text out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += u'\n';
        out += lines[i];
    }
    return out;
}

// Cuts a row's text into cells at "\n". Text without a break, even empty text, still gives one
// cell, so a freshly added row has a Columns[0] to read.
void SplitColumns(const Text& text, ItemColumns& cols) {
    size_t start = 0;
    for (size_t end; (end = text.find(u'\n', start)) != Text::npos; start = end + 1)
        cols.push_back(text.substr(start, end - start));
    cols.push_back(text.substr(start));
}

// Returns null for an index out of range, which covers State == -1 (nothing chosen). The pointer
// goes into the Items vector, so it must not be kept across adding or removing items.
Item* FindItem(Gadget& g, int item) {
    if (item < 0 || item >= int(g.Items.size()))
        return nullptr;
    return &g.Items[size_t(item)];
}

// The length JoinLines would give, without building the text: one unit for each break between
// lines. "ab" and "c" make 2 + 1 + 1 = 4, the size of "ab\nc".
int TextLength(const Gadget& g) {
    int n = 0;
    for (size_t i = 0; i < g.Lines.size(); ++i)
        n += int(g.Lines[i].size()) + (i ? 1 : 0);
    return n;
}

// Needed after a change that can shorten the text, so the offsets stay inside it. It leaves the
// order of the two alone: SelStart may be the larger one, and GetTextSelection sorts them.
void ClampSelection(Gadget& g) {
    int len = TextLength(g);
    g.SelStart = std::clamp(g.SelStart, 0, len);
    g.SelEnd = std::clamp(g.SelEnd, 0, len);
}

void ClampState(Gadget& g) {
    // std::clamp is undefined when its upper bound is below the lower one, hence the max with Min.
    if (HasRange(g.Kind))
        g.State = std::clamp(g.State, g.Min, std::max(g.Min, g.Max));
}

// Absolute place of a gadget inside its window.
void AbsolutePlace(const Gadget& g, int& x, int& y) {
    // Places are kept relative to the parent, so the sum climbs the chain. A gadget at (10, 5) on
    // a panel at (20, 30) ends at x = 30 and y = 5 + 30 + 28 = 63, as a panel's pages begin below
    // its tab row.
    x = g.X;
    y = g.Y;
    int parent = g.ParentGadget;
    // Ends the climb after 64 levels, so a loop of parents could not hang it.
    int guard = 0;
    while (parent >= 0 && guard++ < 64) {
        Gadget* p = FindGadget(parent);
        if (!p)
            break;
        x += p->X;
        y += p->Y + (p->Kind == GadgetKind::Panel ? TabHeight : 0);
        parent = p->ParentGadget;
    }
}

// Tells whether a gadget can be seen, as opposed to IsGadgetHidden, which reads its own flag
// alone. A hidden ancestor hides it, and so does a panel on the way up that shows another page.
bool IsShown(const Gadget& g) {
    const Gadget* cur = &g;
    int guard = 0;
    while (cur && guard++ < 64) {
        if (cur->Hidden)
            return false;
        if (cur->ParentGadget < 0)
            break;
        const Gadget* p = FindGadget(cur->ParentGadget);
        // Page is compared one step at a time: cur is the gadget directly on the panel, and its
        // Page says which tab it belongs to.
        if (p && p->Kind == GadgetKind::Panel && p->State != cur->Page)
            return false;
        cur = p;
    }
    return true;
}

void FreeChildren(int parent) {
    // The numbers are gathered first because FreeGadget erases from the table, which must not
    // happen while ForEach is walking it.
    std::vector<int> children;
    S().Gadgets.ForEach([&](const Gadget& g) {
        if (g.ParentGadget == parent)
            children.push_back(g.Number);
    });
    for (int c : children)
        FreeGadget(c);
}

} // namespace

namespace headless {

// Places both panes from State, the divider's position along the split direction. Upright and 300
// wide with State 150, the first pane is 150 wide and the second starts at 156 with 300 - 150 - 6
// = 144. Pane places are relative to the splitter. It has to run again after each change of the
// splitter's size or State.
void LayoutSplitter(Gadget& sp) {
    Gadget* a = FindGadget(sp.SplitFirst);
    Gadget* b = FindGadget(sp.SplitSecond);
    bool upright = (sp.Flags & GadgetVertical) != 0;
    int extent = upright ? sp.Width : sp.Height;
    // The clamped position is stored back, so a splitter that shrinks below its divider and then
    // grows again keeps the smaller position.
    sp.State = std::clamp(sp.State, 0, std::max(0, extent));
    int pos = sp.State;
    // Close to the far edge less than the bar's thickness is left, and the second pane's size
    // stops at 0 instead of going negative.
    int rest = std::max(0, extent - pos - SplitterBar);
    if (upright) {
        if (a)
            a->X = 0, a->Y = 0, a->Width = pos, a->Height = sp.Height;
        if (b)
            b->X = pos + SplitterBar, b->Y = 0, b->Width = rest, b->Height = sp.Height;
    } else {
        if (a)
            a->X = 0, a->Y = 0, a->Width = sp.Width, a->Height = pos;
        if (b)
            b->X = 0, b->Y = pos + SplitterBar, b->Width = sp.Width, b->Height = rest;
    }
    // A pane that is a splitter has just been given a new size, so its own panes must follow.
    if (a && a->Kind == GadgetKind::Splitter)
        LayoutSplitter(*a);
    if (b && b->Kind == GadgetKind::Splitter)
        LayoutSplitter(*b);
}

} // namespace headless

// Makes the record and returns its number, or -1 with nothing created when a check fails. All
// checks come before Create, so a refused call leaves the table and the window's counts untouched.
// Splitters are refused because they need two existing gadgets; CreateSplitterGadget makes those.
int CreateGadget(GadgetKind kind, int gadget, GadgetParent parent, int x, int y, int width,
                 int height, Text text, uint32_t flags) {
    State& s = S();
    Window* window = FindWindow(parent.Window);
    if (kind == GadgetKind::Splitter || !window)
        return -1;
    // Only containers and panels of the same window can be parents, and on a panel the page must
    // already exist, so pages are added before the gadgets that go on them.
    if (parent.Gadget >= 0) {
        Gadget* p = FindGadget(parent.Gadget);
        if (!p || p->Window != parent.Window ||
            (p->Kind != GadgetKind::Container && p->Kind != GadgetKind::Panel))
            return -1;
        if (p->Kind == GadgetKind::Panel &&
            (parent.Page < 0 || parent.Page >= int(p->Items.size())))
            return -1;
    }
    // With UiAny the table picks the number. The checks below then apply to it just as to a number
    // the caller chose.
    if (gadget == UiAny)
        gadget = s.Gadgets.FreeNumber(10000);
    if (gadget < 0 || s.Gadgets.Contains(gadget))
        return -1;
    Gadget& g = s.Gadgets.Create(gadget);
    ++window->GadgetCount;
    // These bounds only widen here, and FreeGadget does not narrow them again. Read them as outer
    // limits, not as numbers that are still in use.
    window->LowestGadget = std::min(window->LowestGadget, gadget);
    window->HighestGadget = std::max(window->HighestGadget, gadget);
    g.Kind = kind;
    g.Number = gadget;
    g.Window = parent.Window;
    g.ParentGadget = parent.Gadget;
    g.Page = parent.Gadget >= 0 ? parent.Page : 0;
    g.X = x;
    g.Y = y;
    g.Width = std::max(0, width);
    g.Height = std::max(0, height);
    g.Flags = flags;
    g.ReadOnly = (flags & GadgetReadOnly) != 0;
    g.WordWrap = (flags & GadgetWordWrap) != 0;
    // Only some kinds carry the extra record. The code below uses More untested for WebView,
    // CodeEditor, Canvas and ImageView, so HasMore must hold for these four.
    if (HasMore(kind))
        g.More = std::make_unique<GadgetMore>();
    // One number for window and parent gadget together. Without a parent gadget (-1) in window 2
    // it is 131072; on gadget 5 of that window it is 131078.
    int parentKey = parent.Window * 65536 + parent.Gadget + 1;
    // Option gadgets created one after another on the same parent share a group. A gadget of any
    // other kind in between, or another parent, makes the next option start a new group, so the
    // order of creation decides which options exclude each other.
    if (kind == GadgetKind::Option) {
        if (s.LastOptionParentKey != parentKey)
            ++s.NextOptionGroup;
        g.OptionGroup = s.NextOptionGroup;
        s.LastOptionParentKey = parentKey;
    } else
        s.LastOptionParentKey = -1;
    switch (kind) {
    case GadgetKind::Combo:
    case GadgetKind::ListIcon:
    case GadgetKind::ListView:
        // -1 means no item is chosen. The default for other kinds would name the first row of a
        // list that has no rows yet.
        g.State = -1;
        // For a ListIcon the text is the title of its first column, which takes the gadget's whole
        // width, or 100 when that is not positive.
        if (kind == GadgetKind::ListIcon)
            g.Columns.push_back(Column{std::move(text), width > 0 ? width : 100});
        else if (kind == GadgetKind::Combo)
            g.Caption = std::move(text);
        break;
    case GadgetKind::TextEditor:
        g.Lines = SplitLines(text);
        break;
    case GadgetKind::WebView:
        g.More->Html = std::move(text);
        break;
    case GadgetKind::CodeEditor:
        // The document must exist before the text goes in, as SciSetWholeText works on the
        // gadget's own document.
        g.More->Sci = NewSciDoc();
        if (!text.empty())
            SciSetWholeText(g, TextToUtf8(text));
        break;
    default:
        g.Caption = std::move(text);
        break;
    }
    return gadget;
}

// Joins two existing gadgets of the same window under a new splitter and takes over their places
// and sizes. Returns -1 when either is missing, both are the same, or CreateGadget refuses.
int CreateSplitterGadget(int gadget, GadgetParent parent, int x, int y, int width, int height,
                         int first, int second, uint32_t flags) {
    Gadget* a = FindGadget(first);
    Gadget* b = FindGadget(second);
    if (!a || !b || first == second || a->Window != parent.Window || b->Window != parent.Window)
        return -1;
    // Created as a container, then turned into the splitter, so the checks stay in one place.
    int n = CreateGadget(GadgetKind::Container, gadget, parent, x, y, width, height, {}, flags);
    if (n < 0)
        return -1;
    Gadget& sp = *FindGadget(n);
    sp.Kind = GadgetKind::Splitter;
    sp.SplitFirst = first;
    sp.SplitSecond = second;
    // The divider starts in the middle: 150 for a vertical splitter 300 wide.
    sp.State = ((flags & GadgetVertical) ? width : height) / 2;
    a->ParentGadget = n;
    a->Page = 0;
    b->ParentGadget = n;
    b->Page = 0;
    LayoutSplitter(sp);
    return n;
}

// Frees a gadget with all that stands on it, children first and so on down. A splitter takes its
// two panes along, since they became its children. An unknown number is ignored.
void FreeGadget(int gadget) {
    State& s = S();
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    FreeChildren(gadget);
    // The window's count is lowered before Erase, because g is not usable afterwards.
    if (Window* w = FindWindow(g->Window))
        --w->GadgetCount;
    s.Gadgets.Erase(gadget);
    // Focus and capture are dropped without a LostFocus event. Otherwise a later gadget that gets
    // the same number would seem to hold them already.
    if (s.ActiveGadget == gadget)
        s.ActiveGadget = -1;
    if (s.CaptureGadget == gadget)
        s.CaptureGadget = -1;
    // Events still queued for this number are taken out too, so none arrives for a gadget that no
    // longer exists or for a new one under the same number.
    UiQueueDropGadget(gadget);
}

bool GadgetExists(int gadget) { return FindGadget(gadget) != nullptr; }

// An unknown number also gives Label. GadgetExists tells the two cases apart.
GadgetKind GetGadgetKind(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Kind : GadgetKind::Label;
}

int GadgetWindow(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Window : -1;
}

void SetGadgetText(int gadget, const Text& text) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    switch (g->Kind) {
    case GadgetKind::TextEditor:
        g->Lines = SplitLines(text);
        // The new text may be shorter than the old selection reached.
        ClampSelection(*g);
        break;
    case GadgetKind::WebView:
        g->More->Html = text;
        break;
    case GadgetKind::CodeEditor:
        SciSetWholeText(*g, TextToUtf8(text));
        break;
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            g->Caption = text;
        else {
            // A plain combo shows one of its items: choosing by text.
            g->State = -1;
            for (size_t i = 0; i < g->Items.size(); ++i)
                if (g->Items[i].Columns[0] == text) {
                    g->State = int(i);
                    break;
                }
        }
        break;
    case GadgetKind::ListIcon:
    case GadgetKind::ListView:
    case GadgetKind::Panel:
        break; // their text is their items
    default:
        g->Caption = text;
        break;
    }
}

Text GetGadgetText(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return Text();
    switch (g->Kind) {
    case GadgetKind::TextEditor: return JoinLines(g->Lines);
    case GadgetKind::WebView: return g->More->Html;
    case GadgetKind::CodeEditor: return Utf8ToText(SciWholeText(*g));
    case GadgetKind::Combo:
        if (g->Flags & GadgetEditable)
            return g->Caption;
        // A plain combo is read like a list: the first cell of the chosen item, or empty text when
        // State is -1.
        [[fallthrough]];
    case GadgetKind::ListIcon:
    case GadgetKind::ListView:
    case GadgetKind::Panel:
        if (Item* it = FindItem(*g, g->State))
            return it->Columns[0];
        return Text();
    default: return g->Caption;
    }
}

// Sets the state as a program would, without posting an event; SimulateGadgetClick is the one that
// posts. What State means depends on the kind: on or off, a chosen row, a page, a divider position
// or a value in a range.
void SetGadgetState(int gadget, int state) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    switch (g->Kind) {
    case GadgetKind::CheckBox:
    case GadgetKind::Button:
        g->State = state ? 1 : 0;
        break;
    case GadgetKind::Option:
        g->State = state ? 1 : 0;
        // Switching an option on switches off the rest of its group. Switching one off touches no
        // other, so a group may end up with none on.
        if (state)
            S().Gadgets.ForEach([&](Gadget& other) {
                if (other.Number != gadget && other.Kind == GadgetKind::Option &&
                    other.OptionGroup == g->OptionGroup)
                    other.State = 0;
            });
        break;
    case GadgetKind::Combo:
    case GadgetKind::ListIcon:
    case GadgetKind::ListView:
        // An index out of range clears the choice here, whereas a panel below ignores it and keeps
        // the page it shows.
        g->State = (state >= 0 && state < int(g->Items.size())) ? state : -1;
        // Keeps the items' ItemSelected bits in step with State. The other bits of an item's state
        // stay as they were.
        for (size_t i = 0; i < g->Items.size(); ++i)
            g->Items[i].State = int(i) == g->State ? (g->Items[i].State | ItemSelected)
                                                   : (g->Items[i].State & ~ItemSelected);
        if (g->Kind == GadgetKind::Combo && (g->Flags & GadgetEditable) && g->State >= 0)
            g->Caption = g->Items[size_t(g->State)].Columns[0];
        break;
    case GadgetKind::Panel:
        if (state >= 0 && state < int(g->Items.size()))
            g->State = state;
        break;
    case GadgetKind::Splitter:
        g->State = state;
        LayoutSplitter(*g);
        break;
    default:
        if (HasRange(g->Kind)) {
            g->State = state;
            ClampState(*g);
        }
        break;
    }
}

int GetGadgetState(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return -1;
    // A button without GadgetToggle has no lasting state, so it reports 0 even if SetGadgetState
    // stored a 1.
    if (g->Kind == GadgetKind::Button && !(g->Flags & GadgetToggle))
        return 0;
    return g->State;
}

void SetGadgetRange(int gadget, int minimum, int maximum) {
    Gadget* g = FindGadget(gadget);
    if (!g || !HasRange(g->Kind))
        return;
    g->Min = minimum;
    // A maximum below the minimum is raised to it. A range of 10 to 5 becomes 10 to 10, and
    // ClampState then moves State to 10.
    g->Max = std::max(minimum, maximum);
    ClampState(*g);
}
int GetGadgetMinimum(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Min : 0;
}
int GetGadgetMaximum(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Max : 0;
}

// Inserts before the given position and returns the index used, or -1 for an unknown gadget or a
// kind without items. A negative or too large position appends.
int AddGadgetItem(int gadget, int position, Text text) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return -1;
    if (g->Kind == GadgetKind::TextEditor) {
        if (position < 0 || position > int(g->Lines.size()))
            position = int(g->Lines.size());
        // A line break in the text makes lines of their own, as in a real text box.
        if (text.find_first_of(u"\r\n") != Text::npos) {
            std::vector<Text> lines = SplitLines(text);
            g->Lines.insert(g->Lines.begin() + position, std::make_move_iterator(lines.begin()),
                            std::make_move_iterator(lines.end()));
        } else {
            g->Lines.insert(g->Lines.begin() + position, std::move(text));
        }
        return position;
    }
    if (!HasItems(g->Kind))
        return -1;
    if (position < 0 || position > int(g->Items.size()))
        position = int(g->Items.size());
    if (g->Items.empty())
        g->Items.reserve(8);
    Item& item = *g->Items.emplace(g->Items.begin() + position);
    if (g->Kind == GadgetKind::ListIcon)
        SplitColumns(text, item.Columns);
    else
        item.Columns.push_back(std::move(text));
    // The choice stays with its item: with row 2 chosen, a new row at 1 makes it row 3. A State of
    // -1 is below any position and so is not moved.
    if (g->State >= position && g->Kind != GadgetKind::Panel)
        ++g->State;
    // The first page added is shown at once.
    if (g->Kind == GadgetKind::Panel && g->Items.size() == 1)
        g->State = 0;
    return position;
}

// Removes a line, a row or a page. Removing a page frees the gadgets on it as well.
void RemoveGadgetItem(int gadget, int item) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->Kind == GadgetKind::TextEditor) {
        if (item >= 0 && item < int(g->Lines.size()))
            g->Lines.erase(g->Lines.begin() + item);
        ClampSelection(*g);
        return;
    }
    if (!FindItem(*g, item))
        return;
    if (g->Kind == GadgetKind::Panel) {
        // As in FreeChildren, the numbers are collected before anything is freed.
        std::vector<int> children;
        S().Gadgets.ForEach([&](const Gadget& c) {
            if (c.ParentGadget == gadget && c.Page == item)
                children.push_back(c.Number);
        });
        for (int c : children)
            FreeGadget(c);
        // Gadgets on later pages move down with their page: after page 1 goes, those of page 2
        // belong to page 1. This must follow the collecting above, or the next page's gadgets
        // would be taken for those of the removed one.
        S().Gadgets.ForEach([&](Gadget& c) {
            if (c.ParentGadget == gadget && c.Page > item)
                --c.Page;
        });
    }
    g->Items.erase(g->Items.begin() + item);
    // When the chosen entry goes, a list has nothing chosen, but a panel shows its first page as
    // long as it has one. When an earlier entry goes, State steps down: with 3 chosen, removing 1
    // leaves 2.
    if (g->State == item)
        g->State = g->Kind == GadgetKind::Panel && !g->Items.empty() ? 0 : -1;
    else if (g->State > item)
        --g->State;
}

void ClearGadgetItems(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->Kind == GadgetKind::TextEditor) {
        g->Lines.clear();
        g->SelStart = g->SelEnd = 0;
        return;
    }
    if (g->Kind == GadgetKind::Panel) {
        // Pages go one by one through RemoveGadgetItem so that their gadgets are freed too.
        // Starting from the last page, no later page needs renumbering.
        while (!g->Items.empty()) {
            RemoveGadgetItem(gadget, int(g->Items.size()) - 1);
            g = FindGadget(gadget);
        }
        return;
    }
    g->Items.clear();
    // For kinds without items State means something else, such as a tick or a range value, and
    // must survive.
    if (HasItems(g->Kind))
        g->State = -1;
}

int CountGadgetItems(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return 0;
    if (g->Kind == GadgetKind::TextEditor)
        return int(g->Lines.size());
    return int(g->Items.size());
}

// Column counts from 0 and is ignored for a text editor. A cell the row does not have reads as
// empty text, so short rows need no filling up.
Text GetGadgetItemText(int gadget, int item, int column) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return Text();
    if (g->Kind == GadgetKind::TextEditor)
        return item >= 0 && item < int(g->Lines.size()) ? g->Lines[size_t(item)] : Text();
    Item* it = FindItem(*g, item);
    if (!it || column < 0 || column >= int(it->Columns.size()))
        return Text();
    return it->Columns[size_t(column)];
}

// Only a ListIcon takes columns above 0, and 63 is the highest accepted. Text for a column past
// the row's last cell first adds the empty cells between: a row of one cell written at column 3
// grows to four.
void SetGadgetItemText(int gadget, int item, const Text& text, int column) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->Kind == GadgetKind::TextEditor) {
        if (item >= 0 && item < int(g->Lines.size()))
            g->Lines[size_t(item)] = text;
        ClampSelection(*g);
        return;
    }
    Item* it = FindItem(*g, item);
    if (!it || column < 0 || column > 63)
        return;
    if (g->Kind != GadgetKind::ListIcon && column > 0)
        return;
    if (column >= int(it->Columns.size()))
        it->Columns.resize(size_t(column) + 1);
    it->Columns[size_t(column)] = text;
    // An editable combo shows its Caption, so that has to follow when the chosen item's text
    // changes.
    if (g->Kind == GadgetKind::Combo && (g->Flags & GadgetEditable) && g->State == item)
        g->Caption = text;
}

// Replaces all state bits of the item, so bits to be kept must be passed in again. State follows
// the selection; with GadgetMultiSelect it holds the item selected last.
void SetGadgetItemState(int gadget, int item, int state) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    Item* it = FindItem(*g, item);
    if (!it)
        return;
    if ((state & ItemSelected) && !(g->Flags & GadgetMultiSelect)) {
        for (Item& other : g->Items)
            other.State &= ~ItemSelected;
    }
    it->State = state;
    if (state & ItemSelected)
        g->State = item;
    else if (g->State == item)
        g->State = -1;
}

int GetGadgetItemState(int gadget, int item) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return 0;
    Item* it = FindItem(*g, item);
    return it ? it->State : 0;
}

void SetGadgetItemData(int gadget, int item, int64_t data) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (Item* it = FindItem(*g, item))
        it->Data = data;
}

int64_t GetGadgetItemData(int gadget, int item) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return 0;
    Item* it = FindItem(*g, item);
    return it ? it->Data : 0;
}

// Any negative column is stored under key -1, the colour for the whole row.
void SetGadgetItemColor(int gadget, int item, ColorRole role, int rgb, int column) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    Item* it = FindItem(*g, item);
    if (!it)
        return;
    IntMap& map = role == ColorRole::Front ? it->Front : it->Back;
    map[column < 0 ? -1 : column] = rgb;
}

int GetGadgetItemColor(int gadget, int item, ColorRole role, int column) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return -1;
    Item* it = FindItem(*g, item);
    if (!it)
        return -1;
    const IntMap& map = role == ColorRole::Front ? it->Front : it->Back;
    const int* found = map.Find(column < 0 ? -1 : column);
    // A cell without a colour of its own falls back to the row's. With red under -1 and blue under
    // 2, column 2 is blue and column 1 is red. -1 comes back when neither is set.
    if (!found && column >= 0)
        found = map.Find(-1);
    return found ? *found : -1;
}

void AddGadgetColumn(int gadget, int position, const Text& title, int width) {
    Gadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::ListIcon)
        return;
    if (position < 0 || position > int(g->Columns.size()))
        position = int(g->Columns.size());
    g->Columns.insert(g->Columns.begin() + position, Column{title, width});
    // Cells from the new column on move right so each stays under its title. Rows too short to
    // reach the column need nothing, as missing cells read as empty.
    for (Item& it : g->Items)
        if (position < int(it.Columns.size()))
            it.Columns.insert(size_t(position), Text());
}

void RemoveGadgetColumn(int gadget, int column) {
    Gadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::ListIcon || column < 0 || column >= int(g->Columns.size()))
        return;
    g->Columns.erase(g->Columns.begin() + column);
    for (Item& it : g->Items)
        if (column < int(it.Columns.size()))
            it.Columns.erase(size_t(column));
}

int CountGadgetColumns(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g && g->Kind == GadgetKind::ListIcon ? int(g->Columns.size()) : 0;
}

// There is no test of the kind here: only ListIcon gadgets ever get entries in Columns, so the
// range check turns the others away.
Text GetGadgetColumnTitle(int gadget, int column) {
    Gadget* g = FindGadget(gadget);
    if (!g || column < 0 || column >= int(g->Columns.size()))
        return Text();
    return g->Columns[size_t(column)].Title;
}

void SetGadgetColumnWidth(int gadget, int column, int width) {
    Gadget* g = FindGadget(gadget);
    if (g && column >= 0 && column < int(g->Columns.size()))
        g->Columns[size_t(column)].Width = width;
}

int GetGadgetColumnWidth(int gadget, int column) {
    Gadget* g = FindGadget(gadget);
    if (!g || column < 0 || column >= int(g->Columns.size()))
        return 0;
    return g->Columns[size_t(column)].Width;
}

void DisableGadget(int gadget, bool disable) {
    if (Gadget* g = FindGadget(gadget))
        g->Disabled = disable;
}
bool IsGadgetDisabled(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g && g->Disabled;
}
void HideGadget(int gadget, bool hide) {
    if (Gadget* g = FindGadget(gadget))
        g->Hidden = hide;
}
bool IsGadgetHidden(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g && g->Hidden;
}

// UiKeep leaves a value as it is, and negative sizes become 0. A size given to a splitter's pane
// lasts only until the splitter is laid out again, as LayoutSplitter sets the pane's place and
// size anew.
void ResizeGadget(int gadget, int x, int y, int width, int height) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (x != UiKeep)
        g->X = x;
    if (y != UiKeep)
        g->Y = y;
    if (width != UiKeep)
        g->Width = std::max(0, width);
    if (height != UiKeep)
        g->Height = std::max(0, height);
    if (g->Kind == GadgetKind::Splitter)
        LayoutSplitter(*g);
}

// The place is relative to the parent, as stored. GadgetScreenRect gives the one on the screen.
int GadgetX(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->X : 0;
}
int GadgetY(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Y : 0;
}
int GadgetWidth(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Width : 0;
}
int GadgetHeight(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Height : 0;
}

// Adds up window, frame and parents. A gadget at (10, 5) straight in a window at (100, 100) starts
// at (114, 133).
UiRect GadgetScreenRect(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return UiRect{};
    int x = 0, y = 0;
    AbsolutePlace(*g, x, y);
    // The window's inner area starts inside its frame (see windows.cpp).
    return UiRect{WindowX(g->Window) + 4 + x, WindowY(g->Window) + 28 + y, g->Width, g->Height};
}

int GadgetNeededWidth(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return 0;
    // The text in the gadget's font, with the room the kind takes around it: a box or a
    // round button before the text, a button's edges, a combo box's arrow, a list's
    // margins. Gadget texts are in a proportional font, on average six sevenths of the
    // cell MeasureText counts.
    auto text = [g](const Text& t) { return MeasureText(g->Font, t).Width * 6 / 7; };
    auto widestItem = [g, &text] {
        // Starts from the caption, because an editable combo may show typed text wider than any of
        // its items.
        int widest = text(g->Caption);
        for (const Item& item : g->Items)
            if (item.Columns.size() > 0)
                widest = std::max(widest, text(item.Columns[0]));
        return widest;
    };
    switch (g->Kind) {
    case GadgetKind::Label: return text(g->Caption);
    case GadgetKind::Button: return text(g->Caption) + 12;
    case GadgetKind::CheckBox:
    case GadgetKind::Option: return text(g->Caption) + 22;
    case GadgetKind::Combo: return widestItem() + 30;
    case GadgetKind::ListView: return widestItem() + 20;
    default: return 0;
    }
}

// A number with no font behind it is stored as -1, so Font is not left pointing at a font unknown
// at the time of the call.
void SetGadgetFont(int gadget, int font) {
    if (Gadget* g = FindGadget(gadget))
        g->Font = FontExists(font) ? font : -1;
}
int GetGadgetFont(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Font : -1;
}

void SetGadgetColor(int gadget, ColorRole role, int rgb) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    (role == ColorRole::Front ? g->Front : g->Back) = rgb < 0 ? -1 : (rgb & 0xFFFFFF);
    if (g->Kind == GadgetKind::CodeEditor) {
        if (role == ColorRole::Front)
            SciStyleSetFore(gadget, SciStyleDefault, rgb);
        else
            SciStyleSetBack(gadget, SciStyleDefault, rgb);
    }
}
int GetGadgetColor(int gadget, ColorRole role) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return -1;
    return role == ColorRole::Front ? g->Front : g->Back;
}

void SetGadgetToolTip(int gadget, Text tip) {
    if (Gadget* g = FindGadget(gadget))
        g->Tip = std::move(tip);
}
Text GetGadgetToolTip(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Tip : Text();
}

void SetActiveGadget(int gadget) {
    State& s = S();
    Gadget* g = FindGadget(gadget);
    // Setting the focus where it already is posts nothing, so repeated calls do not pile up
    // events.
    if (!g || s.ActiveGadget == gadget)
        return;
    // The old gadget's LostFocus is queued ahead of the new one's Focus. FindGadget gives null
    // when no gadget had the focus, and then only Focus is posted.
    if (Gadget* old = FindGadget(s.ActiveGadget))
        Post(GadgetEvent(*old, EventType::LostFocus));
    s.ActiveGadget = gadget;
    if (S().ActiveWindow != g->Window)
        ActivateWindow(g->Window);
    Post(GadgetEvent(*g, EventType::Focus));
}

int GetActiveGadget() { return S().ActiveGadget; }

int GetListTopItem(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g || (g->Kind != GadgetKind::ListIcon && g->Kind != GadgetKind::ListView))
        return 0;
    // Clamped on reading, because items may have been removed since TopItem was set. An empty list
    // gives 0.
    return std::clamp(g->TopItem, 0, std::max(int(g->Items.size()) - 1, 0));
}

void EnsureListItemVisible(int gadget, int item) {
    Gadget* g = FindGadget(gadget);
    if (!g || (g->Kind != GadgetKind::ListIcon && g->Kind != GadgetKind::ListView) || item < 0 ||
        item >= int(g->Items.size()))
        return;
    // Rows of 20 pixels below a 24-pixel header (no header for a plain list).
    const int header = g->Kind == GadgetKind::ListIcon ? 24 : 0;
    // At least one row, so that a very low list can still bring an item into view.
    const int rows = std::max(1, (g->Height - header) / 20);
    // Scrolls no further than needed. A ListIcon 124 high shows (124 - 24) / 20 = 5 rows; from top
    // 0, item 7 moves the top to 7 - 5 + 1 = 3, making it the last visible row. An item already in
    // view changes nothing.
    if (item < g->TopItem)
        g->TopItem = item;
    else if (item >= g->TopItem + rows)
        g->TopItem = item - rows + 1;
}

void SetGadgetCursor(int gadget, GadgetCursor cursor) {
    if (Gadget* g = FindGadget(gadget))
        g->Cursor = cursor;
}
GadgetCursor GetGadgetCursor(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? g->Cursor : GadgetCursor::Default;
}

bool GadgetHasMouseCapture(int gadget) {
    return gadget >= 0 && S().CaptureGadget == gadget && FindGadget(gadget);
}

void SetGadgetMouseCapture(int gadget, bool capture) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (capture)
        S().CaptureGadget = gadget;
    else if (S().CaptureGadget == gadget)
        S().CaptureGadget = -1;
}

void SetGadgetImage(int gadget, const Image& image) {
    Gadget* g = FindGadget(gadget);
    if (g && (g->Kind == GadgetKind::Canvas || g->Kind == GadgetKind::ImageView)) {
        g->More->Picture = image;
        // Drops a maker still waiting, which would otherwise replace this picture at the next
        // read.
        g->More->PendingPicture = nullptr;
    }
}

// Stores the maker without running it. GadgetPicture calls it when the picture is first wanted, so
// one that is replaced before then is never made.
void SetGadgetImageLater(int gadget, ImageMaker make) {
    Gadget* g = FindGadget(gadget);
    if (g && (g->Kind == GadgetKind::Canvas || g->Kind == GadgetKind::ImageView)) {
        // The old picture goes at once, so it cannot be taken for the new one.
        g->More->Picture = Image();
        g->More->PendingPicture = std::move(make);
    }
}

namespace {
// The gadget's picture, made now when it was left for later (none for a gadget that
// cannot show one).
const Image& GadgetPicture(Gadget& g) {
    // Static because a reference to it is returned and must outlive the call.
    static const Image none;
    if (!g.More)
        return none;
    GadgetMore& more = *g.More;
    if (more.PendingPicture) {
        // The maker is taken out and cleared before it runs. It therefore runs once, and a maker
        // that asks for this gadget's picture gets the empty one instead of calling itself without
        // end.
        ImageMaker make = std::move(more.PendingPicture);
        more.PendingPicture = nullptr;
        more.Picture = make();
    }
    return more.Picture;
}
} // namespace

Image GetGadgetImage(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g ? GadgetPicture(*g) : Image();
}

// ---------------------------------------------------------------------------------------
// Text editor gadgets

void GetTextSelection(int gadget, int& start, int& end) {
    // Set first, so that an unknown gadget still gives a defined, empty selection.
    start = end = 0;
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->Kind == GadgetKind::TextEditor)
        ClampSelection(*g);
    // Callers get start <= end even when the selection was set backwards.
    start = std::min(g->SelStart, g->SelEnd);
    end = std::max(g->SelStart, g->SelEnd);
}

void SetTextSelection(int gadget, int start, int end) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    int len = g->Kind == GadgetKind::TextEditor ? TextLength(*g) : int(g->Caption.size());
    // A negative end means up to the end of the text: with 10 characters, (2, -1) selects 2 to 10.
    // A start out of range is pulled to the nearest end.
    if (end < 0)
        end = len;
    g->SelStart = std::clamp(start, 0, len);
    g->SelEnd = std::clamp(end, 0, len);
}

Text GetSelectedText(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return Text();
    int start = 0, end = 0;
    GetTextSelection(gadget, start, end);
    Text all = g->Kind == GadgetKind::TextEditor ? JoinLines(g->Lines) : g->Caption;
    // A caption may have become shorter since the selection was set. With end cut to its size, a
    // start beyond it fails the start < end test and substr is not called out of range.
    if (end > int(all.size()))
        end = int(all.size());
    return start < end ? all.substr(size_t(start), size_t(end - start)) : Text();
}

// There is no scroll position to move here; the end is marked by an empty selection after the last
// character.
void ScrollTextToEnd(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    int len = g->Kind == GadgetKind::TextEditor ? TextLength(*g) : int(g->Caption.size());
    g->SelStart = g->SelEnd = len;
}

void SetTextWordWrap(int gadget, bool wrap) {
    if (Gadget* g = FindGadget(gadget))
        g->WordWrap = wrap;
}
bool GetTextWordWrap(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g && g->WordWrap;
}

void SetTextReadOnly(int gadget, bool readOnly) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    // A code editor's flag is held with its document, so setting and reading both go there and not
    // to g->ReadOnly.
    if (g->Kind == GadgetKind::CodeEditor)
        SciSetReadOnly(gadget, readOnly);
    else
        g->ReadOnly = readOnly;
}
bool GetTextReadOnly(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return false;
    return g->Kind == GadgetKind::CodeEditor ? SciGetReadOnly(gadget) : g->ReadOnly;
}

void CopyTextSelection(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->Kind == GadgetKind::CodeEditor) {
        SciCopy(gadget);
        return;
    }
    Text selected = GetSelectedText(gadget);
    // With nothing selected the clipboard keeps what it has.
    if (!selected.empty())
        SetClipboardText(selected);
}

void SetWebViewHtml(int gadget, const Text& html) {
    Gadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::WebView)
        return;
    // Counted across all views, so no two pages loaded are given the same serial.
    static int serial = 0;
    g->More->Html = html;
    g->More->PageAddress = WebViewPageAddress(gadget, ++serial);
    g->More->PageDocument = WebViewDocument(html);
}
Text GetWebViewHtml(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g && g->Kind == GadgetKind::WebView ? g->More->Html : Text();
}

Text HeadlessWebViewAddress(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g && g->Kind == GadgetKind::WebView ? g->More->PageAddress : Text();
}

// Answers as the page loader would: finds the view whose current page has this address and returns
// its prepared document, or empty text when none has.
Text HeadlessWebViewRequest(const Text& address) {
    const Gadget* page = nullptr;
    S().Gadgets.ForEach([&](const Gadget& g) {
        // Views with no page loaded have an empty address and are skipped, so an empty request
        // matches none of them. The !page test keeps the first match.
        if (!page && g.Kind == GadgetKind::WebView && !g.More->PageAddress.empty() &&
            g.More->PageAddress == address)
            page = &g;
    });
    return page ? page->More->PageDocument : Text();
}

// Returns false only when the gadget is no web view. True covers both a navigation carried out in
// the view and one passed to the program as an event, so look at the queue to tell them apart.
bool SimulateWebNavigation(int gadget, const Text& url) {
    Gadget* g = FindGadget(gadget);
    if (!g || g->Kind != GadgetKind::WebView)
        return false;
    if (WebViewNavigationAllowed(url, g->More->PageAddress))
        return true; // carried out: nothing to report
    // GadgetEvent fills in where the event comes from; Kind and Data then turn it into a
    // navigation request with the address.
    WindowEvent e = GadgetEvent(*g, EventType::None);
    e.Kind = EventKind::WebNavigate;
    e.Data = url;
    Post(e);
    return true;
}

void EnableGadgetDrop(int gadget, bool enable) {
    if (Gadget* g = FindGadget(gadget))
        g->Drop = enable;
}

// ---------------------------------------------------------------------------------------
// Simulated user actions

void SimulateGadgetClick(int gadget) {
    Gadget* g = FindGadget(gadget);
    if (!g || g->Disabled)
        return;
    switch (g->Kind) {
    case GadgetKind::Button:
        if (g->Flags & GadgetToggle)
            g->State = g->State ? 0 : 1;
        Post(GadgetEvent(*g, EventType::LeftClick));
        break;
    case GadgetKind::CheckBox:
        g->State = g->State ? 0 : 1;
        Post(GadgetEvent(*g, EventType::LeftClick));
        break;
    case GadgetKind::Option:
        // Goes through SetGadgetState so the rest of the group is switched off too. A second click
        // leaves the option on, unlike a check box.
        SetGadgetState(gadget, 1);
        Post(GadgetEvent(*g, EventType::LeftClick));
        break;
    case GadgetKind::Combo:
    case GadgetKind::Panel:
    case GadgetKind::TrackBar:
    case GadgetKind::Spin:
        // Only the event is posted, as a click does not say what was chosen. Set the state with
        // SetGadgetState first.
        Post(GadgetEvent(*g, EventType::Change));
        break;
    default:
        Post(GadgetEvent(*g, EventType::LeftClick));
        break;
    }
}

void SimulateTyping(int gadget, const Text& text) {
    Gadget* g = FindGadget(gadget);
    if (!g || g->Disabled)
        return;
    // Comes before the ReadOnly test because a code editor does not keep its flag there.
    if (g->Kind == GadgetKind::CodeEditor) {
        SciTypeText(*g, text);
        return;
    }
    if (g->ReadOnly)
        return;
    if (g->Kind == GadgetKind::TextField ||
        (g->Kind == GadgetKind::Combo && (g->Flags & GadgetEditable))) {
        // Each accepted character posts its own Change, as key presses do. In a numeric field
        // "a1b2" adds "12" with two events, and the letters post none.
        for (char16_t c : text) {
            if ((g->Flags & GadgetNumeric) && (c < u'0' || c > u'9'))
                continue;
            g->Caption += c;
            Post(GadgetEvent(*g, EventType::Change));
        }
    } else if (g->Kind == GadgetKind::TextEditor) {
        // Typing goes to the end of the text, wherever the selection is. Joining and splitting
        // again lets typed breaks make new lines: "ab" plus "c\nd" becomes "abc" and "d", with the
        // caret at 5. The whole text posts a single Change.
        Text all = JoinLines(g->Lines) + text;
        g->Lines = SplitLines(all);
        g->SelStart = g->SelEnd = TextLength(*g);
        Post(GadgetEvent(*g, EventType::Change));
    }
}

// ---------------------------------------------------------------------------------------
// The picture of a window: its background, then the canvas and image gadgets' pictures.

Image CaptureWindowImage(int window) {
    Window* w = FindWindow(window);
    if (!w)
        return Image();
    Image out = MakeImage(w->Width, w->Height, uint32_t(w->Color < 0 ? 0xF0F0F0 : w->Color));
    S().Gadgets.ForEach([&](Gadget& g) {
        if (g.Window != window || !IsShown(g))
            return;
        int gx = 0, gy = 0;
        AbsolutePlace(g, gx, gy);
        if (g.Back >= 0)
            for (int y = 0; y < g.Height; ++y)
                for (int x = 0; x < g.Width; ++x)
                    SetImagePixel(out, gx + x, gy + y, uint32_t(g.Back));
        if (g.Kind != GadgetKind::Canvas && g.Kind != GadgetKind::ImageView)
            return;
        const Image& picture = GadgetPicture(g);
        bool alpha = ImageHasAlpha(picture);
        // A picture larger than its gadget is cut off at the right and bottom, and a smaller one
        // leaves the background visible. Nothing is scaled.
        int wv = std::min(g.Width, picture.Width), hv = std::min(g.Height, picture.Height);
        for (int y = 0; y < hv; ++y)
            for (int x = 0; x < wv; ++x) {
                uint32_t p = ImagePixel(picture, x, y);
                // Pixels with alpha 0 let the background through, and all others are drawn at full
                // strength without blending. The test is limited to images with alpha, since a
                // zero top byte in the others does not mean transparent.
                if (alpha && (p >> 24) == 0)
                    continue;
                SetImagePixel(out, gx + x, gy + y, p & 0xFFFFFF);
            }
    });
    return out;
}

} // namespace tav
