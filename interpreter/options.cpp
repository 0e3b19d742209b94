// The OPTION statement.
#include "interpreter/options.h"

#include <vector>

#include "audio/audio.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/text.h"
#include "display/display.h"
#include "hardware/gps.h"
#include "hardware/hardware.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/program_commands.h"
#include "core/board_commands.h"
#include "core/settings_record.h"
#include "core/host.h"
#include "wifi/wifi.h"

namespace tav {

namespace {

// OPTION AUTORUN ON | OFF | slot
void OptionAutorun() {
  if (MatchKeyword(std::string_view("ON"))) {
    Settings.Board.AutorunSetting = u"On";
  } else if (MatchKeyword(std::string_view("OFF"))) {
    Settings.Board.AutorunSetting = u"Off";
  } else {
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (!ErrorPending) {
      if (n < 1 || n > 3)
        RaiseError(u"OPTION AUTORUN must be ON, OFF or a flash slot 1 to 3");
      else
        Settings.Board.AutorunSetting = Utf8ToText(std::to_string(n));
    }
  }
  Host.RefreshPicoDeviceWindow();
}

// OPTION LCDPANEL DISABLE | panel [, orientation [, pins ...]]: the board's further
// arguments (its pins) mean nothing here and are left out before the display reads
// the statement.
void OptionLcdPanel() {
  std::vector<Text> parts;
  SplitArguments(RestOfStatement(), parts);
  Text kept = parts[0];
  if (parts.size() > 1) kept += u", " + parts[1];
  SetStatementText(kept);
  CmdOptionLcdPanel();
}

// OPTION WIFI ssid$ [, password$ [, name$ [, ip$]]]
void OptionWifi() {
  if (!IsWebMiteBoard) {
    RaiseError(u"OPTION WIFI is only on the WebMite");
    return;
  }
  const Text ssid = EvaluateString();
  Text password;
  Text ip;
  if (!ErrorPending && AcceptToken(std::string_view(","))) {
    password = EvaluateString();
    if (!ErrorPending && AcceptToken(std::string_view(","))) {
      EvaluateString(); // the board's host name: no use here
      if (!ErrorPending && AcceptToken(std::string_view(","))) ip = EvaluateString();
    }
  }
  if (ErrorPending) return;
  Settings.Wifi.WifiSsid = ssid;
  Settings.Wifi.WifiPassword = password;
  if (!ip.empty()) Settings.Wifi.WifiIp = ip;
  // A refused connection is no error: the program goes on unconnected, as on the board.
  if (!WifiConnect(ssid, password, 1).empty())
    Host.SetStatusText(u"OPTION WIFI: could not connect to " + ssid + u" (see the WiFi Sim window)");
}

} // namespace

// OPTION LIST | EXPLICIT | DEFAULT type | BASE n | ANGLE DEGREES|RADIANS | AUTORUN ... | LCDPANEL ... | GPS ... |
//        AUDIO ... | SYSTEM I2C|SPI ... | SDCARD ... | WIFI ... | (others: ignored)
void CmdOption(std::u16string_view rest) {
  SetStatementText(rest);
  if (MatchKeyword(std::string_view("LIST"))) {
    CmdOptionList();
  } else if (MatchKeyword(std::string_view("EXPLICIT"))) {
    OptionExplicit = 1;
  } else if (MatchKeyword(std::string_view("DEFAULT"))) {
    if (MatchKeyword(std::string_view("INTEGER")))
      OptionDefault = 1;
    else if (MatchKeyword(std::string_view("STRING")))
      OptionDefault = 2;
    else
      OptionDefault = 0;
  } else if (MatchKeyword(std::string_view("BASE"))) {
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (ErrorPending) return;
    if (n != 0 && n != 1)
      RaiseError(u"OPTION BASE must be 0 or 1");
    else {
      OptionBase = n;
      ++ArrayShapeChanges;
    }
  } else if (MatchKeyword(std::string_view("ANGLE"))) {
    if (MatchKeyword(std::string_view("DEGREES")))
      OptionAngleDegrees = 1;
    else if (MatchKeyword(std::string_view("RADIANS")))
      OptionAngleDegrees = 0;
    else
      RaiseError(u"OPTION ANGLE must be DEGREES or RADIANS");
  } else if (MatchKeyword(std::string_view("AUTORUN"))) {
    OptionAutorun();
  } else if (MatchKeyword(std::string_view("LCDPANEL"))) {
    OptionLcdPanel();
  } else if (MatchKeyword(std::string_view("GPS"))) {
    CmdOptionGps();
  } else if (MatchKeyword(std::string_view("AUDIO"))) {
    CmdOptionAudio();
  } else if (MatchKeyword(std::string_view("SYSTEM"))) {
    if (MatchKeyword(std::string_view("I2C")))
      CmdOptionSystemI2c();
    else if (MatchKeyword(std::string_view("SPI")))
      CmdOptionSystemSpi();
  } else if (MatchKeyword(std::string_view("SDCARD"))) {
    CmdOptionSdcard();
  } else if (MatchKeyword(std::string_view("WIFI"))) {
    OptionWifi();
  }
  // Any other option of the real board has no meaning in the simulation.
}

} // namespace tav
