// The display state every drawing file shares.
#include "core/ids.h"
#include "core/text.h"
#include "display/display.h"
#include "display/display_internal.h"

namespace tav {

Text PanelName;
Text PanelOrientation = u"LANDSCAPE";
// While this is 0, no BLIT area counts as on the panel, and the window refresh shows an empty
// picture.
int64_t DisplayWidth = 0;
int64_t DisplayHeight = 0;
int DisplayMonochrome = 0;
int DisplayZoom = 1;
int DrawTarget = ImageDisplayPanel;
int DisplayChanged = 0;
int DisplayWindowShown = 0;
int Backlight = 100;
int TouchTestMode = 0;

// Non-zero makes the window refresh compose the stored PanelImages side by side instead of
// enlarging the one panel picture.
int PanelCount = 0;
int PanelCsPins[MaxPanels] = {};
int PanelImages[MaxPanels] = {};
int TouchPanelIndex = 0;
uint32_t SelectedPanelMask = 0;
Text LcdCsPinsText;
int (*PanelCsPinIsLowOutput)(int gp) = nullptr;

} // namespace tav

#include "display/images.h"

namespace tav {

bool DisplayReady() { return DisplayWidth != 0 && ImageExists(ImageDisplayPanel); }


} // namespace tav
