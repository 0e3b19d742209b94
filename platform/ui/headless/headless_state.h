// The in-memory records of the headless toolkit back end (private to platform/ui/headless).
#pragma once
#include "platform/ui/ui.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tav::headless {

struct Item {
    std::vector<Text> Columns;
    int State = 0;
    int64_t Data = 0;
    std::map<int, int> Front; // column (-1 whole row) -> colour
    std::map<int, int> Back;
};

struct Column {
    Text Title;
    int Width = 0;
};

struct SciDoc; // code_editor.cpp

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
    Image Picture;
    ImageMaker PendingPicture; // made into Picture when first read
    bool Drop = false;
    int SplitFirst = -1, SplitSecond = -1;
    Text Html;
    Text PageAddress;  // web view: where its page is served
    Text PageDocument; // web view: the document served there
    std::shared_ptr<SciDoc> Sci;
    EditorCallback Callback;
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

struct Menu {
    bool Popup = false;
    int Window = -1;
    MenuNode Root;
    std::vector<std::vector<size_t>> OpenPath; // the title / sub-menu items go into
    std::vector<size_t> Current;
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
    std::map<int, int> Shortcuts;
    std::map<int, Timer> Timers;
    bool Drop = false;
    int MenuBar = -1;
    std::vector<int> ToolBars;
    std::vector<int> StatusBars;
};

struct FontRecord {
    Text Name;
    int Size = 10;
    int Style = 0;
};

struct State {
    std::map<int, Window> Windows;
    std::map<int, Gadget> Gadgets;
    std::map<int, Menu> Menus;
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

State& S();
Window* FindWindow(int window);
Gadget* FindGadget(int gadget);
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
