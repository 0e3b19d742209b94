// The selected board as the engine sees it: its name, the statements and functions its
// firmware accepts, and the flags derived from its name. The shell reads the board list
// and fills this record on every selection (LoadBoardCommandSet).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/name_map.h"
#include "core/text.h"

namespace tav {

// Words waiting to be put into the tables below (set by the board loader, see
// BoardWordTable); FillBoardWords runs it once.
inline void (*PendingBoardWords)() = nullptr;
inline void FillBoardWords() {
    if (PendingBoardWords) {
        void (*fill)() = PendingBoardWords;
        PendingBoardWords = nullptr;
        fill();
    }
}

// A table of the board's words. A board choice reads its command files at once (and
// reports a missing one then) but puts their words into the tables when something first
// looks at them: a run that never does, such as an empty program's, builds none. Every
// use goes through these calls, so whoever looks sees the whole set.
class BoardWordTable {
public:
    NameMap<Text> &Map() {
        FillBoardWords();
        return Words;
    }
    Text *Find(std::u16string_view key) { return Map().Find(key); }
    Text *Find(std::u16string_view key, uint64_t hash) { return Map().Find(key, hash); }
    bool Contains(std::u16string_view key) { return Map().Contains(key); }
    bool Empty() { return Map().Empty(); }
    size_t Size() { return Map().Size(); }
    Text &Insert(std::u16string_view key, bool *inserted = nullptr) {
        return Map().Insert(key, inserted);
    }
    void Clear() { Map().Clear(); }
    // The table as it stands, words still waiting or not: for the loader only.
    NameMap<Text> &Stored() { return Words; }

private:
    NameMap<Text> Words;
};

// BoardCommandSet: rebuilt on every selection.
extern Text BoardName;
extern BoardWordTable BoardCommands;  // upper-case statement -> syntax
extern BoardWordTable BoardFunctions; // upper-case function -> syntax
extern int IsWebMiteBoard;
extern int IsRp2350Board;
extern int IsVideoBoard;
extern int BoardRestriction;

// What a selection changes elsewhere; each owner fills its own entry.
struct BoardSelectionHooks {
    void (*SetEditorKeywords)() = nullptr;          // the editor's colouring of board words
    void (*SwitchDisplayToVga)() = nullptr;         // a video board and a non-VGA panel
    void (*UpdateMainTitle)() = nullptr;
    void (*RedrawBoardPicture)() = nullptr;
    void (*BuildMainMenu)() = nullptr;
    void (*DetectAndOpenUsedModules)() = nullptr;
};
extern BoardSelectionHooks BoardHooks;

// The board's name with "RP2040" taken out (MM.DEVICE$).
Text DeviceNameForBoard();

// The folder of Tavrino's executable, ending in "/".
std::string ProgramFolder();
// Tests point the program folder elsewhere ("" restores the executable's folder).
void SetProgramFolderForTests(const std::string &folder);

} // namespace tav
