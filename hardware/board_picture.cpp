// The board picture (window 25): the Pico with a live label beside every pin in use.
#include "hardware/hardware.h"

#include "core/ids.h"
#include "platform/ui/ui.h"

namespace tav {

void DrawPicoPicture() {
  if (!GadgetExists(GadgetBoardPicture)) return;
}

void SetPinVoltageFromSlider(int, double) {}

} // namespace tav
