// The selected board as the engine sees it: its name, the statements and functions its
// firmware accepts, and the flags derived from its name. The shell reads the board list
// and fills this record on every selection (LoadBoardCommandSet).
#pragma once
#include <string>

#include "core/name_map.h"
#include "core/text.h"

namespace tav {

// BoardCommandSet: rebuilt on every selection.
extern Text BoardName;
extern NameMap<Text> BoardCommands;  // upper-case statement -> syntax
extern NameMap<Text> BoardFunctions; // upper-case function -> syntax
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
