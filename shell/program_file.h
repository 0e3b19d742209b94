// The program file in the code editor: reading it in, saving it (with an optional backup
// copy), New, Open, Save, Save As, Close and Reload, the recent list, the main window's
// title, and the watch that notices when another program changes, moves or deletes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"

namespace tav {

inline Text CurrentProgramFile;  // full path; empty = untitled
inline int ProgramModified = 0;  // 1 when the editor text differs from LoadedProgramText
inline Text LoadedProgramText;   // the editor text as last loaded or saved (LF line ends)
inline Text LoadedFileStamp;     // the file's size and date when last loaded or saved

// LF line ends made CR LF, as the code editor holds them.
Text WithCrlf(const Text &lfText);

// Size "/" modification time (seconds and nanoseconds, so an edit within the same second
// is noticed); empty when the path is empty or the file does not exist.
Text FileStamp(const Text &path);

// With unsaved changes asks "Save changes to the program first?": 1 to go on (saved, or
// No), 0 to stop (Cancel, or the save failed).
int ConfirmSaveChanges();
// Reads a program file into the code editor; 0 (with a message) when it cannot be read,
// is over kMaxProgramFileBytes, or holds what the editor cannot take whole (a NUL byte):
// the editor then keeps its text, and the file is never saved shorter than it was.
// keepCommandHistory: the command box keeps its history (the opening at start-up, which
// would otherwise empty the history just read from the settings).
int ReadProgramIntoEditor(const Text &path, bool keepCommandHistory = false);
constexpr int64_t kMaxProgramFileBytes = 4 * 1024 * 1024;
void OpenProgramFile(const Text &path, bool keepCommandHistory = false);
int FileSave();
// Options > Save On Run before a run: a program with unsaved changes is saved (Save As
// when untitled); false when it was not saved.
bool SaveBeforeRunIfAsked();
// The code editor gets the keyboard focus, in the window that holds it.
void FocusCodeEditor();
int SaveProgramFile();
// Save As: the requester, ".bas" added to a name without an extension; 0 when cancelled or
// not written (the program then keeps its file, stamp and title).
int SaveProgramAs();
// Every save requester of Tavrino: the path chosen, "" when cancelled. A name without an
// extension gets extensions[the pattern chosen] (the last entry for the patterns after it;
// none when the list is empty, or the entry is ""). An existing file is chosen only after
// a Yes to "NAME already exists. Replace it?"; No opens the requester again.
Text ChooseFileToSave(const Text &title, const Text &start, const Text &pattern,
                      const std::vector<Text> &extensions);
void NewProgram();
void CloseProgramFile();
void ReloadProgramFile();
void CheckProgramFileOnDisk();
void ClearProgram();
int LoadProgramText(const Text &text, const Text &path);
// SAVE file$ of an untitled program: the program becomes that file, saved as text.
void AdoptProgramFile(const Text &path, const Text &text);
void AddRecentFile(const Text &path);
// A program file's backup copy: the same name with the extension made ".bak".
std::string BackupPathOf(const std::string &programPath);
// When the program has unsaved changes, its text goes to a new file, so an end that
// cannot ask (the system shutting down) loses nothing and overwrites nothing: NAME.bas
// keeps it in NAME.unsaved.bas beside it (NAME.unsaved-2.bas and on when that name is
// taken); an untitled program, or one whose folder cannot be written, in the drive A:
// folder (untitled.unsaved.bas, NAME.unsaved.bas). Returns the path written, empty when
// there was nothing to keep or it could not be written.
constexpr int kMaxKeptProgramNumber = 999;
Text KeepUnsavedProgram();
// At start: where the last system end kept the unsaved program (status bar and Activity
// log), said once.
void ReportKeptUnsavedProgram();
void OpenRecentFile(int index);
void OpenProgramCommand(); // File > Open...
void UpdateMainTitle();
// The console emptied for another program: its lines, the pending partial line and the
// line PRINT @ writes over.
void ClearConsoleForNewProgram();
// The current program's file name when it lies inside the drive A: folder, else "".
Text ProgramNameInDriveA(const Text &driveAFolder);
// The same for the drive A: folder in use, made valid first.
Text ProgramNameInDriveA();

} // namespace tav
