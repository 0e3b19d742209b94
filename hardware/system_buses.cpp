// The board options that reserve pins for the system buses: OPTION SYSTEM I2C, OPTION
// SYSTEM SPI and OPTION SDCARD. As on the board they are configuration commands, typed
// at the prompt only, kept in the settings and in force across RUNs; ReclaimSystemPins
// turns every kept pin option into reservations in the pin table.
#include "hardware/hardware.h"

#include <initializer_list>

#include "audio/audio.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "language/drives.h"
#include "language/number_format.h"

namespace tav {

namespace {

// Checks bus pins typed by the user, keeps them in Settings.Board as GP numbers with -1 for none,
// and later turns the kept numbers into PinTable entries. The three commands run in the same
// order: refuse inside a program, try DISABLE, parse to the end of the statement, test the pins,
// then store them and call ReportKeptOptions. Parsing failures travel through ErrorPending, so it
// is tested before a parsed value is used. The command bodies do not write PinTable themselves;
// ReclaimSystemPins does, and it clears old claims before making new ones.
bool RefusedInProgram() {
  if (CommandBoxActive) return false;
  RaiseError(u"Invalid in a program");
  return true;
}

// ", pin" as the next argument; a missing comma raises usage (unless an error is pending).
int NextPin(std::u16string_view usage) {
  // -1 stands for a failed parse here, but callers test ErrorPending rather than the value. A
  // comma with nothing after it gets the usage text too, instead of going on to ParsePinArgument.
  if (!ExpectComma(usage)) return -1;
  if (AtEndOfStatement()) {
    RaiseError(usage);
    return -1;
  }
  return ParsePinArgument();
}

bool IsGp(int gp) { return gp >= 0 && gp < kPinCount; }

void Reserve(int gp, std::u16string_view label) {
  // Numbers outside the table are ignored, so an unset pin (-1) in the settings reserves nothing
  // and cannot index PinTable.
  if (!IsGp(gp)) return;
  PinTable[gp].PinMode = kPinOwned;
  PinTable[gp].PinOwner = Text(label);
}

} // namespace

// OPTION SYSTEM I2C sda, scl [, SLOW | FAST]  |  OPTION SYSTEM I2C DISABLE
void CmdOptionSystemI2c() {
  if (RefusedInProgram()) return;
  BoardSettings& b = Settings.Board;
  if (MatchKeyword(std::string_view("DISABLE"))) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    b.SystemI2cSda = b.SystemI2cScl = -1;
    ReportKeptOptions();
    return;
  }
  const std::u16string_view usage =
      u"Use OPTION SYSTEM I2C sda_pin, scl_pin [, SLOW | FAST] or OPTION SYSTEM I2C DISABLE";
  const int sda = ParsePinArgument();
  if (ErrorPending) return;
  const int scl = NextPin(usage);
  if (ErrorPending) return;
  // The speed word is looked for only after a comma. With SLOW or FAST present the match consumes
  // it and parsing goes on; the choice is not stored.
  if (AcceptToken(",") && !MatchKeyword(std::string_view("SLOW")) &&
      !MatchKeyword(std::string_view("FAST"))) {
    RaiseError(u"OPTION SYSTEM I2C: SLOW or FAST"); // the speed has no effect here
    return;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // The range test comes before the remainder tests below, which are meaningful only for real GP
  // numbers.
  if (!IsGp(sda) || !IsGp(scl)) {
    RaiseError(u"OPTION SYSTEM I2C: GP0 to GP29");
    return;
  }
  // SDA must be even and SCL odd, and both must fall in the same half of a group of four. GP4 and
  // GP5 leave 0 and 1, so they pair; GP2 and GP3 leave 2 and 3, so they pair as well. GP4 with GP3
  // leaves 0 and 3 and is refused. The pins need not be neighbours: GP4 with GP9 passes.
  if (sda % 2 != 0 || scl % 2 != 1 || (sda % 4 > 1) != (scl % 4 > 1)) {
    RaiseError(u"OPTION SYSTEM I2C: the pins must be an I2C SDA and SCL pair, e.g. GP4, GP5 "
               u"(I2C) or GP2, GP3 (I2C2)");
    return;
  }
  // Both pins are checked before either is stored, so a refusal leaves the previous pair in force.
  // The text handed over is the start of the labels that ReclaimSystemPins writes for this bus.
  if (!CheckPinFree(sda, u"SYSI2C ") || !CheckPinFree(scl, u"SYSI2C ")) return;
  b.SystemI2cSda = sda;
  b.SystemI2cScl = scl;
  ReportKeptOptions();
}

// OPTION SYSTEM SPI clk, mosi, miso  |  OPTION SYSTEM SPI DISABLE
void CmdOptionSystemSpi() {
  if (RefusedInProgram()) return;
  BoardSettings& b = Settings.Board;
  if (MatchKeyword(std::string_view("DISABLE"))) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // A card with a CS pin but no clock of its own runs on the system SPI, so removing the bus
    // would leave that card without one.
    if (b.SdCardCsPin >= 0 && b.SdCardClk == -1) {
      RaiseError(u"The SD card uses the system SPI: OPTION SDCARD DISABLE first");
      return;
    }
    b.SystemSpiClk = b.SystemSpiMosi = b.SystemSpiMiso = -1;
    ReportKeptOptions();
    return;
  }
  const std::u16string_view usage =
      u"Use OPTION SYSTEM SPI clk_pin, mosi_pin, miso_pin or OPTION SYSTEM SPI DISABLE";
  const int clk = ParsePinArgument();
  if (ErrorPending) return;
  const int mosi = NextPin(usage);
  if (ErrorPending) return;
  const int miso = NextPin(usage);
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Pins alternate between the two SPI units in blocks of eight: GP0 to GP7 give 0, GP8 to GP15
  // give 1, GP16 to GP23 give 0 again. GP18, GP19 and GP16 all give 0 and belong together; GP18
  // with GP12 gives 0 and 1 and is refused.
  const auto block = [](int gp) { return (gp / 8) % 2; };
  if (!IsGp(clk) || !IsGp(mosi) || !IsGp(miso) || clk % 4 != 2 || mosi % 4 != 3 ||
      miso % 4 != 0 || block(clk) != block(mosi) || block(clk) != block(miso)) {
    RaiseError(u"OPTION SYSTEM SPI: the CLK, MOSI and MISO pins of one SPI, e.g. GP18, GP19, "
               u"GP16 (SPI) or GP10, GP11, GP12 (SPI2)");
    return;
  }
  // No test for repeated pins is needed, because the three remainders by 4 required above are all
  // different.
  for (int gp : {clk, mosi, miso})
    if (!CheckPinFree(gp, u"SYSSPI ")) return;
  b.SystemSpiClk = clk;
  b.SystemSpiMosi = mosi;
  b.SystemSpiMiso = miso;
  ReportKeptOptions();
}

// OPTION SDCARD cs [, clk, mosi, miso]  |  OPTION SDCARD DISABLE
void CmdOptionSdcard() {
  if (RefusedInProgram()) return;
  BoardSettings& b = Settings.Board;
  if (MatchKeyword(std::string_view("DISABLE"))) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    b.SdCardCsPin = b.SdCardClk = b.SdCardMosi = b.SdCardMiso = -1;
    CurrentDrive = 0;
    ReportKeptOptions();
    return;
  }
  const std::u16string_view usage = u"Use OPTION SDCARD cs_pin [, clk_pin, mosi_pin, miso_pin]";
  const int cs = ParsePinArgument();
  if (ErrorPending) return;
  int clk = -1, mosi = -1, miso = -1;
  // A comma after the CS pin commits the statement to all three bus pins; without one, clk, mosi
  // and miso stay -1, which is how the settings record that the card shares the system SPI.
  const bool ownPins = PeekNextCode() == u',';
  if (ownPins) {
    clk = NextPin(usage);
    if (!ErrorPending) mosi = NextPin(usage);
    if (!ErrorPending) miso = NextPin(usage);
    if (ErrorPending) return;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (!ownPins && b.SystemSpiClk < 0) {
    RaiseError(u"System SPI not configured: OPTION SYSTEM SPI first, or give OPTION SDCARD its "
               u"own pins");
    return;
  }
  if (!CheckPinFree(cs, u"SD ")) return;
  if (ownPins) {
    // Unlike the system SPI, a card's own pins have no remainder rule here, so repeats have to be
    // caught by comparing all six pairs.
    if (cs == clk || cs == mosi || cs == miso || clk == mosi || clk == miso || mosi == miso) {
      RaiseError(u"OPTION SDCARD: four different pins");
      return;
    }
    for (int gp : {clk, mosi, miso})
      if (!CheckPinFree(gp, u"SD ")) return;
  }
  b.SdCardCsPin = cs;
  b.SdCardClk = clk;
  b.SdCardMosi = mosi;
  b.SdCardMiso = miso;
  ReportKeptOptions();
}

void ReclaimSystemPins() {
  // Old claims go first. Without this pass a pin dropped from an option would keep its owner label
  // and stay reserved.
  for (int gp = 0; gp < kPinCount; ++gp) {
    if (!IsSystemOptionPin(gp)) continue;
    PinTable[gp].PinMode = kPinOff;
    PinTable[gp].PinOwner.clear();
  }
  const BoardSettings& b = Settings.Board;
  if (b.SystemSpiClk >= 0) {
    Reserve(b.SystemSpiClk, u"SYSSPI CLK");
    Reserve(b.SystemSpiMosi, u"SYSSPI MOSI");
    Reserve(b.SystemSpiMiso, u"SYSSPI MISO");
  }
  if (b.SdCardCsPin >= 0) {
    Reserve(b.SdCardCsPin, u"SD CS");
    // A card on the system SPI has -1 here and claims just its CS pin; the bus pins already carry
    // their SYSSPI labels.
    if (b.SdCardClk >= 0) {
      Reserve(b.SdCardClk, u"SD CLK");
      Reserve(b.SdCardMosi, u"SD MOSI");
      Reserve(b.SdCardMiso, u"SD MISO");
    }
  }
  if (b.SystemI2cSda >= 0 && b.SystemI2cScl >= 0) {
    Reserve(b.SystemI2cSda, u"SYSI2C SDA");
    Reserve(b.SystemI2cScl, u"SYSI2C SCL");
  }
  // Emptied first, so the text stays empty when no valid GPS pair is kept.
  GpsOptionText.clear();
  // Both pins are range-checked here because the level assignment below indexes PinTable directly,
  // without the guard inside Reserve.
  if (IsGp(b.GpsTxPin) && IsGp(b.GpsRxPin)) {
    Reserve(b.GpsTxPin, u"GPS TX");
    Reserve(b.GpsRxPin, u"GPS RX");
    PinTable[b.GpsTxPin].PinLevel = PinTable[b.GpsRxPin].PinLevel = 0;
    GpsOptionText = u"GP" + FormatNumber(b.GpsTxPin) + u", GP" + FormatNumber(b.GpsRxPin) +
                    u", " + FormatNumber(b.GpsBaud);
  }
  ClaimAudioPins(); // audio keeps its own share (and empties its text without pins)
}

} // namespace tav
