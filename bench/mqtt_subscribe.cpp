// WEB MQTT SUBSCRIBE in the real program on an X server (run it under Xvfb), with the Network
// Messages window open: what each SUBSCRIBE costs as the program's subscriptions grow. A
// WebMite program subscribes to N topics in blocks of N / 4 and each block's time is taken;
// the cost per SUBSCRIBE stays the same from the first block to the last when the window's
// status line is not built again from every topic after each one.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/mqtt_subscribe [--topics N]
//     [--closed]
//
// Tavrino runs in this process, on a settings folder of its own; --closed leaves the window
// closed. Prints, for each block, its time in ms per 1,000 SUBSCRIBEs, then a summary:
//   mqtt subscribe: N topics in T s, first block F ms per 1,000, last block L ms per 1,000
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "interpreter/run_control.h"
#include "interpreter/trace_sync.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/event_dispatch.h"
#include "shell/status_bar.h"
#include "wifi/network_messages.h"
#include "wifi/wifi.h"

using namespace tav;

namespace {

// The run's console lines: the program prints each block's time there.
std::vector<Text> Printed;
void (*PrintLine)(const Text&) = nullptr;

} // namespace

int main(int argc, char** argv) {
  int topics = 4000;
  bool open = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--topics") && i + 1 < argc)
      topics = std::max(4, std::atoi(argv[++i]) / 4 * 4);
    else if (!std::strcmp(argv[i], "--closed"))
      open = false;
    else {
      std::fprintf(stderr, "usage: mqtt_subscribe [--topics N] [--closed]\n");
      return 2;
    }
  }
  char folder[] = "/tmp/tav_mqtt_subscribe_XXXXXX";
  if (!mkdtemp(folder))
    return 1;
  setenv("XDG_CONFIG_HOME", folder, 1);
  if (!InitToolkit(argc, argv)) {
    std::fprintf(stderr, "mqtt_subscribe: the window toolkit cannot start (no display?)\n");
    return 1;
  }
  StartOptions options;
  options.OpenNoProgram = true;
  if (StartTavrino(options) != 0)
    return 1;
  const int board = FindBoardByName(u"WebMiteRP2040");
  if (board < 0) {
    std::fprintf(stderr, "mqtt_subscribe: no WebMite board\n");
    return 1;
  }
  SelectBoardByIndex(board);
  WifiLatencyMs = 0;
  if (open)
    ShowNetworkMessagesWindow(1);
  RunMainLoopUntil([] { return false; }, 1000);

  PrintLine = Host.ConsolePrintLine;
  Host.ConsolePrintLine = [](const Text& text) {
    Printed.push_back(text);
    PrintLine(text);
  };
  const int block = topics / 4;
  const std::string program =
      "WEB MQTT CONNECT \"broker\"\n"
      "T = TIMER\n"
      "FOR I = 1 TO " + std::to_string(topics) + "\n"
      "  WEB MQTT SUBSCRIBE \"sensors/\" + STR$(I)\n"
      "  IF I MOD " + std::to_string(block) + " = 0 THEN PRINT TIMER - T : T = TIMER\n"
      "NEXT\n";
  SetEditorText(Utf8ToText(program));
  WindowEvent run;
  run.Kind = EventKind::Menu;
  run.Window = WindowMain;
  run.MenuId = MenuIdRun;
  const int64_t start = NowMs();
  HandleEvent(run);
  while (RunState != kStopped && NowMs() - start < 600000)
    MainLoopPass(10);
  const double elapsed = double(NowMs() - start) / 1000.0;
  std::vector<double> perThousand;
  for (const Text& line : Printed) {
    const double ms = std::atof(TextToUtf8(line).c_str());
    perThousand.push_back(ms * 1000.0 / block);
    std::printf("block %zu: %.0f ms per 1,000 SUBSCRIBEs\n", perThousand.size(),
                perThousand.back());
  }
  if (perThousand.size() == 4)
    std::printf("mqtt subscribe (window %s): %d topics in %.1f s, first block %.0f ms per "
                "1,000, last block %.0f ms per 1,000\n",
                open ? "open" : "closed", topics, elapsed, perThousand.front(),
                perThousand.back());
  else
    std::printf("mqtt subscribe: the program did not finish (%zu blocks): %s\n",
                perThousand.size(), TextToUtf8(StatusText()).c_str());
  RunExitSequence();
  ShutdownToolkit();
  std::string remove = std::string("rm -rf ") + folder;
  if (std::system(remove.c_str()) != 0)
    std::fprintf(stderr, "mqtt_subscribe: could not remove %s\n", folder);
  return perThousand.size() == 4 ? 0 : 1;
}
