// Between the display's own files: the Display window's parts that panel changes touch, the
// notices the display gives outside a running program, and the helpers the statements of
// BLIT, SPRITE, TILEMAP, FRAMEBUFFER, GUI and the picture files share.
#pragma once
#include "core/text.h"
#include "platform/ui/image.h"

#include <cstdint>
#include <string_view>

namespace tav {

struct Picture;

// Sets the panel and orientation choosers (gadgets 278, 279) to the current panel.
void SyncDisplayChoosers();
// A message box titled "Tavrino - Display" (the CS pin list's faults).
void ShowDisplayMessage(const Text& message);
void ShowDisplayStatus(const Text& message);
void LogDisplayActivity(const Text& message);
void WriteDisplayConsoleLine(const Text& message);

inline constexpr std::u16string_view DisplayNotConfigured =
    u"Display not configured: choose a panel in View > Display, or use OPTION LCDPANEL";
// A panel exists: DisplayWidth is not 0 and the panel picture is there.
bool DisplayReady();

// BLIT after its keyword (parse state set, panel tested).
void CmdBlit();
// Part of the run reset: sprites, the GUI routines and the touch test.
void ResetSpriteState();
void ResetGuiState();
// The picture a sprite was shown on is gone (a new panel remakes picture 2): hiding the
// sprite then draws nothing.
void ForgetSpriteTargets(int image);
// The automatic FRAMEBUFFER MERGE when it is due; first step of every window refresh.
void RunDueAutoMerge();
// FLASH LOAD IMAGE replaced slot's picture: the tiles cut from it are cut again.
void FreeTileImagesOfSlot(int slot);

// name$ with "." + extension added when its file part (after the last "/", "\" or ":")
// holds no ".".
Text WithDefaultExtension(std::u16string_view name, std::u16string_view extension);
// The most bytes a picture or sprite file may hold for the loads that bring it onto the
// display, into its buffers or its sprites: a 32-bit picture twice the panel's width and
// height (a 320 x 240 panel when none is set), with room for its header. The limit
// phrase of TooLargeText for it.
int64_t PictureFileLimit();
Text PictureLimitText();
// Maps name (already with its extension) through PicoPathToPcPath and reads the picture;
// false when it did not: PicoPathToPcPath's error stays pending, a missing file raises
// notFound, one larger than PictureFileLimit says so before anything is read, and one
// that is no picture it reads raises unreadable.
bool LoadProgramPicture(const Text& name, Picture& picture, const Text& notFound,
                        const Text& unreadable);

// The mouse over the Display window's picture (gadget 281), in window pixels relative to
// the touch panel's picture (several chip-select panels: MapPointToTouchPanel applied).
// 0 when the window, the picture or the panel is missing or the mouse is outside it.
int DisplayImageMousePoint(int& dx, int& dy);

} // namespace tav
