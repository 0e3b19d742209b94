// The simulated boards: the board list read from the commands folder beside the program,
// and the command set of the selected board (the statements and functions its firmware
// accepts, with flags derived from its name).
#pragma once
#include <string>
#include <vector>

#include "core/board_commands.h"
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

std::string FindCommandsFolder();
void LoadBoardList();
int ReadBoardCommandFile(const std::string &fileName);
void LoadBoardCommandSet(const Text &boardName);
int SelectBoardByIndex(int index);
// The index of the board with that name (case ignored), or -1.
int FindBoardByName(std::u16string_view name);



} // namespace tav
