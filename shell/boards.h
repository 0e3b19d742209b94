// The simulated boards: the board list read from the commands folder beside the program,
// and the command set of the selected board (the statements and functions its firmware
// accepts, with flags derived from its name).
#pragma once
#include <string>
#include <vector>

#include "core/name_map.h"
#include "core/text.h"

namespace tav {

constexpr int BoardListMax = 64;

// BoardList: built once per run.
extern std::vector<Text> BoardNames;    // in the order added
extern std::vector<int> BoardHasFiles;  // 1 = has command files and can be selected
extern int BoardCount;
extern NameMap<Text> BoardFilesMap;     // upper-case name -> "a.txt,b.txt"
extern int SelectedBoard;
extern std::string CommandsFolder;      // with a trailing "/", or "" when there is none
extern Text BoardListNotice;

// BoardCommandSet: rebuilt on every selection.
extern Text BoardName;
extern NameMap<Text> BoardCommands;  // upper-case statement -> syntax
extern NameMap<Text> BoardFunctions; // upper-case function -> syntax
extern int IsWebMiteBoard;
extern int IsRp2350Board;
extern int IsVideoBoard;
extern int BoardRestriction;

std::string FindCommandsFolder();
// The folder of Tavrino's executable, ending in "/".
std::string ProgramFolder();
void LoadBoardList();
int ReadBoardCommandFile(const std::string &fileName);
void LoadBoardCommandSet(const Text &boardName);
int SelectBoardByIndex(int index);
Text DeviceNameForBoard();
// The index of the board with that name (case ignored), or -1.
int FindBoardByName(std::u16string_view name);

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

// Tests point the program folder elsewhere ("" restores the executable's folder).
void SetProgramFolderForTests(const std::string &folder);

} // namespace tav
