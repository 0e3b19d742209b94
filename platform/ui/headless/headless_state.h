// The in-memory records of the headless toolkit back end (private to platform/ui/headless).
#pragma once
#include "platform/ui/ui.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace tav::headless {

// A small map of int to int kept as a sorted vector (shortcuts, item colours): no node
// to allocate per entry.
class IntMap {
public:
    int& operator[](int key) {
        auto it = Place(key);
        if (it == Entries.end() || it->first != key)
            it = Entries.insert(it, {key, 0});
        return it->second;
    }
    const int* Find(int key) const {
        auto it = std::lower_bound(Entries.begin(), Entries.end(), key, Less);
        return it != Entries.end() && it->first == key ? &it->second : nullptr;
    }
    void Erase(int key) {
        auto it = Place(key);
        if (it != Entries.end() && it->first == key)
            Entries.erase(it);
    }
    void Clear() { Entries.clear(); }
    void Reserve(size_t count) { Entries.reserve(count); }

private:
    static bool Less(const std::pair<int, int>& entry, int key) { return entry.first < key; }
    std::vector<std::pair<int, int>>::iterator Place(int key) {
        return std::lower_bound(Entries.begin(), Entries.end(), key, Less);
    }
    std::vector<std::pair<int, int>> Entries; // by key
};

// An item's column texts, the first kept in place: most items (combo and list view rows)
// have that one only, and need no allocation for the list.
class ItemColumns {
public:
    size_t size() const { return Count; }
    Text& operator[](size_t i) { return i == 0 ? First : Rest[i - 1]; }
    const Text& operator[](size_t i) const { return i == 0 ? First : Rest[i - 1]; }
    void push_back(Text text) {
        if (Count == 0)
            First = std::move(text);
        else
            Rest.push_back(std::move(text));
        ++Count;
    }
    void resize(size_t n) {
        if (n == 0)
            First.clear();
        Rest.resize(n > 0 ? n - 1 : 0);
        Count = n;
    }
    void insert(size_t at, Text text) { // at <= size()
        if (at == Count) {
            push_back(std::move(text));
            return;
        }
        if (at == 0) {
            Rest.insert(Rest.begin(), std::move(First));
            First = std::move(text);
        } else
            Rest.insert(Rest.begin() + std::ptrdiff_t(at - 1), std::move(text));
        ++Count;
    }
    void erase(size_t at) { // at < size()
        if (at == 0) {
            First = Rest.empty() ? Text() : std::move(Rest.front());
            if (!Rest.empty())
                Rest.erase(Rest.begin());
        } else
            Rest.erase(Rest.begin() + std::ptrdiff_t(at - 1));
        --Count;
    }

private:
    size_t Count = 0;
    Text First;
    std::vector<Text> Rest; // columns 1 on
};

struct Item {
    ItemColumns Columns;
    int State = 0;
    int64_t Data = 0;
    IntMap Front; // column (-1 whole row) -> colour
    IntMap Back;
};

struct Column {
    Text Title;
    int Width = 0;
};

struct SciDoc; // code_editor.cpp

// What only pictures (canvas, image view), web views and code editors hold: made with
// such a gadget, absent from the others (a smaller record for the many labels and
// buttons).
struct GadgetMore {
    Image Picture;
    ImageMaker PendingPicture; // made into Picture when first read
    Text Html;
    Text PageAddress;  // web view: where its page is served
    Text PageDocument; // web view: the document served there
    std::shared_ptr<SciDoc> Sci;
    EditorCallback Callback;
};

// True for the kinds whose records hold a GadgetMore.
inline bool HasMore(GadgetKind kind) {
    return kind == GadgetKind::Canvas || kind == GadgetKind::ImageView ||
           kind == GadgetKind::WebView || kind == GadgetKind::CodeEditor;
}

struct Gadget {
    GadgetKind Kind = GadgetKind::Label;
    int Number = -1;
    int Window = -1;
    int ParentGadget = -1; // container, panel or splitter holding it
    int Page = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    Text Caption; // label, button, field, frame, combo edit text
    uint32_t Flags = 0;
    int State = 0;
    int Min = 0, Max = 100;
    int OptionGroup = 0;
    std::vector<Item> Items;
    std::vector<Column> Columns;
    std::vector<Text> Lines; // text editor
    int SelStart = 0, SelEnd = 0;
    int TopItem = 0;          // lists: the row shown at the top
    GadgetCursor Cursor = GadgetCursor::Default;
    bool WordWrap = false;
    bool ReadOnly = false;
    bool Disabled = false;
    bool Hidden = false;
    int Font = -1;
    int Front = -1, Back = -1;
    Text Tip;
    bool Drop = false;
    int SplitFirst = -1, SplitSecond = -1;
    std::unique_ptr<GadgetMore> More; // for the kinds of HasMore, else none
};

// Records (gadgets, windows) by number. The numbers the program's own windows use (below
// kDirectNumbers) are found by index, any other through a map; either way the records
// come in number order. A record stays where it is until it is erased, and the records
// live in blocks whose free slots are reused, so a record costs no allocation of its own.
template <class Record> class NumberedStore {
public:
    NumberedStore() = default;
    NumberedStore(const NumberedStore&) = delete;
    NumberedStore& operator=(const NumberedStore&) = delete;
    NumberedStore(NumberedStore&& other) noexcept { Swap(other); }
    NumberedStore& operator=(NumberedStore&& other) noexcept {
        if (this != &other) {
            Clear();
            Swap(other);
        }
        return *this;
    }
    ~NumberedStore() { Clear(); }

    Record* Find(int number) const {
        if (number >= 0 && number < int(Direct.size()))
            return Direct[size_t(number)];
        if (number < kDirectNumbers)
            return nullptr;
        auto it = Far.find(number);
        return it == Far.end() ? nullptr : it->second;
    }
    bool Contains(int number) const { return Find(number) != nullptr; }

    // A new default record for a number that is free and not negative.
    Record& Create(int number) {
        if (Spare.empty()) {
            // Left uninitialised: each record is built in its slot when used.
            Blocks.emplace_back(new Slot[kBlockRecords]);
            Slot* block = Blocks.back().get();
            Spare.reserve(Blocks.size() * kBlockRecords);
            for (size_t i = kBlockRecords; i-- > 0;) // the block's first slot is used first
                Spare.push_back(reinterpret_cast<Record*>(&block[i]));
        }
        Record* record = new (Spare.back()) Record();
        Spare.pop_back();
        if (number < kDirectNumbers) {
            if (size_t(number) >= Direct.size())
                Direct.resize(std::max(size_t(number) + 1,
                                       std::min<size_t>(Direct.size() * 2, kDirectNumbers)));
            Direct[size_t(number)] = record;
        } else
            Far[number] = record;
        return *record;
    }

    void Erase(int number) {
        Record* record = Find(number);
        if (!record)
            return;
        if (number < kDirectNumbers)
            Direct[size_t(number)] = nullptr;
        else
            Far.erase(number);
        record->~Record();
        Spare.push_back(record);
    }

    void Clear() {
        ForEach([](Record& r) { r.~Record(); });
        Direct.clear();
        Far.clear();
        Spare.clear();
        Blocks.clear();
    }

    // The first free number at or above first.
    int FreeNumber(int first) const {
        int n = first;
        while (Contains(n))
            ++n;
        return n;
    }

    // Calls visit(record) for every record in number order; visit must not create or
    // erase records (gather the numbers first for that). A visit that returns bool stops
    // the walk by returning false.
    template <class Visit> void ForEach(Visit&& visit) const {
        for (Record* r : Direct)
            if (r && !Visited(visit, *r))
                return;
        for (const auto& entry : Far)
            if (!Visited(visit, *entry.second))
                return;
    }

    // The same for the records numbered first to last.
    template <class Visit> void ForEachBetween(int first, int last, Visit&& visit) const {
        first = std::max(first, 0);
        for (int n = first; n <= last && n < int(Direct.size()); ++n)
            if (Record* r = Direct[size_t(n)]; r && !Visited(visit, *r))
                return;
        if (last < kDirectNumbers)
            return;
        for (auto it = Far.lower_bound(first); it != Far.end() && it->first <= last; ++it)
            if (!Visited(visit, *it->second))
                return;
    }

private:
    static constexpr int kDirectNumbers = 4096;
    static constexpr size_t kBlockRecords = 32;
    struct alignas(Record) Slot {
        unsigned char Bytes[sizeof(Record)];
    };
    template <class Visit> static bool Visited(Visit& visit, Record& r) {
        if constexpr (std::is_same_v<decltype(visit(r)), bool>)
            return visit(r);
        else {
            visit(r);
            return true;
        }
    }
    void Swap(NumberedStore& other) noexcept {
        Direct.swap(other.Direct);
        Far.swap(other.Far);
        Blocks.swap(other.Blocks);
        Spare.swap(other.Spare);
    }

    std::vector<Record*> Direct; // by number, nullptr where none
    std::map<int, Record*> Far;  // numbers from kDirectNumbers up
    std::vector<std::unique_ptr<Slot[]>> Blocks;
    std::vector<Record*> Spare; // free slots (no record in them)
};

struct MenuNode {
    int Id = -1;
    Text Label;
    bool Separator = false;
    bool Checked = false;
    bool Disabled = false;
    std::vector<MenuNode> Children; // titles and sub-menus
    bool IsContainer = false;
};

// The items of a menu by id (the first in menu order for each id, ids 0 to kIds - 1),
// made when an item is first looked up after the menu changed shape. A copy starts
// empty: its pointers would lead into the other menu.
struct MenuIndex {
    static constexpr int kIds = 4096;
    std::vector<MenuNode*> ById;
    bool Valid = false;
    MenuIndex() = default;
    MenuIndex(const MenuIndex&) {}
    MenuIndex& operator=(const MenuIndex&) {
        ById.clear();
        Valid = false;
        return *this;
    }
};

struct Menu {
    int Number = -1;
    bool Popup = false;
    int Window = -1;
    MenuNode Root;
    std::vector<std::vector<size_t>> OpenPath; // the title / sub-menu items go into
    std::vector<size_t> Current;
    MenuIndex Index; // dropped whenever an item, title or sub-menu is added
    // A menu bar made with CreateMenuLater: what puts its items in, not yet run, and the
    // last state change of each kind made to each item meanwhile (run after it).
    std::function<void()> PendingFill;
    struct Change {
        enum Kind { Check, Disable, Label } What = Check;
        int Id = -1;
        bool Flag = false;
        Text LabelText;
    };
    std::vector<Change> PendingChanges;
};

struct ToolButton {
    int Id = -1;
    bool Separator = false;
    Image Icon;
    ImageMaker PendingIcon; // nothing shows a headless toolbar: never made
    Text Label;
    Text Tip;
    int Mode = 0;
    bool Pressed = false;
    bool Disabled = false;
    int FixedWidth = 0;
};

struct ToolBar {
    int Window = -1;
    int IconSize = 24;
    std::vector<ToolButton> Buttons;
};

struct StatusBar {
    int Window = -1;
    std::vector<int> Widths;
    std::vector<Text> Texts;
    std::vector<TextMaker> Makers; // per field: its text still to be made, or empty
};

struct Timer {
    int Ms = 0;
    int64_t Due = 0;
};

struct Window {
    int Number = -1;
    int X = 0, Y = 0, Width = 0, Height = 0;
    Text Title;
    uint32_t Flags = 0;
    int Parent = -1;
    bool Visible = false;
    bool Disabled = false;
    WindowState State = WindowState::Normal;
    bool OnTop = false;
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    int Color = -1;
    IntMap Shortcuts; // key -> menu id
    IntMap ShortcutTextGadgets; // key -> the gadget whose text the key takes
    std::map<int, Timer> Timers;
    bool Drop = false;
    int MenuBar = -1;
    std::vector<int> ToolBars;
    std::vector<int> StatusBars;
    // How many gadgets this window holds, and the lowest and highest number any had.
    int GadgetCount = 0;
    int LowestGadget = INT_MAX, HighestGadget = -1;
};

struct FontRecord {
    Text Name;
    int Size = 10;
    int Style = 0;
};

struct State {
    NumberedStore<Window> Windows;
    NumberedStore<Gadget> Gadgets;
    NumberedStore<Menu> Menus;
    std::map<int, ToolBar> ToolBars;
    std::map<int, StatusBar> StatusBars;
    std::map<int, FontRecord> Fonts;
    int ActiveWindow = -1;
    int ActiveGadget = -1;
    int CaptureGadget = -1;
    Text Clipboard;
    Text LastFolderShown;
    int MouseX = 0, MouseY = 0;
    bool LeftDown = false;
    bool RightDown = false;
    bool MiddleDown = false;
    std::vector<UiRect> Monitors{UiRect{0, 0, 1920, 1080}};
    int NextOptionGroup = 1;
    int LastOptionParentKey = -1; // parent of the last option created, -1 after another gadget
    int LastPopupMenu = -1;
    int LastPopupWindow = -1;
    std::vector<Text> RequesterLog;
};

// The one set of records, made at the first call. Every call of the back end goes through
// S(): after the first it is a load and a test.
State& MakeState();
inline State* TheState = nullptr;
inline State& S() {
    if (!TheState) [[unlikely]]
        TheState = &MakeState();
    return *TheState;
}
inline Window* FindWindow(int window) { return S().Windows.Find(window); }
inline Gadget* FindGadget(int gadget) { return S().Gadgets.Find(gadget); }
// A free number at or above first in a map's key space.
template <class Map> int FreeNumber(const Map& map, int first) {
    int n = first;
    while (map.count(n))
        ++n;
    return n;
}

// Code editor records (code_editor.cpp)
std::shared_ptr<SciDoc> NewSciDoc();
void SciSetWholeText(Gadget& g, const std::string& utf8); // the SetGadgetText path
std::string SciWholeText(const Gadget& g);
void SciTypeText(Gadget& g, const Text& text);
// Asks code editors on visible windows to style what a paint would show (StyleNeeded).
void HeadlessPaintEditors();
// Gadget sizes are laid out again when a splitter changes (gadgets.cpp)
void LayoutSplitter(Gadget& splitter);
// Posts an event unless the window is gone (windows.cpp)
void Post(const WindowEvent& event);
WindowEvent GadgetEvent(const Gadget& g, EventType type);
void LogRequester(const Text& line);

} // namespace tav::headless
