// The switchboard between the twelve modules and their tool windows: showing and hiding
// a module's window, applying the Modules dialog, and the "Always On Top" boxes.
#include "hardware/hardware.h"

#include "core/host.h"
#include "core/ids.h"
#include "core/settings_record.h"
#include "display/display.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// The modules whose procedures live in the engine; the shell and the device owners set
// the others.
const bool kEngineModulesRegistered = [] {
  ModuleShowProcedure[ModulePulseDistance] = ShowPulseDistanceWindow;
  ModuleShowProcedure[ModuleDisplay] = ShowDisplayWindow;
  return true;
}();

} // namespace

void ShowModuleWindow(int module, int show) {
  if (module < 1 || module > ModuleCount) return;
  if (module == ModuleCamera && !show) {
    // Hiding the camera needs no camera code: the window is hidden when it exists.
    if (WindowExists(WindowCamera)) HideWindow(WindowCamera, true);
    return;
  }
  if (ModuleShowProcedure[module]) ModuleShowProcedure[module](show);
}

void ApplyModuleChoices() {
  if (!WindowExists(WindowModules)) return;
  auto& ticked = Settings.Program.ModulesTicked;
  for (int module = 1; module <= ModuleCount; ++module) {
    const int box = GadgetModuleBoxBase + module;
    if (!GadgetExists(box)) continue;
    const bool state = GetGadgetState(box) != 0;
    if (state == ticked[module]) continue;
    ticked[module] = state;
    ShowModuleWindow(module, state ? 1 : 0);
  }
  CloseWindow(WindowModules);
  Host.BuildMainMenu();
}

void ApplyModuleWindowOnTop(int index) {
  if (index < 1 || index > ToolWindowCount) return;
  const bool onTop = Settings.Program.ToolWindowOnTop[index];
  const int window = ToolWindowNumber(index);
  if (WindowExists(window)) SetWindowStayOnTop(window, onTop);
  const int box = ModuleOnTopGadget(index);
  if (GadgetExists(box)) SetGadgetState(box, onTop ? 1 : 0);
}

} // namespace tav
