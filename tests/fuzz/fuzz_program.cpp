// libFuzzer target: each input is a program file, opened and run as basrun does it (File
// > Open on the headless toolkit, then the Run button and the main loop), for at most
// 200 ms, with basrun's deadline and INPUT answers (also inside a FUNCTION that waits in
// a loop of its own). Built only with -DTAV_FUZZ=ON and clang; scripts/fuzz runs it under
// AddressSanitizer and UndefinedBehaviorSanitizer.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_loop.h"
#include "app/run_feed.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/text.h"
#include "interpreter/calls.h"
#include "interpreter/run_control.h"
#include "language/drives.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"

using namespace tav;

namespace {

std::string ProgramPath; // the file each input is written to

// The run time of one input: long enough for most programs to end, short enough that
// the programs that loop for ever (many do) leave time for the next inputs.
constexpr int64_t kRunBudgetMs = 200;

// What INPUT is answered with, one line each time it asks, in turn: a number, a list, a
// word and an empty line; after them it waits until the deadline.
const char* const kAnswers[] = {"1", "2, 3", "abc", ""};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Settings, drives and documents live in a folder of their own, never the user's.
    char folder[] = "/tmp/tav-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    static const std::string root = folder;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root + "/Documents").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ProgramPath = root + "/input.bas";

    MessageDialogPolicy policy;
    policy.Unattended = true;
    SetMessageDialogPolicy(policy);
    StartOptions start;
    start.Headless = true;
    start.OpenNoProgram = true;
    if (StartTavrino(start) != 0)
        std::abort();
    DriveARoot = Utf8ToText(root + "/Drive A/");
    DriveBRoot = Utf8ToText(root + "/Drive B/");
    EnsureDriveAFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::ofstream(ProgramPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), std::streamsize(size));
    OpenProgramFile(Utf8ToText(ProgramPath));

    WindowEvent run;
    run.Kind = EventKind::Menu;
    run.Window = WindowMain;
    run.MenuId = MenuIdRun;
    RunFeed = RunFeedState();
    RunFeed.Lines.assign(std::begin(kAnswers), std::end(kAnswers));
    RunFeed.Deadline = NowMs() + kRunBudgetMs;
    NestedPumpHook = LookInsideNestedLoop;
    HandleEvent(run);
    RunUntilStoppedOrDeadline();
    NestedPumpHook = nullptr;
    if (RunState != kStopped)
        StopRunningProgram();
    if (PendingAction != kActionNone)
        RunPendingAction();
    return 0;
}
