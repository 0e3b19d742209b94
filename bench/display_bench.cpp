// Display benchmarks: 64 sprites through 1,000 SPRITE MOVEs, and TILEMAP DRAW of a
// 320 x 240 window from a small map and from a large one (the time must not grow with the
// map: only the visible cells are visited). Each program runs headless through the real
// run loop on the basrun start-up.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/run_state.h"
#include "core/text.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

const char *const kSprites =
    "OPTION LCDPANEL ILI9341\n"
    "CLS : BOX 0, 0, 16, 16, 0, , RGB(RED) : PIXEL 3, 3, 0\n"
    "SPRITE READ 1, 0, 0, 16, 16 : SPRITE COPY 1, 2, 63 : CLS RGB(BLUE)\n"
    "FOR i = 1 TO 64 : SPRITE SHOW i, (i MOD 16) * 20, (i \\ 16) * 50, 1 : NEXT\n"
    "FOR k = 1 TO 1000\n"
    "  i = k MOD 64 + 1 : SPRITE NEXT i, (k * 7) MOD 300, (k * 3) MOD 220\n"
    "  SPRITE MOVE\n"
    "NEXT\n";

// A map of cols x rows 16 x 16 tiles from a 4-tile picture, drawn 1,000 times.
std::string TilemapProgram(int cols, int rows) {
    std::string p =
        "OPTION LCDPANEL ILI9341\n"
        "BOX 0, 0, 16, 16, 0, , RGB(RED) : BOX 16, 0, 16, 16, 0, , RGB(GREEN)\n"
        "BOX 32, 0, 16, 16, 0, , RGB(BLUE) : BOX 48, 0, 16, 16, 0, , RGB(WHITE)\n"
        "SAVE IMAGE \"benchtiles\", 0, 0, 64, 16 : FLASH LOAD IMAGE 1, \"benchtiles\"\n";
    p += "TILEMAP CREATE map, 1, 1, 16, 16, 4, " + std::to_string(cols) + ", " +
         std::to_string(rows) + "\n";
    p += "FOR k = 1 TO 1000 : TILEMAP DRAW 1, N, k MOD 50, k MOD 30, 0, 0, 320, 240 : NEXT\n";
    p += "KILL \"benchtiles.bmp\"\nEND\nmap:\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; c += 100) {
            p += "DATA ";
            for (int k = c; k < std::min(cols, c + 100); ++k)
                p += (k > c ? "," : "") + std::to_string((k + r) % 4 + 1);
            p += "\n";
        }
    }
    return p;
}

double RunTimed(const std::string &program) {
    ClearConsole();
    LoadProgramText(Utf8ToText(program), Text());
    const auto start = std::chrono::steady_clock::now();
    RunProgram();
    RunMainLoopUntil([] { return RunState == kStopped; }, 120000, 0);
    FlushConsoleOutput();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Text status = StatusText();
    if (status != u"Program finished" && status != u"Program ended (END)")
        std::printf("  status: %s\n", TextToUtf8(status).c_str());
    return seconds;
}

} // namespace

int main() {
    StartOptions options;
    options.Headless = true;
    options.OpenNoProgram = true;
    if (StartTavrino(options) != 0)
        return 1;
    // Tilemaps are a statement of the video boards.
    SelectBoardByIndex(FindBoardByName(u"PicoMiteRP2350VGA"));
    const std::filesystem::path drive =
        std::filesystem::temp_directory_path() / "tav-display-bench";
    std::filesystem::create_directories(drive);
    DriveARoot = Utf8ToText(drive.string() + "/");

    const double sprites = RunTimed(kSprites);
    std::printf("sprites      64 sprites, 1,000 SPRITE MOVEs in %.3f s = %.3f ms a move\n", sprites,
                sprites);
    const double small = RunTimed(TilemapProgram(40, 30));
    std::printf(
        "tilemap      1,000 DRAWs of 320 x 240 from a 40 x 30 map in %.3f s = %.3f ms a draw\n",
        small, small);
    const double large = RunTimed(TilemapProgram(1000, 300));
    std::printf(
        "tilemap      1,000 DRAWs of 320 x 240 from a 1000 x 300 map in %.3f s = %.3f ms a draw"
        " (the load of 300,000 DATA items included)\n",
        large, large);
    std::filesystem::remove_all(drive);
    ShutdownFacilities();
    return 0;
}
