/*
 * Defines the selected board's shared record, empty and with its flags at 0 until a selection
 * fills it, and finds the program folder, where a test's override goes before the executable's own
 * folder.
 */
#include "core/board_commands.h"

#include "core/app_paths.h"

namespace tav {

Text BoardName;
BoardWordTable BoardCommands;
BoardWordTable BoardFunctions;
int IsWebMiteBoard = 0;
int IsRp2350Board = 0;
int IsVideoBoard = 0;
int BoardRestriction = 0;

BoardSelectionHooks BoardHooks;

namespace {
std::string ProgramFolderOverride;
} // namespace

void SetProgramFolderForTests(const std::string &folder) { ProgramFolderOverride = folder; }

std::string ProgramFolder() {
    if (!ProgramFolderOverride.empty())
        return ProgramFolderOverride.back() == '/' ? ProgramFolderOverride : ProgramFolderOverride + "/";
    return ExecutableFolder();
}

Text DeviceNameForBoard() {
    Text name = BoardName;
    // Searches afresh after each erase until none is left: "WebMiteRP2040" gives "WebMite".
    for (size_t at; (at = name.find(u"RP2040")) != Text::npos;)
        name.erase(at, 6);
    return name;
}

} // namespace tav
