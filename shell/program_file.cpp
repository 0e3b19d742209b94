#include "shell/program_file.h"

#include <algorithm>
#include <sys/stat.h>

#include "core/ids.h"
#include "core/run_state.h"
#include "core/text_file.h"
#include "editor/break_on.h"
#include "editor/breakpoints.h"
#include "editor/checker.h"
#include "editor/code_editor.h"
#include "interpreter/command_box.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"
#include "language/var_save.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/menus.h"
#include "shell/message_dialog.h"
#include "shell/module_detect.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/tool_windows.h"

namespace tav {

namespace {

const char16_t *const ProgramPatterns = u"MMBasic programs (*.bas)|*.bas|All files (*.*)|*.*";
bool DiskCheckBusy = false;

std::string U(const Text &t) { return TextToUtf8(t); }

Text FileNameOf(const Text &path) {
    size_t slash = path.find_last_of(u"/\\");
    return slash == Text::npos ? path : path.substr(slash + 1);
}

bool FileExists(const Text &path) {
    struct stat st {};
    return !path.empty() && ::stat(U(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ProgramStopped() { return RunState == kStopped; }

void EmptyCommandBox() { ClearCommandHistory(); }

int CaretLine() {
    if (!GadgetExists(GadgetCodeEditor))
        return 0;
    return SciLineFromPosition(GadgetCodeEditor, SciGetCurrentPos(GadgetCodeEditor));
}

void PutCaretOnLine(int line) {
    if (!GadgetExists(GadgetCodeEditor))
        return;
    int last = SciGetLineCount(GadgetCodeEditor) - 1;
    SciGotoLine(GadgetCodeEditor, std::min(line, std::max(last, 0)));
}

void EmptyEditor() {
    ClearAllBreakpoints();
    SetEditorText(Text());
    LoadedProgramText.clear();
}

} // namespace

void ClearConsoleForNewProgram() {
    ClearConsole();
    ConsoleCursorLine = -1;
    ConsoleCursorLineText.clear();
}

Text WithCrlf(const Text &lfText) {
    Text out;
    out.reserve(lfText.size() + lfText.size() / 16);
    for (char16_t c : lfText) {
        if (c == u'\n')
            out += u"\r\n";
        else
            out.push_back(c);
    }
    return out;
}

Text FileStamp(const Text &path) {
    if (path.empty())
        return Text();
    struct stat st {};
    if (::stat(U(path).c_str(), &st) != 0)
        return Text();
    return Utf8ToText(std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec));
}

int ConfirmSaveChanges() {
    if (!ProgramModified)
        return 1;
    int answer = MessageDialog(u"Tavrino", u"Save changes to the program first?", MessageYesNoCancel);
    if (answer == AnswerYes)
        return FileSave();
    return answer == AnswerNo ? 1 : 0;
}

int ReadProgramIntoEditor(const Text &path, bool keepCommandHistory) {
    // The boards hold far less; a bigger file is no program of theirs, and reading it
    // would hold Tavrino up for a long time and much memory.
    struct stat st {};
    if (::stat(U(path).c_str(), &st) == 0 && st.st_size > kMaxProgramFileBytes) {
        MessageDialog(u"Tavrino", u"Program too large (over 4 MB) for the board's flash", 0);
        return 0;
    }
    Text text;
    if (!ReadTextFile(U(path), text, kMaxProgramFileBytes)) {
        MessageDialog(u"Tavrino", u"Cannot open " + path, 0);
        return 0;
    }
    // The editor cannot hold a NUL: it would show (and later save) only the text before
    // it. The file is refused whole rather than cut.
    const size_t nul = text.find(u'\0');
    if (nul != Text::npos) {
        const Text lf = LineEndsToLf(text.substr(0, nul));
        const long line = 1 + long(std::count(lf.begin(), lf.end(), u'\n'));
        MessageDialog(u"Tavrino",
                      u"Cannot open " + path + u"\nLine " + Utf8ToText(std::to_string(line)) +
                          u" holds a NUL byte (character 0), which the code editor cannot "
                          u"show.\nThe file is left as it is; remove the byte with another "
                          u"editor to open it here.",
                      48);
        return 0;
    }
    const Text before = EditorGetAllText();
    const Text wanted = LineEndsToLf(text);
    ClearAllBreakpoints();
    SetEditorText(WithCrlf(wanted));
    if (LineEndsToLf(EditorGetAllText()) != wanted) {
        // Whatever the editor did not take whole, it would lose at the next save: the
        // text it had stays instead.
        SetEditorText(WithCrlf(LineEndsToLf(before)));
        MessageDialog(u"Tavrino",
                      u"Cannot open " + path +
                          u"\nThe code editor cannot hold all of its text. The file is left "
                          u"as it is.",
                      48);
        return 0;
    }
    DeleteSavedVariables();
    if (!keepCommandHistory)
        EmptyCommandBox();
    LoadedProgramText = EditorGetAllText();
    LoadedFileStamp = FileStamp(path);
    return 1;
}

void UpdateMainTitle() {
    Text name = CurrentProgramFile.empty() ? Text(u"untitled") : FileNameOf(CurrentProgramFile);
    SetWindowTitle(WindowMain, u"Tavrino (Ver 1.2a) - " + name + (ProgramModified ? u" *" : u"") +
                                   u"  [" + BoardName + u"]");
}

void AddRecentFile(const Text &path) {
    if (path.empty())
        return;
    auto &list = Settings.Program.RecentFileList;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Text &p) { return EqualsNoCase(p, path); }),
               list.end());
    list.insert(list.begin(), path);
    if (list.size() > 10)
        list.resize(10);
    if (MenuExists(MenuBarMain))
        BuildMainMenu();
}

void OpenProgramFile(const Text &path, bool keepCommandHistory) {
    if (!ProgramStopped())
        return;
    if (!ConfirmSaveChanges())
        return;
    if (!ReadProgramIntoEditor(path, keepCommandHistory))
        return;
    CurrentProgramFile = path;
    ProgramModified = 0;
    UpdateMainTitle();
    ClearProgramState();
    DetectUsedModules();
    AddRecentFile(path);
    ClearConsoleForNewProgram();
    OpenUsedModuleWindows();
    PrescanEditorProgram();
    SetStatusText(u"Loaded " + FileNameOf(path) + u" - press Run (F5)");
}

namespace {
// After File > Open or a recent file the keys typed next go to the program opened.
void TypeIntoEditor() {
    if (GadgetExists(GadgetCodeEditor) && IsWindowVisible(WindowMain))
        SetActiveGadget(GadgetCodeEditor);
}
} // namespace

void OpenProgramCommand() {
    if (!ProgramStopped())
        return;
    Text chosen = OpenFileRequester(u"Open MMBasic program", CurrentProgramFile, ProgramPatterns);
    if (chosen.empty())
        return;
    OpenProgramFile(chosen);
    TypeIntoEditor();
}

void OpenRecentFile(int index) {
    auto &list = Settings.Program.RecentFileList;
    if (index < 0 || index >= int(list.size()))
        return;
    Text path = list[size_t(index)];
    if (!FileExists(path)) {
        MessageDialog(u"Tavrino", u"Cannot find " + path + u"\nIt has been taken off the Recent list.", 48);
        list.erase(list.begin() + index);
        if (MenuExists(MenuBarMain))
            BuildMainMenu();
        return;
    }
    if (ProgramStopped()) {
        OpenProgramFile(path);
        TypeIntoEditor();
    } else
        SetStatusText(u"Stop the program first, then open " + FileNameOf(path));
}

namespace {
std::string WithoutExtension(const std::string &path) {
    std::string stem = path;
    size_t slash = stem.find_last_of('/');
    size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem.resize(dot);
    return stem;
}
} // namespace

std::string BackupPathOf(const std::string &programPath) {
    return WithoutExtension(programPath) + ".bak";
}

namespace {
// The unsaved text as a new file named after stem: stem.unsaved.bas, else
// stem.unsaved-2.bas and on; never over a file. Empty when none could be written.
std::string WriteKeptProgram(const std::string &stem, const std::string &bytes) {
    for (int n = 1; n <= kMaxKeptProgramNumber; ++n) {
        const std::string path =
            stem + ".unsaved" + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".bas";
        switch (WriteNewFile(path, bytes)) {
        case NewFileResult::Written:
            return path;
        case NewFileResult::NameTaken:
            continue;
        case NewFileResult::Failed:
            return std::string();
        }
    }
    return std::string();
}
} // namespace

Text KeepUnsavedProgram() {
    if (!ProgramModified || !GadgetExists(GadgetCodeEditor))
        return Text();
    const std::string bytes = EncodeTextFileCrlf(EditorGetAllText());
    std::string name = "untitled";
    if (!CurrentProgramFile.empty()) {
        // Beside the program first.
        const std::string kept = WriteKeptProgram(WithoutExtension(U(CurrentProgramFile)), bytes);
        if (!kept.empty())
            return Utf8ToText(kept);
        name = WithoutExtension(U(FileNameOf(CurrentProgramFile)));
    }
    // An untitled program, or one whose folder cannot be written: the drive A: folder.
    EnsureDriveAFolder();
    Text folder = DriveARoot;
    if (folder.empty())
        return Text();
    if (folder.back() != u'/')
        folder += u'/';
    return Utf8ToText(WriteKeptProgram(U(folder) + name, bytes));
}

void ReportKeptUnsavedProgram() {
    Text &kept = Settings.Program.KeptUnsavedProgram;
    if (kept.empty())
        return;
    if (FileExists(kept)) {
        const Text note = u"Tavrino was ended with unsaved changes; they are in " + kept +
                          u" (File > Open)";
        SetStatusText(note);
        LogActivity(note);
        // The path is long: the status bar cuts it and start-up's windows may cover it, so
        // the note is also shown once in a message of its own, above every window.
        MessageDialog(u"Tavrino", note, MessageIconInformation);
    }
    kept.clear();
}

namespace {

// The editor's program written to path (the previous version copied to its .bak first when
// Backups is on); then the program is that file's, saved. On failure "Cannot write" is
// shown and the program's file, stamp and title stay as they were (the disk watch keeps
// watching the old file, and Save keeps writing there).
int WriteProgramTo(const Text &target) {
    Text text = EditorGetAllText();
    std::string path = U(target);
    if (Settings.Program.BackupsOption && FileExists(target)) {
        // The previous version, byte for byte, beside it; a failing backup is ignored.
        const std::string bak = BackupPathOf(path);
        if (FILE *in = fopen(path.c_str(), "rb")) {
            std::string bytes;
            char buf[65536];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, in)) > 0)
                bytes.append(buf, n);
            fclose(in);
            WriteFileAtomically(bak, bytes);
        }
    }
    // A temporary file renamed over the old one: a failed save never destroys it.
    if (!WriteFileAtomically(path, EncodeTextFileCrlf(text))) {
        MessageDialog(u"Tavrino", u"Cannot write " + target, 0);
        return 0;
    }
    CurrentProgramFile = target;
    LoadedFileStamp = FileStamp(CurrentProgramFile);
    LoadedProgramText = text;
    ProgramModified = 0;
    UpdateMainTitle();
    SetStatusText(u"Saved " + FileNameOf(CurrentProgramFile));
    return 1;
}

} // namespace

int SaveProgramFile() {
    if (CurrentProgramFile.empty())
        return 0;
    // A copy: the message of a failed write runs the event loop.
    const Text path = CurrentProgramFile;
    return WriteProgramTo(path);
}

Text ChooseFileToSave(const Text &title, const Text &start, const Text &pattern,
                      const std::vector<Text> &extensions) {
    Text path = start;
    int filter = 0;
    for (;;) {
        Text chosen = SaveFileRequester(title, path, pattern, filter, &filter);
        if (chosen.empty())
            return Text();
        if (!extensions.empty() && FileNameOf(chosen).find(u'.') == Text::npos)
            chosen += extensions[std::min(size_t(std::max(filter, 0)), extensions.size() - 1)];
        // The requester itself never asks (so nothing is asked twice): whatever form the name
        // was typed in, an existing file is replaced only after a Yes.
        if (!FileExists(chosen) ||
            MessageDialog(u"Tavrino", FileNameOf(chosen) + u" already exists.\nReplace it?",
                          MessageYesNo | MessageIconWarning) == AnswerYes)
            return chosen;
        path = chosen; // No: the requester again, at the name given
    }
}

int SaveProgramAs() {
    const Text chosen =
        ChooseFileToSave(u"Save MMBasic program", CurrentProgramFile, ProgramPatterns, {u".bas"});
    if (chosen.empty() || !WriteProgramTo(chosen))
        return 0;
    AddRecentFile(chosen);
    return 1;
}

int FileSave() {
    if (CurrentProgramFile.empty())
        return SaveProgramAs();
    return SaveProgramFile();
}

bool SaveBeforeRunIfAsked() {
    if (!Settings.Program.SaveOnRunOption || !ProgramModified)
        return true;
    return FileSave() != 0 && !ProgramModified;
}

void FocusCodeEditor() {
    if (!GadgetExists(GadgetCodeEditor))
        return;
    // Window 2 holds the editor while it is detached; else the main window does.
    const int window = GadgetWindow(GadgetCodeEditor) == WindowCode ? WindowCode : WindowMain;
    if (WindowExists(window))
        ActivateWindow(window);
    SetActiveGadget(GadgetCodeEditor);
}

namespace {

// The editor empty and untitled, with the last program's state and tool windows reset.
void EmptyUntitledEditor() {
    EmptyEditor();
    CurrentProgramFile.clear();
    LoadedFileStamp.clear();
    ProgramModified = 0;
    UpdateMainTitle();
    ClearProgramState();
    ResetToolWindows();
    DetectUsedModules();
}

} // namespace

void NewProgram() {
    if (!ProgramStopped())
        return;
    if (!ConfirmSaveChanges())
        return;
    EmptyUntitledEditor();
    SetStatusText(u"New program");
}

void CloseProgramFile() {
    if (!ProgramStopped()) {
        SetStatusText(u"Stop the program before closing the file");
        return;
    }
    if (!ConfirmSaveChanges())
        return;
    Text closed = CurrentProgramFile;
    EmptyUntitledEditor();
    ClearErrorMarks();
    SetStatusText(closed.empty() ? Text(u"Closed") : u"Closed " + FileNameOf(closed));
}

void ClearProgram() {
    if (!ProgramStopped())
        EndRun(u"Stopped");
    EmptyEditor();
    DeleteSavedVariables();
    CurrentProgramFile.clear();
    LoadedFileStamp.clear();
    ProgramModified = 0;
    UpdateMainTitle();
    ClearProgramState();
    DetectUsedModules();
}

int LoadProgramText(const Text &text, const Text &path) {
    if (!ConfirmSaveChanges())
        return 0;
    EditorTextStandIn = LineEndsToLf(text);
    ClearAllBreakpoints();
    SetEditorText(WithCrlf(LineEndsToLf(text)));
    DeleteSavedVariables();
    LoadedProgramText = EditorGetAllText();
    CurrentProgramFile = path;
    LoadedFileStamp = FileStamp(path);
    ProgramModified = 0;
    UpdateMainTitle();
    DetectUsedModules();
    return 1;
}

void ReloadProgramFile() {
    if (CurrentProgramFile.empty()) {
        SetStatusText(u"Nothing to reload: open or save a file first");
        return;
    }
    if (!ProgramStopped()) {
        SetStatusText(u"Stop the program first");
        return;
    }
    if (!FileExists(CurrentProgramFile)) {
        MessageDialog(u"Tavrino", u"Cannot find " + CurrentProgramFile, 48);
        return;
    }
    Text name = FileNameOf(CurrentProgramFile);
    if (ProgramModified &&
        MessageDialog(u"Tavrino", u"Throw away your changes and load " + name + u" again from the disk?",
                      4) != AnswerYes)
        return;
    int line = CaretLine();
    if (!ReadProgramIntoEditor(CurrentProgramFile))
        return;
    ProgramModified = 0;
    UpdateMainTitle();
    DetectUsedModules();
    PrescanEditorProgram();
    PutCaretOnLine(line);
    SetStatusText(u"Reloaded " + name + u" from the disk");
}

void CheckProgramFileOnDisk() {
    if (CurrentProgramFile.empty() || LoadedFileStamp.empty() || !ProgramStopped() || DiskCheckBusy)
        return;
    Text stamp = FileStamp(CurrentProgramFile);
    if (stamp == LoadedFileStamp)
        return;
    DiskCheckBusy = true;
    Text name = FileNameOf(CurrentProgramFile);
    if (stamp.empty()) {
        LoadedFileStamp.clear();
        SetStatusText(name + u" is no longer on the disk - Save will create it again");
        MessageDialog(u"Tavrino",
                      name + u" has been deleted or moved outside Tavrino.\nThe code is still here: use "
                             u"Save to write it back.",
                      48);
    } else {
        LoadedFileStamp = stamp;
        Text question = name + u" has been changed outside Tavrino.\n\nReload it?";
        if (ProgramModified)
            question += u"\n\nWarning: your unsaved changes in Tavrino will be lost.";
        if (MessageDialog(u"Tavrino - File changed", question, 52) == AnswerYes) {
            int line = CaretLine();
            if (ReadProgramIntoEditor(CurrentProgramFile)) {
                ProgramModified = 0;
                UpdateMainTitle();
                ClearErrorMarks();
                PutCaretOnLine(line);
                SetStatusText(u"Reloaded " + name);
            }
        } else {
            ProgramModified = 1;
            UpdateMainTitle();
            SetStatusText(name + u" was changed outside Tavrino - not reloaded");
        }
    }
    DiskCheckBusy = false;
}

void AdoptProgramFile(const Text &path, const Text &text) {
    CurrentProgramFile = path;
    LoadedFileStamp = FileStamp(path);
    LoadedProgramText = text;
    ProgramModified = 0;
    UpdateMainTitle();
}

Text ProgramNameInDriveA() {
    EnsureDriveAFolder();
    return ProgramNameInDriveA(DriveARoot);
}

Text ProgramNameInDriveA(const Text &driveAFolder) {
    if (driveAFolder.empty() || CurrentProgramFile.size() <= driveAFolder.size())
        return Text();
    if (!EqualsNoCase(std::u16string_view(CurrentProgramFile).substr(0, driveAFolder.size()), driveAFolder))
        return Text();
    return FileNameOf(CurrentProgramFile);
}

} // namespace tav
