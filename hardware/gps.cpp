// The simulated GPS receiver: GPS( ), OPTION GPS, the movement along the track and the
// GPS window where the user sets the position, speed, track, fix and satellites.
#include "hardware/gps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "hardware/com_ports.h"
#include "hardware/hardware.h"
#include "interpreter/expression.h"
#include "language/number_format.h"
#include "language/simulated_clock.h"
#include "maths/astronomy.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// Keeps a simulated receiver's position in Settings.Board and moves it along its track by the time
// elapsed since GpsLastAdvance. GPS( ), the window's timer tick and the Set action each call
// AdvanceGpsNow first, so movement is caught up on demand. ApplyGpsWindowValues copies the boxes
// into the settings, and RefreshGpsWindowStatus writes the status text back, with the position
// boxes while moving. GPS( ) works only when connected, through OPTION GPS or through a COM port
// opened as GPS.
constexpr double kPi = 3.14159265358979323846;
// A knot is 1852 metres in 3600 seconds.
constexpr double kMetresPerSecondPerKnot = 0.514444;
// Used for a degree of latitude anywhere and for a degree of longitude at the equator.
constexpr double kMetresPerDegree = 111320;

const bool kHooksRegistered = [] {
  AdvanceGpsPosition = AdvanceGpsNow;
  RefreshGpsStatus = RefreshGpsWindowStatus;
  // The reset ends a connection made by OPEN and clears the time zone; the position, the movement
  // and the OPTION GPS settings are kept.
  HardwareHooks.ResetGps = [] {
    GpsComPort = 0;
    GpsTimeZone = 0;
  };
  ModuleShowProcedure[ModuleGps] = ShowGpsWindow;
  return true;
}();

Text Fixed(double x, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
  return Utf8ToText(buffer);
}

Text Decimal(int64_t n) { return FormatNumber(double(n)); }

// A box's text as a decimal number; text that is no number reads as 0.
double BoxNumber(int gadget) {
  const std::string text = TextToUtf8(GetGadgetText(gadget));
  double value = 0;
  // Only the beginning has to be a number, so "12abc" reads as 12. Infinity and NaN are turned
  // into 0, since they would spoil every later position sum.
  if (std::sscanf(text.c_str(), "%lf", &value) != 1 || !std::isfinite(value)) return 0;
  return value;
}

void FillGpsBoxes() {
  const BoardSettings& b = Settings.Board;
  SetGadgetText(GadgetGpsLatitude, Fixed(b.GpsLatitude, 6));
  SetGadgetText(GadgetGpsLongitude, Fixed(b.GpsLongitude, 6));
  SetGadgetText(GadgetGpsAltitude, Fixed(b.GpsAltitude, 1));
  SetGadgetText(GadgetGpsSpeed, Fixed(b.GpsSpeed, 1));
  SetGadgetText(GadgetGpsTrack, Fixed(b.GpsTrack, 1));
  SetGadgetState(GadgetGpsSatellites, b.GpsSatellites);
  // The list has three items, so a stored value outside 0 to 2 is brought into range before it
  // selects one.
  SetGadgetState(GadgetGpsFix, std::clamp(b.GpsFix, 0, 2));
  SetGadgetState(GadgetGpsMoving, GpsMoving);
}

bool BuildGpsWindow() {
  const uint32_t flags = WindowTitleBar | WindowSystemMenu | WindowMinimizeBox | WindowInvisible |
                         WindowParentCentered;
  if (OpenWindow(WindowGps, 0, 0, 380, 282, u"Tavrino - GPS", flags,
                 WindowExists(WindowMain) ? WindowMain : -1) < 0)
    return false;
  const GadgetParent into(WindowGps);
  const auto label = [&](int y, const char16_t* text, int width = 170) {
    CreateGadget(GadgetKind::Label, UiAny, into, 10, y + 3, width, 20, text);
  };
  const auto box = [&](int gadget, int y) {
    CreateGadget(GadgetKind::TextField, gadget, into, 186, y, 184, 24);
  };
  label(8, u"Latitude (N +, S -)");
  box(GadgetGpsLatitude, 8);
  label(36, u"Longitude (E +, W -)");
  box(GadgetGpsLongitude, 36);
  label(64, u"Altitude (m)");
  box(GadgetGpsAltitude, 64);
  label(92, u"Speed (knots)");
  box(GadgetGpsSpeed, 92);
  label(120, u"Track (degrees)");
  box(GadgetGpsTrack, 120);
  label(148, u"Satellites", 76);
  CreateGadget(GadgetKind::Spin, GadgetGpsSatellites, into, 90, 148, 70, 24);
  SetGadgetRange(GadgetGpsSatellites, 0, 24);
  CreateGadget(GadgetKind::Combo, GadgetGpsFix, into, 186, 148, 184, 26);
  // An item's index is the fix value itself, so the order must stay 0, 1, 2.
  for (const char16_t* fix : {u"0 No fix", u"1 GPS fix", u"2 DGPS fix"})
    AddGadgetItem(GadgetGpsFix, -1, fix);
  CreateGadget(GadgetKind::CheckBox, GadgetGpsMoving, into, 10, 178, 270, 22,
               u"Moving (along the track at the speed)");
  CreateGadget(GadgetKind::Button, GadgetGpsSet, into, 290, 176, 80, 26, u"Set");
  SetGadgetToolTip(GadgetGpsSet, u"Use the numbers typed in the boxes (Enter in a box does the same)");
  CreateGadget(GadgetKind::Label, GadgetGpsStatus, into, 10, 210, 360, 66, {});
  AddKeyboardShortcut(WindowGps, KeyReturn, MenuIdGpsEnter);
  FillGpsBoxes();
  return true;
}

} // namespace

// Either route is enough: the option text, or a port number that is not 0.
int GpsConnected() { return !GpsOptionText.empty() || GpsComPort != 0; }

void AdvanceGpsNow() {
  const int64_t now = NowMs();
  // The first call only starts the clock: dt comes out as 0 and the position does not jump.
  if (GpsLastAdvance == 0) GpsLastAdvance = now;
  const double dt = double(now - GpsLastAdvance) / 1000;
  // Stored even when standing still, so that time spent at rest is not counted as travel once
  // movement starts.
  GpsLastAdvance = now;
  BoardSettings& b = Settings.Board;
  // Written as negated comparisons so that NaN stops here as well, along with zero or negative
  // speed and a clock that was set back.
  if (!GpsMoving || !(b.GpsSpeed > 0) || !(dt > 0)) return;
  // Metres covered: 10 knots for 1 second is 5.14444 m, which due north adds about 0.0000462
  // degrees of latitude.
  const double d = b.GpsSpeed * kMetresPerSecondPerKnot * dt;
  // The track runs clockwise from north, so the cosine gives the northward part and the sine the
  // eastward part; a track of 90 is due east.
  const double a = b.GpsTrack * kPi / 180;
  b.GpsLatitude += std::cos(a) * d / kMetresPerDegree;
  // Stopping short of the pole keeps the cosine in the next line away from 0, by which it would
  // divide.
  b.GpsLatitude = std::clamp(b.GpsLatitude, -89.9, 89.9);
  // Degrees of longitude shrink with the cosine of the latitude: at 60 degrees the same distance
  // covers twice as many as at the equator.
  b.GpsLongitude += std::sin(a) * d / (std::cos(b.GpsLatitude * kPi / 180) * kMetresPerDegree);
  // Far from the line a long absence could wrap more than once.
  while (b.GpsLongitude > 180) b.GpsLongitude -= 360;
  while (b.GpsLongitude < -180) b.GpsLongitude += 360;
}

void FuncGps(Value& result) {
  InitValue(result, 0);
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  const Text item = ParseIdentifier();
  if (ErrorPending) return;
  // Tested before the item is compared, so without a connection even an unknown item reports this
  // message.
  if (!GpsConnected()) {
    RaiseError(u"GPS not activated");
    return;
  }
  // A program sees the movement this way even when the GPS window is closed.
  AdvanceGpsNow();
  const BoardSettings& b = Settings.Board;
  const int64_t utc = CurrentUtcDate();
  // The zone is in hours and may be a fraction: 5.5 adds 19800 seconds. It shifts DATE and TIME
  // only; JULIAN and SIDEREAL work from UTC.
  const int64_t local = utc + RoundToInt64(GpsTimeZone * 3600);
  // Without a fix the position, altitude, speed and track read 0. The other items do not depend on
  // it, and SIDEREAL still uses the stored longitude.
  const bool fix = b.GpsFix > 0;
  if (item == u"LATITUDE") InitValue(result, fix ? b.GpsLatitude : 0);
  else if (item == u"LONGITUDE") InitValue(result, fix ? b.GpsLongitude : 0);
  else if (item == u"ALTITUDE") InitValue(result, fix ? b.GpsAltitude : 0);
  else if (item == u"SPEED") InitValue(result, fix ? b.GpsSpeed : 0);
  else if (item == u"TRACK") InitValue(result, fix ? b.GpsTrack : 0);
  else if (item == u"FIX") InitValue(result, b.GpsFix);
  else if (item == u"VALID") InitValue(result, fix ? 1 : 0);
  else if (item == u"SATELLITES") InitValue(result, b.GpsSatellites);
  else if (item == u"DOP") InitValue(result, GpsDop);
  else if (item == u"GEOID") InitValue(result, GpsGeoid);
  else if (item == u"DATE") StringValue(result, FormatClockDate(local));
  else if (item == u"TIME") StringValue(result, FormatClockTime(local));
  else if (item == u"JULIAN") InitValue(result, JulianDateFromUnix(utc));
  else if (item == u"SIDEREAL") InitValue(result, SiderealTimeFromUnix(utc, b.GpsLongitude));
  else {
    RaiseError(u"Use GPS(LATITUDE | LONGITUDE | ALTITUDE | DATE | TIME | SPEED | TRACK | FIX | "
               u"SATELLITES | DOP | GEOID | VALID | SIDEREAL | JULIAN)");
    return;
  }
  if (!AcceptToken(")")) RaiseError(u"Expected )");
}

void CmdOptionGps() {
  if (!CommandBoxActive) {
    RaiseError(u"Invalid in a program");
    return;
  }
  BoardSettings& b = Settings.Board;
  if (MatchKeyword(std::string_view("DISABLE"))) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // -1 stands for no pin. The baud rate and the position stay as they were.
    b.GpsTxPin = b.GpsRxPin = -1;
    ReportKeptOptions();
    return;
  }
  const std::u16string_view usage = u"Use OPTION GPS tx_pin, rx_pin [, baud] or OPTION GPS DISABLE";
  const int tx = ParsePinArgument();
  if (ErrorPending) return;
  if (!ExpectComma(usage)) return;
  const int rx = ParsePinArgument();
  if (ErrorPending) return;
  int64_t baud = 9600;
  if (AcceptToken(",")) {
    // A fraction is rounded, so 9600.4 becomes 9600.
    baud = RoundToInt64(EvaluateNumber());
    if (ErrorPending) return;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (tx < 0 || tx >= kPinCount || rx < 0 || rx >= kPinCount || tx == rx) {
    RaiseError(u"OPTION GPS: two different GP pins (a UART pair, e.g. GP0, GP1)");
    return;
  }
  // Both pins are checked before either is stored, so a refusal leaves the earlier pair whole.
  if (!CheckPinFree(tx, u"GPS ") || !CheckPinFree(rx, u"GPS ")) return;
  b.GpsTxPin = tx;
  b.GpsRxPin = rx;
  // A rate out of range is limited, not refused: 0 becomes 1. Limiting in 64 bits first makes the
  // narrowing to int exact.
  b.GpsBaud = int(std::clamp<int64_t>(baud, 1, 100000000));
  ReportKeptOptions();
}

void ShowGpsWindow(int show) {
  if (show) {
    if (!WindowExists(WindowGps) && !BuildGpsWindow()) return;
    // Filled in before the window is shown, so it does not appear with an old status.
    RefreshGpsWindowStatus();
    if (GetWindowState(WindowGps) == WindowState::Minimized)
      SetWindowState(WindowGps, WindowState::Normal);
    HideWindow(WindowGps, false, false);
  } else if (WindowExists(WindowGps)) {
    HideWindow(WindowGps, true);
  }
  // Reached after showing and after hiding, but not when the window could not be built.
  Host.UpdateMenuChecks();
}

void RefreshGpsWindowStatus() {
  if (!WindowExists(WindowGps)) return;
  const BoardSettings& b = Settings.Board;
  Text status = u"UTC " + FormatClockDateTime(CurrentUtcDate()) + u"    ";
  status += b.GpsFix < 1 ? Text(u"NO FIX (GPS(VALID) = 0)")
                         : u"fix, " + Decimal(b.GpsSatellites) + u" satellites";
  status += u"\nNow at " + Fixed(b.GpsLatitude, 6) + u", " + Fixed(b.GpsLongitude, 6);
  // With both connections present, OPTION GPS is the one shown.
  if (!GpsOptionText.empty())
    status += u"\nOPTION GPS " + GpsOptionText + u"  (TX, RX, baud)";
  else if (GpsComPort)
    status += u"\nOPEN \"COM" + Decimal(GpsComPort) + u":\" AS GPS (this run)";
  else
    status += u"\nNot connected: type OPTION GPS GP4, GP5 at the prompt (or OPEN ... AS GPS in "
              u"the program)";
  SetGadgetText(GadgetGpsStatus, status);
  // Movement changes only the latitude and longitude, so the other boxes keep what the user typed.
  // The box being typed in is skipped, or each tick would overwrite the entry.
  if (GpsMoving) {
    const int typing = GetActiveGadget();
    if (typing != GadgetGpsLatitude) SetGadgetText(GadgetGpsLatitude, Fixed(b.GpsLatitude, 6));
    if (typing != GadgetGpsLongitude)
      SetGadgetText(GadgetGpsLongitude, Fixed(b.GpsLongitude, 6));
  }
}

void ApplyGpsWindowValues() {
  if (!WindowExists(WindowGps)) return;
  // Settles the time up to now at the old speed and track. Without it the next advance would apply
  // the new ones to time that passed before Set.
  AdvanceGpsNow();
  BoardSettings& b = Settings.Board;
  b.GpsLatitude = std::clamp(BoxNumber(GadgetGpsLatitude), -90.0, 90.0);
  b.GpsLongitude = BoxNumber(GadgetGpsLongitude);
  b.GpsAltitude = BoxNumber(GadgetGpsAltitude);
  b.GpsSpeed = BoxNumber(GadgetGpsSpeed);
  // fmod keeps the sign, so -90 stays -90 and becomes 270 below, while 450 becomes 90.
  double track = std::fmod(BoxNumber(GadgetGpsTrack), 360.0);
  if (track < 0) track += 360;
  b.GpsTrack = track;
  b.GpsSatellites = std::clamp(GetGadgetState(GadgetGpsSatellites), 0, 24);
  b.GpsFix = std::clamp(GetGadgetState(GadgetGpsFix), 0, 2);
  GpsMoving = GetGadgetState(GadgetGpsMoving) ? 1 : 0;
  RefreshGpsWindowStatus();
}

void GpsTimerTick() {
  // Skipping ticks while hidden loses no movement, because the next advance covers the whole gap
  // in one step.
  if (!WindowExists(WindowGps) || !IsWindowVisible(WindowGps)) return;
  AdvanceGpsNow();
  RefreshGpsWindowStatus();
}

} // namespace tav
