// Read-outs of board options and devices for MM.INFO.
#include "hardware/hardware.h"

#include "core/board_commands.h"
#include "core/settings_record.h"

namespace tav {

Text SystemI2cBusName() {
    const int sda = Settings.Board.SystemI2cSda;
    if (sda < 0)
        return u"Not set";
    return sda % 4 == 0 ? u"I2C" : u"I2C2";
}

int IsUsbBoard() { return UpperText(BoardName).find(u"USB") != Text::npos ? 1 : 0; }

} // namespace tav
