// The pin-reserving OPTIONs kept across runs, as a real board keeps them in flash: the
// pin table is put back in line with them and each one is listed in the Activity log.
#include "hardware/hardware.h"

#include "core/host.h"
#include "core/settings_record.h"
#include "hardware/com_ports.h"
#include "language/number_format.h"

namespace tav {

namespace {

Text Gp(int gp) { return u"GP" + FormatNumber(double(gp)); }

} // namespace

std::vector<Text> KeptOptionLines() {
  const BoardSettings& b = Settings.Board;
  std::vector<Text> lines;
  if (!GpsOptionText.empty())
    lines.push_back(u"OPTION GPS " + GpsOptionText + u" (kept, as on a real Pico)");
  if (!b.AudioOptionText.empty())
    lines.push_back(u"OPTION AUDIO " + b.AudioOptionText + u" (kept, as on a real Pico)");
  if (b.SystemI2cSda >= 0)
    lines.push_back(u"OPTION SYSTEM I2C " + Gp(b.SystemI2cSda) + u", " + Gp(b.SystemI2cScl) +
                    u" (kept, as on a real Pico)");
  if (b.SystemSpiClk >= 0)
    lines.push_back(u"OPTION SYSTEM SPI " + Gp(b.SystemSpiClk) + u", " + Gp(b.SystemSpiMosi) +
                    u", " + Gp(b.SystemSpiMiso) + u" (kept)");
  if (b.SdCardCsPin >= 0 && b.SdCardClk < 0)
    lines.push_back(u"OPTION SDCARD " + Gp(b.SdCardCsPin) +
                    u" (kept, on the system SPI): drive B: is the Drive B folder");
  if (b.SdCardCsPin >= 0 && b.SdCardClk >= 0)
    lines.push_back(u"OPTION SDCARD " + Gp(b.SdCardCsPin) + u", " + Gp(b.SdCardClk) + u", " +
                    Gp(b.SdCardMosi) + u", " + Gp(b.SdCardMiso) +
                    u" (kept): drive B: is the Drive B folder");
  return lines;
}

void ReportKeptOptions() {
  ReclaimSystemPins();
  RefreshPinViews();
  RefreshGpsStatus();
  for (const Text& line : KeptOptionLines()) Host.LogActivity(line);
}

} // namespace tav
