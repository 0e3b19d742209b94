// The per-slice tick of every simulated device, in its fixed order, and the reset of
// the devices around every run. Steps of devices that are not simulated yet go through
// HardwareHooks and do nothing until their owner sets the hook.
#include "hardware/hardware.h"

#include <algorithm>

#include "audio/audio.h"
#include "core/clock.h"
#include "core/ids.h"
#include "display/display.h"
#include "hardware/gamepad.h"
#include "hardware/pio/pio.h"
#include "hardware/stepper.h"
#include "interpreter/interrupts.h"
#include "interpreter/trace_sync.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// Step 2: running PULSEs whose end has come flip back.
bool EndDuePulses(int64_t now) {
  bool ended = false;
  for (PinRecord& pin : PinTable) {
    if (pin.PinPulseEnd != 0 && pin.PinPulseEnd <= now) {
      pin.PinPulseEnd = 0;
      pin.PinLevel = 1 - pin.PinLevel;
      ended = true;
    }
  }
  return ended;
}

// Step 4: CIN counts grow with the input frequency; both-edge options count twice.
void AdvanceCounts(int64_t now) {
  if (CountingTimeBase == 0) CountingTimeBase = now;
  if (now <= CountingTimeBase) return;
  const double seconds = double(now - CountingTimeBase) / 1000.0;
  for (int gp = 1; gp <= 9; ++gp) {
    PinRecord& pin = PinTable[gp];
    if (pin.PinMode != kPinCounting || pin.PinCountKind != 3) continue;
    double rate = FrequencyFromVolts(gp);
    if (pin.PinCountParam == 3 || pin.PinCountParam == 5) rate *= 2;
    pin.PinCountValue += rate * seconds;
  }
  CountingTimeBase = now;
}

// Step 6: GP25 blinks once a second; lost time is not caught up.
bool StepHeartbeat(int64_t now) {
  if (!HeartbeatOn || now < HeartbeatDue) return false;
  HeartbeatDue = now + 1000;
  PinTable[25].PinLevel = 1 - PinTable[25].PinLevel;
  return true;
}

} // namespace

void SimulationTick() {
  const SimulationHooks& h = HardwareHooks;
  const int64_t now = NowMs();
  bool redraw = EndDuePulses(now);
  OnKeyAsciiStep();
  AdvanceCounts(now);
  if (h.StepperTick) h.StepperTick(now);
  if (StepHeartbeat(now)) redraw = true;
  if (redraw) RefreshPinViews();
  if (h.AdcConversionStep) h.AdcConversionStep(now);
  if (h.AdcRunStep) h.AdcRunStep(now);
  AudioTick();
  if (h.PollDisplayTouch) h.PollDisplayTouch();
  if (h.PollGamepadKeys) h.PollGamepadKeys();
  if (h.PollDisplayMouse) h.PollDisplayMouse();
  if (h.PioTick) h.PioTick();
  SetTickStep(now);
  if (h.PidStep) h.PidStep(now);
}

int64_t NextSimulationTickDue(int64_t now) {
  const SimulationHooks& h = HardwareHooks;
  // Work that moves by itself, and input read from the toolkit's state, not its events.
  const int active = GetActiveWindow();
  if (StepperHasWork() || TouchDown || Gamepads.KeyBits != 0 ||
      active == WindowDisplay || (active == WindowGamepad && WindowExists(WindowGamepad)))
    return now + kBusyTickMs;
  int64_t due = std::min(AudioTickDue(now), PioTickDue(now));
  for (const PinRecord& pin : PinTable)
    if (pin.PinPulseEnd != 0) due = std::min(due, pin.PinPulseEnd);
  if (HeartbeatOn) due = std::min(due, HeartbeatDue);
  if (h.AdcDue) due = std::min(due, h.AdcDue());
  for (int n = 1; n <= kSetTickTimers; ++n)
    if (SetTickPeriod[n] > 0) due = std::min(due, SetTickDue[n]);
  if (h.PidDue) due = std::min(due, h.PidDue());
  return due;
}

void DelayProgramTimers(int64_t ms) {
  if (ms <= 0) return;
  const SimulationHooks& h = HardwareHooks;
  DelaySetTickTimers(ms);
  if (h.DelayAdc) h.DelayAdc(ms);
  if (h.DelayPid) h.DelayPid(ms);
}

void ResetSimulatedHardware() {
  const SimulationHooks& h = HardwareHooks;
  if (h.ResetPio) h.ResetPio();
  ResetKeyInterrupts();
  ResetSyncPeriod();
  if (h.ResetI2cSlaveAndWii) h.ResetI2cSlaveAndWii();
  if (h.ResetInputInterrupts) h.ResetInputInterrupts();
  if (h.ResetGps) h.ResetGps();
  if (h.ResetMathChannels) h.ResetMathChannels();
  if (h.ResetCamera) h.ResetCamera();
  if (h.ResetWiiAndI2cMaster) h.ResetWiiAndI2cMaster();
  for (int gp = 6; gp <= 9; ++gp) PinTable[gp].PinCountValue = 0;
  // Counts start from the run, not from the last tick of the run before.
  CountingTimeBase = 0;
  if (h.ResetOnewire) h.ResetOnewire();
  if (h.ResetSimulatedMemory) h.ResetSimulatedMemory();
  if (h.ResetSteppers) h.ResetSteppers();
  ResetTilemaps();
  if (h.SelectDefaultVideoPanel) h.SelectDefaultVideoPanel();
}

} // namespace tav
