// The pin-reserving OPTIONs kept across runs, as a real board keeps them in flash: the
// pin table is put back in line with them and each one is listed in the Activity log.
#include "hardware/hardware.h"

#include "core/host.h"
#include "core/settings_record.h"
#include "hardware/com_ports.h"

namespace tav {

std::vector<Text> KeptOptionLines() {
  const BoardSettings& b = Settings.Board;
  std::vector<Text> lines;
  if (!GpsOptionText.empty())
    lines.push_back(u"OPTION GPS " + GpsOptionText + u" (kept, as on a real Pico)");
  if (!b.AudioOptionText.empty())
    lines.push_back(u"OPTION AUDIO " + b.AudioOptionText + u" (kept, as on a real Pico)");
  if (b.SystemI2cSda >= 0)
    lines.push_back(u"OPTION SYSTEM I2C " + GpName(b.SystemI2cSda) + u", " +
                    GpName(b.SystemI2cScl) + u" (kept, as on a real Pico)");
  if (b.SystemSpiClk >= 0)
    lines.push_back(u"OPTION SYSTEM SPI " + GpName(b.SystemSpiClk) + u", " +
                    GpName(b.SystemSpiMosi) + u", " + GpName(b.SystemSpiMiso) + u" (kept)");
  if (b.SdCardCsPin >= 0 && b.SdCardClk < 0)
    lines.push_back(u"OPTION SDCARD " + GpName(b.SdCardCsPin) +
                    u" (kept, on the system SPI): drive B: is the Drive B folder");
  if (b.SdCardCsPin >= 0 && b.SdCardClk >= 0)
    lines.push_back(u"OPTION SDCARD " + GpName(b.SdCardCsPin) + u", " + GpName(b.SdCardClk) +
                    u", " + GpName(b.SdCardMosi) + u", " + GpName(b.SdCardMiso) +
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
