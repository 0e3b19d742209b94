// The simulated board under the program: thirty GPIO pins and what the program and
// the user do with them, the per-slice tick of the simulated devices and the reset
// of the hardware around every run.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/name_map.h"
#include "core/text.h"
#include "core/value.h"

namespace tav {

constexpr int kPinCount = 30; // GP0..GP29

// PinUse values.
constexpr int kPinOff = 0;
constexpr int kPinDigitalOut = 1; // DOUT, HEARTBEAT
constexpr int kPinDigitalIn = 2;  // DIN, INTH, INTL, INTB
constexpr int kPinAnalogIn = 3;   // AIN, ARAW
constexpr int kPinPwm = 4;
constexpr int kPinOwned = 5;      // IR, PIO, peripherals and devices (PinOwner)
constexpr int kPinCounting = 6;   // FIN, PIN, CIN, FFIN

// One row of the pin table, indexed by the GP number.
struct PinRecord {
  int64_t PinMode = 0;      // a PinUse value
  int64_t PinLevel = 0;     // 0/1: output level, input level, LED on
  Text PinName;             // the program's variable named as the pin argument of SETPIN
  double PinDuty = 0;       // PWM duty, percent
  double PinVolts = 0;      // 0..3.3 V input voltage set by the user
  int64_t PinIntType = 0;   // 0 none, 1 INTH, 2 INTL, 3 INTB
  Text PinIntRoutine;       // SUB or label the pin interrupt runs
  int64_t PinIntPending = 0;
  int64_t PinCountKind = 0; // 1 FIN, 2 PIN, 3 CIN
  int64_t PinCountParam = 1000; // FIN gate ms; CIN edge option
  double PinCountValue = 0; // CIN count so far
  int64_t PinAraw = 0;
  int64_t PinPulseEnd = 0;  // ms clock at which a running PULSE flips back; 0 none
  int64_t PinIsServo = 0;
  double PinServoPos = 0;   // -120..120
  Text PinOwner;            // holder of a use-5 pin
};

inline PinRecord PinTable[kPinCount];
inline double PwmFrequency[8] = {};
inline NameMap<int> PinNameMap; // upper-cased program name -> GP
inline int FirstOutputPin = -1;
inline int HeartbeatOn = 0;
inline int64_t HeartbeatDue = 0; // ms clock of the next blink
inline int DraggedPin = -1;
inline Text LastPinArgumentName;
inline int PhysToGp[41] = {}; // index 1..40; -1 for a pin that is no GPIO

// ---- Pin model ----
void InitPinMap();
// One pin argument at the cursor (GPn or a physical pin number) -> GP, -1 after an error.
int ParsePinArgument();
// ", pin-or-number" -> 1 when read (value set), 0 when absent.
int ParseOptionalPinArgument(double& value);
int PhysicalPinOf(int gp); // 0 when the GP has no physical pin
// 1 when GP gp is a digital output at level 0 (a panel's chip select picking it).
int PinIsLowOutput(int gp);
// NAME() at the cursor, a whole array handed to a device statement: its descriptor and
// level, or nullptr after "Array NAME is not declared".
const Variable* ParseDeclaredArray(Text& name, int64_t& level);
void ClaimPin(int gp, std::u16string_view label);
int CheckPinFree(int gp, std::u16string_view label);
int IsSystemOptionPin(int gp);
// "GP7": a pin as messages and windows name it.
Text GpName(int gp);
Text PinModeName(int gp);
Text CountingModeName(int gp);
double PinWatchValue(int gp);
void PinChangeInterrupt(int gp, int64_t oldLevel, int64_t newLevel);
void ResetPinModel();
// Sets every pin's input voltage to 0: part of clearing the program's state.
void ClearPinVoltages();
// The name of a power or control pin (GND, RUN, 3V3_EN...), "" for a GPIO's pin.
Text PowerPinName(int physicalPin);
std::u16string_view PowerPinNameView(int physicalPin);
// Frees every pin a system OPTION holds, then reserves again the pins of the kept
// OPTIONs: system SPI, SD card, system I2C, GPS and audio (called by the pin reset and
// by ReportKeptOptions).
void ReclaimSystemPins();

// ---- Tick and reset ----
inline int64_t CountingTimeBase = 0; // ms clock up to which CIN counts have advanced
void SimulationTick();
void ResetSimulatedHardware();
// While the program waits (PAUSE, INPUT), when the tick next has something to do (ms
// clock): the earliest end of a pulse, heartbeat blink, ADC conversion or sample, timed
// tone, SETTICK timer or PID sample, the next event of a PIO state machine (its
// interrupt at the rate its words come); now + kBusyTickMs while something moves by
// itself (steppers, sound being played) or the user works a window the
// tick reads without an event of its own (held keys and the pointer in the Display and
// USB gamepad windows); kNoTickDue when nothing is due. The main loop sleeps until then,
// so a waiting program costs the processor next to nothing.
constexpr int64_t kNoTickDue = INT64_MAX;
constexpr int64_t kBusyTickMs = 5;
int64_t NextSimulationTickDue(int64_t now);
// A pause stops the clocks of the program's timed interrupt sources: the SETTICK timers,
// the ADC's conversion end and samples and the PID samples fall due ms later. A source
// that was due when the pause began stays due.
void DelayProgramTimers(int64_t ms);

// The device steps of the tick and the device resets whose owners are not built yet:
// each owner sets its hook; an empty hook does nothing.
struct SimulationHooks {
  void (*StepperTick)(int64_t now) = nullptr;
  void (*AdcConversionStep)(int64_t now) = nullptr;
  void (*AdcRunStep)(int64_t now) = nullptr;
  void (*PollDisplayTouch)() = nullptr;
  void (*PollGamepadKeys)() = nullptr;
  void (*PollDisplayMouse)() = nullptr;
  void (*PioTick)() = nullptr;
  void (*PidStep)(int64_t now) = nullptr;
  // When the ADC and PID steps next have work (ms clock; kNoTickDue for none).
  int64_t (*AdcDue)() = nullptr;
  int64_t (*PidDue)() = nullptr;
  // Their deadlines moved on by ms (see DelayProgramTimers).
  void (*DelayAdc)(int64_t ms) = nullptr;
  void (*DelayPid)(int64_t ms) = nullptr;

  void (*ResetPio)() = nullptr;
  void (*ResetI2cSlaveAndWii)() = nullptr;
  void (*ResetInputInterrupts)() = nullptr;
  void (*ResetGps)() = nullptr;
  void (*ResetMathChannels)() = nullptr;
  void (*ResetCamera)() = nullptr;
  void (*ResetWiiAndI2cMaster)() = nullptr;
  void (*ResetOnewire)() = nullptr;
  void (*ResetSimulatedMemory)() = nullptr;
  void (*ResetSteppers)() = nullptr;
  void (*SelectDefaultVideoPanel)() = nullptr;
};
inline SimulationHooks HardwareHooks;

// ---- Device state that MM. values and MM.INFO read (start values until the devices'
// statements set them) ----
inline int MmI2c = 0;           // MM.I2C: 1 when the last I2C transfer found no device
inline int MmOnewire = 0;       // MM.ONEWIRE: the result of the last 1-Wire reset or search
inline int AdcBufferFilled = 0; // MM.INFO(ADC): the ADC RUN buffer filled last, 1 or 2; 0 none
inline int& AdcRunBuffer = AdcBufferFilled;
// USB channels 3 and 4 of a USB board: a pad plugged in (0/1) and its type (128 PS4,
// 129 PS3, 130 generic, 131 Xbox); index 0 to 2 unused.
inline int GamepadPluggedIn[5] = {};
inline int GamepadPadType[5] = {};
// Brings the USB gamepad window up to date; its owner points this at its procedure.
inline void (*ShowGamepadWindow)() = [] {};
// "Not set", "I2C" or "I2C2": the bus of OPTION SYSTEM I2C.
Text SystemI2cBusName();
// 1 when the selected board has USB host firmware (its name holds "USB").
int IsUsbBoard();

// ---- SETPIN ----
void CmdSetpin(std::u16string_view arguments);
void SetpinPeripheralPins(const std::vector<Text>& parts, const Text& peripheral);

// ---- PIO ----
void CmdPio(std::u16string_view arguments);
// PIO( ... ) as an operand; the cursor stands after the name.
void FuncPio(Value& result);

// ---- PIN and PORT ----
// PIN( ... ) as an operand; the cursor stands after "(".
void ReadPinOperand(Value& result);
void CmdPinAssign(std::u16string_view arguments);
void CmdPort(std::u16string_view arguments);
void FuncPort(Value& result);
int ParsePortPinList(std::vector<int>& pins);
// The chip temperature PIN(TEMP) reads, degrees C.
inline double ChipTemperature = 27.0;

// ---- Counting and analogue inputs ----
double FrequencyFromVolts(int gp);
double CountingPinValue(int gp);
void SetPinVoltageFromSlider(int gp, double x);
Text CountingValueText(int gp);

// ---- Pin views ----
// The Pins list and the board picture after a change of the pin table; while a program
// runs unpaused they are only marked out of date, for timer 1.
void RefreshPinViews();
// While set, RefreshPinViews does nothing: the holder changes the pins in several steps and
// refreshes the views once at the end.
inline int PinViewsHeld = 0;
// Timer 1: the views marked out of date are drawn now.
void RefreshStalePinViews();
void ListPins();
// The rows of the Pins list: GP, Pin, Mode, Value.
struct PinsListRow {
  Text gp, pin, mode, value;
};
void BuildPinsListRows(std::vector<PinsListRow>& rows);
int PinPicturePosition(int gp, double& x, double& y);
// The place of physical pin 1..40's pad on the picture; 0 for any other number.
int PhysicalPinPicturePosition(int pin, double& x, double& y);
// LIST PINS as the program-command dispatch hands it over: true when keyword and rest
// are LIST PINS (then the table is printed), false for every other form.
bool CmdListPins(std::u16string_view keyword, std::u16string_view rest);

// ---- Board picture (window 25, canvas 15) ----
// The boxes of the last drawing: where the mouse finds a pin. Hover ids are GP numbers, or
// 100 + the physical pin for a power pin; places are canvas pixels, right and bottom
// exclusive.
struct PinHoverBox {
  int Id = 0;
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
};
struct PinClickBox {
  int Gp = 0;
  int HasSlider = 0;
  int SliderLeft = 0, SliderRight = 0; // the slider's bar, canvas x
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
};
struct BoardPictureState {
  std::vector<PinHoverBox> HoverBoxes; // at most 64, rebuilt by every drawing
  std::vector<PinClickBox> ClickBoxes; // at most 41
  int HoveredPin = -1;                 // hover id under the mouse, -1 none
  int64_t HoverSince = 0;              // ms clock when HoveredPin last changed
  int MouseX = 0, MouseY = 0;          // last mouse place on the canvas
  int MouseOver = 0;                   // the mouse is over the canvas
  int TipShown = 0;                    // the last drawing carried a tip
  int64_t Drawings = 0;                // how often the canvas was drawn
};
inline BoardPictureState BoardPicture;

struct WindowEvent;
// Decodes the two built-in board pictures into runtime images 0 (Pico) and 1 (Pico W).
void LoadBoardPictures();
// The same, each picture decoded only when a drawing of the board first shows it
// (start-up: a run that shows no board picture decodes none).
void DeferBoardPictures();
// Draws the board picture into canvas 15, unless the canvas already shows exactly that.
void DrawPicoPicture();
// The canvas's mouse events: hover, tips, clicks on inputs, slider drags, LED colours.
void HandleBoardPictureMouse(const WindowEvent& event);
// Timer 1: the pin views marked out of date, and the tip once the mouse has rested a
// second on a pin.
void BoardPictureTimerTick();
// Forgets the last drawing and the mouse (a new canvas, or a test starting clean).
void ResetBoardPictureState();
// colour (0xRRGGBB) with each component times factor (limited to 0..1), rounded.
uint32_t ScaleColour(uint32_t colour, double factor);
// The pin's LED colour: the user's choice or standard, at 0.28 + 0.72 x level brightness.
uint32_t PinLedColour(int gp, uint32_t standard, double level);

// ---- Pin tips ----
// The tip of a GP pin (id 0..29) or a power pin (id 100 + physical pin); lines end in LF.
Text PinTipText(int id);
// What the chip offers on a GP pin.
Text PinFunctionsText(int gp);

// ---- PWM ----
// PWM channel, frequency, dutyA [, dutyB [, ...]] | PWM channel, OFF
void CmdPwm(std::u16string_view arguments);
int PwmChannelOf(int gp); // (gp >> 1) AND 7

// ---- Pulses, PULSIN and DISTANCE; the Pulse / Distance window (9) ----
inline int SimulatedPulseWidth = 1500; // us, 1..20000 (slider 106)
inline int NoPulseOption = 0;          // box 108: PULSIN times out
inline int SimulatedDistance = 100;    // cm, 2..400 (slider 102)
inline int NoEchoOption = 0;           // box 104: DISTANCE gets no echo
inline Text PulseLastReadText;         // what the program read last; "" none yet
inline int PulseDistanceShown = 0;     // window 9 shown
// PULSE pin, ms
void CmdPulse(std::u16string_view arguments);
// PULSIN( ... ) and DISTANCE( ... ) as operands; the cursor stands after the name.
void FuncPulsin(Value& result);
void FuncDistance(Value& result);
// The value texts and the status line of window 9 (nothing when it is not built).
void RefreshPulseDistanceWindow();
// Shows (restoring a minimised window) or hides window 9 and ticks the menus.
void ShowPulseDistanceWindow(int show);
// A RUN or a cleared program state forgets the last reading.
void ClearPulseReading();
// The window's sliders and boxes: 1 when gadget is one of them (its value is stored).
int HandlePulseDistanceGadget(int gadget);

// ---- Kept OPTIONs: OPTION SYSTEM I2C, OPTION SYSTEM SPI, OPTION SDCARD ----
// The pins live in Settings.Board; these run with the cursor after the option's words
// and refuse to run outside the command box ("Invalid in a program").
void CmdOptionSystemI2c();
void CmdOptionSystemSpi();
void CmdOptionSdcard();
// "GPtx, GPrx, baud" of the kept OPTION GPS, "" when none (set by ReclaimSystemPins).
inline Text GpsOptionText;
// After a kept OPTION changed: the pin table is put back in line with the kept OPTIONs
// and each one is listed in the Activity log (KeptOptionLines, in that order).
void ReportKeptOptions();
std::vector<Text> KeptOptionLines();

// ---- Hardware-use scan ----
// Looks through the statement table for servo channels (marked at once), I2C addresses
// and COM ports; with report 1 tells the I2C bus log, the status bar and the Serial
// Terminal. Never runs program code.
void ReportHardwareUse(int report);
// The scan's findings of the last call: I2C addresses (first met first) and COM ports.
inline std::vector<int> ScannedI2cAddresses;
inline std::vector<int> ScannedComPorts;
// The simulated I2C devices as the scan asks about them: the type name of the device at
// address, "" when none answers there. Unset until the I2C bus is simulated: the scan
// then writes no I2C line.
inline Text (*I2cDeviceTypeAt)(int address) = nullptr;
// The simulated I2C bus (hardware/buses.h has the rest): the index of the first device at
// address, -1 none; the name of a device type ("DS3231 clock", ... "Generic device").
int FindI2cDevice(int address);
Text I2cDeviceTypeName(int type);
// The scan's lines: "Program uses: &H68 <type>,  &H50 nothing there (use Add)" (missing 1
// when an address has no device; "" without addresses or devices) and
// "* program opens COM1 COM2" ("" without ports).
Text I2cUseLine(int& missing);
Text ComUseLine();

// ---- ADC sampling into arrays ----
// ADC OPEN freq, channels [, interrupt] | FREQUENCY f | CLOSE | START arrays... | RUN a%(), b%()
void CmdAdc(std::u16string_view arguments);
// Gives back the pins ADC OPEN claimed and clears the ADC state.
void CloseAdc();
double AdcChannelVoltage(int channel);
// Fills the next ADC RUN buffer (the tick calls it when its time has come).
void AdcRunSample();
// ADC OPEN as the tips tell it; the ADC statements keep these.
inline int AdcOpen = 0;
inline double AdcFrequency = 0; // samples per second per channel

// ---- Keypad (hardware/keypad.h) and character LCD (hardware/char_lcd.h) ----
// KEYPAD var, int, r1, r2, r3, r4, c1, c2, c3 [, c4] | KEYPAD CLOSE (also DEVICE KEYPAD).
void CmdKeypad(std::u16string_view arguments);
// Gives back the keypad's pins and forgets it (KEYPAD CLOSE, and around every run).
void CloseKeypad();
// The Keypad window's key buttons: 1 when gadget is one of them (the key is pressed).
int HandleKeypadGadget(int gadget);
// keyword "LCD" or "I2CLCD" (DEVICE LCD passes "LCD"): INIT, CLOSE, CLEAR, BACKLIGHT,
// CURSOR, CMD, DATA or line, pos, text.
void CmdLcd(std::u16string_view keyword, std::u16string_view arguments);
// Timer 1: blinks the cursor and repaints the Character LCD window when it changed.
void LcdWindowTick();

// ---- Module windows ----
// The show-or-hide procedures of the twelve modules (ModuleIndex 1 to 12), set by their
// owners (the shell at start-up for the windows it shows generically); an unset entry
// does nothing.
inline void (*ModuleShowProcedure[13])(int show) = {};
// Calls the module's procedure; other numbers do nothing.
void ShowModuleWindow(int module, int show);
// The Modules dialog's OK: every module whose box differs from ModulesTicked takes the
// box's state and its window is shown or hidden; then the dialog closes and the main menu
// is rebuilt. Nothing when the dialog is not open.
void ApplyModuleChoices();
// Tool window index 1 to 10 stays on top exactly while ToolWindowOnTop(index) is set;
// its "Always On Top" box is set to match.
void ApplyModuleWindowOnTop(int index);

} // namespace tav
