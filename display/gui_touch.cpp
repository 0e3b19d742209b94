// GUI and TOUCH( ): the Display window's picture is the panel's touch screen while the left
// mouse button is held on it. GUI BITMAP draws bit patterns, GUI TEST draws a test picture or
// marks every touch, GUI INTERRUPT names the touch-down and touch-up routines.
#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "hardware/hardware.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "platform/ui/ui.h"
#include "core/run_state.h"

#include <algorithm>
#include <random>

namespace tav {

// Panel pixel under the pressed mouse button, -1 in both while nothing touches; PollDisplayTouch
// writes them and TOUCH( ) reads them.
int64_t TouchX = -1, TouchY = -1;
int TouchDown = 0;
// NowMs() time before which PollDisplayTouch returns without looking at the mouse.
int64_t TouchPollDue = 0;

namespace {

// The simulation tick polls the touch and the mouse while a program runs.
const bool HooksInstalled = [] {
    // The lambda runs once, when the program's statics are initialised; the bool exists only to
    // give it a place to run.
    HardwareHooks.PollDisplayTouch = PollDisplayTouch;
    HardwareHooks.PollDisplayMouse = PollDisplayMouse;
    return true;
}();

bool IsRoutineOrLabel(const Text &name) {
    return RoutineLines.Contains(name) || LabelMap.Contains(name);
}

// Floor of a / b for b >= 1.
int64_t FloorDivide(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so a negative a with a remainder needs one less: -1 / 4
    // gives 0 and becomes -1, while -8 / 4 stays -2.
    int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

// GUI BITMAP x, y, bits [, width [, height [, scale [, c [, bc]]]]]
void GuiBitmap() {
    if (!DisplayReady()) {
        RaiseError(DisplayNotConfigured);
        return;
    }
    const int64_t x = ClampCoord(RoundToInt64(EvaluateNumber()));
    if (ErrorPending)
        return;
    AcceptToken(",");
    const int64_t y = ClampCoord(RoundToInt64(EvaluateNumber()));
    if (ErrorPending ||
        !ExpectComma("Use GUI BITMAP x, y, bits [, width [, height [, scale [, c [, bc]]]]]"))
        return;
    Value bits;
    EvaluateExpression(bits);
    if (ErrorPending)
        return;
    const bool stringForm = bits.IsString();
    const Text text = stringForm ? bits.text : Text();
    // A number is truncated, not rounded as x and y are, and then taken as its 64-bit pattern, so
    // -1 sets every bit.
    const uint64_t number = stringForm ? 0 : uint64_t(TruncToInt64(bits.number));
    // These values stand for arguments left out. A bc of -1 means no background: clear bits then
    // leave the picture underneath untouched.
    int64_t width = 8, height = 8, scale = FontScale, c = ForeColour, bc = -1;
    ParseOptionalInteger(width);
    ParseOptionalInteger(height);
    ParseOptionalInteger(scale);
    ParseOptionalInteger(c);
    ParseOptionalInteger(bc);
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // The scale is also the divisor for FloorDivide below, which needs at least 1. A width or
    // height below 1 is no error; it just draws nothing.
    scale = ClampCoord(std::max<int64_t>(scale, 1));
    width = ClampCoord(width);
    height = ClampCoord(height);
    Image *target = FindImage(DrawTarget);
    if (target && width >= 1 && height >= 1) {
        const uint32_t ink = DisplayColour(c), paper = DisplayColour(bc);
        // Only the squares that land on the target are visited.
        const int64_t r0 = std::max<int64_t>(0, FloorDivide(-y, scale));
        // Last row that starts on the target. With Height 240, y 230 and scale 4 it is 9 / 4 = 2,
        // the row at 238. With y 240 it is floor(-1 / 4) = -1, so the loop does not run;
        // truncation would give row 0.
        const int64_t r1 =
            std::min<int64_t>(height - 1, FloorDivide(target->Height - 1 - y, scale));
        const int64_t k0 = std::max<int64_t>(0, FloorDivide(-x, scale));
        const int64_t k1 = std::min<int64_t>(width - 1, FloorDivide(target->Width - 1 - x, scale));
        // The product is taken in 128 bits because two large 64-bit sizes could overflow a 64-bit
        // result.
        const unsigned __int128 total = (unsigned __int128)width * (unsigned __int128)height;
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t k = k0; k <= k1; ++k) {
                // Bits are numbered row after row with no padding, so at width 5 the second row
                // starts at bit 5, inside the first character.
                const unsigned __int128 i = (unsigned __int128)r * (unsigned __int128)width + k;
                bool set;
                if (stringForm) {
                    // Each character holds eight bits, the highest first: bit 10 is in character 1
                    // under mask 128 >> 2 = 32. Bits past the end of the string count as clear, so
                    // a short string is allowed.
                    const unsigned __int128 at = i / 8;
                    set = at < text.size() && (text[size_t(at)] & (128u >> unsigned(i % 8)));
                } else {
                    // The last cell is bit 0, so an 8 x 8 pattern starts at bit 63 and a 3 x 3 one
                    // at bit 8. Beyond 64 cells the same 64 bits repeat.
                    set = (number >> unsigned((total - i - 1) % 64)) & 1u;
                }
                if (set)
                    RasterFillRect(*target, x + k * scale, y + r * scale, scale, scale, ink);
                else if (bc >= 0)
                    RasterFillRect(*target, x + k * scale, y + r * scale, scale, scale, paper);
            }
    }
    DisplayChanged = 1;
}

// GUI TEST TOUCH | LCDPANEL: drawn on the panel picture itself.
void GuiTest() {
    const Text word = ParseIdentifier();
    if (ErrorPending)
        return;
    if (!DisplayReady()) {
        RaiseError(DisplayNotConfigured);
        return;
    }
    // The panel picture is used whatever DrawTarget says, so the test shows even while a program
    // draws into a frame buffer.
    Image *panel = FindImage(ImageDisplayPanel);
    if (word == u"TOUCH") {
        // The panel is cleared to black first; from then on PollDisplayTouch leaves a mark at each
        // touch it sees.
        RasterFillRect(*panel, 0, 0, DisplayWidth, DisplayHeight, 0);
        TouchTestMode = 1;
        ShowDisplayStatus(
            u"GUI TEST TOUCH: click on the Display window (it stops at the next RUN)");
    } else {
        // A generator of its own: the program's RND sequence stays as RANDOMIZE set it.
        static std::minstd_rand random{uint32_t(NowMs())};
        // Gives 0 to n with n included, so n must not be negative. A DisplayHeight of 240 gives
        // radii from 2 to 62 below.
        auto upTo = [](int64_t n) { return int64_t(random() % uint64_t(n + 1)); };
        for (int i = 0; i < 60; ++i) {
            const uint32_t colour = uint32_t(upTo(255) << 16 | upTo(255) << 8 | upTo(255));
            const int64_t cx = upTo(DisplayWidth), cy = upTo(DisplayHeight);
            const int64_t r = 2 + upTo(DisplayHeight / 4);
            RasterFillEllipse(*panel, cx, cy, r, r, DisplayColour(colour));
        }
    }
    DisplayChanged = 1;
}

// GUI INTERRUPT down [, up], or GUI INTERRUPT 0
void GuiInterrupt() {
    SkipBlanks();
    if (AcceptToken("0"))
        GuiDownSub.clear();
    else
        GuiDownSub = ParseIdentifier();
    // The touch-up name is dropped before the comma is looked for, so a statement with one name
    // also cancels an earlier touch-up routine.
    GuiUpSub.clear();
    if (AcceptToken(","))
        GuiUpSub = ParseIdentifier();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    // Names are checked here, when the statement runs, rather than at the first touch. The name is
    // copied before it is cleared because the message still needs it.
    if (!GuiDownSub.empty() && !IsRoutineOrLabel(GuiDownSub)) {
        const Text name = GuiDownSub;
        GuiDownSub.clear();
        RaiseError(u"GUI INTERRUPT: " + name + u" not found");
        return;
    }
    if (!GuiUpSub.empty() && !IsRoutineOrLabel(GuiUpSub)) {
        const Text name = GuiUpSub;
        GuiUpSub.clear();
        RaiseError(u"GUI INTERRUPT: " + name + u" not found");
    }
}

} // namespace

// Hands the arguments to the parser and picks the form by its first word. SetStatementText has to
// come first, since the helpers above take no text and read on from the current position.
void CmdGui(std::u16string_view args) {
    SetStatementText(args);
    const Text form = ParseIdentifier();
    if (ErrorPending)
        return;
    if (form == u"BITMAP") {
        GuiBitmap();
    } else if (form == u"CALIBRATE") {
        ShowDisplayStatus(u"GUI CALIBRATE: the Display window's mouse is the touch screen, so no "
                          u"calibration is needed");
    } else if (form == u"RESET") {
        // The word after RESET is read and nothing else happens.
        ParseIdentifier();
    } else if (form == u"TEST") {
        GuiTest();
    } else if (form == u"INTERRUPT") {
        GuiInterrupt();
    } else {
        RaiseError(
            "Use GUI BITMAP | CALIBRATE | TEST LCDPANEL | TEST TOUCH | RESET LCDPANEL | INTERRUPT");
    }
}

// TOUCH(X | Y | X2 | Y2)
void FuncTouch(Value &result) {
    // Gives the position stored by the last poll and does not read the mouse itself, so a value
    // can lag behind by one polling interval. X2 and Y2 give -1 because one mouse makes only one
    // touch.
    if (!AcceptToken("(")) {
        RaiseError("Expected (");
        return;
    }
    const Text name = ParseIdentifier();
    if (ErrorPending)
        return;
    if (!AcceptToken(")")) {
        RaiseError("Use TOUCH(X) or TOUCH(Y)");
        return;
    }
    if (name == u"X")
        InitValue(result, double(TouchX));
    else if (name == u"Y")
        InitValue(result, double(TouchY));
    else if (name == u"X2" || name == u"Y2")
        InitValue(result, -1);
    else
        RaiseError("Use TOUCH(X), TOUCH(Y), TOUCH(X2) or TOUCH(Y2)");
}

// Turns the mouse state into touch coordinates and into touch-down and touch-up events. TouchDown
// remembers the previous poll, so each event is raised on a change only, not on every poll while
// the button is held.
void PollDisplayTouch() {
    const int64_t now = NowMs();
    if (now < TouchPollDue)
        return;
    // At most one look at the mouse every 15 ms, however often the tick calls.
    TouchPollDue = now + 15;
    int dx = 0, dy = 0;
    // All three must hold, so dragging off the picture or switching to another window ends the
    // touch just as releasing the button does.
    const bool touched = GetActiveWindow() == WindowDisplay && IsLeftMouseButtonDown() &&
                         DisplayImageMousePoint(dx, dy);
    if (!touched) {
        if (TouchDown) {
            TouchDown = 0;
            if (!GuiUpSub.empty()) {
                GuiUpPending = 1;
                SignalInterrupt();
            }
        }
        TouchX = TouchY = -1;
        return;
    }
    // Window pixels become panel pixels: at zoom 2 the mouse at 101 is panel column 50. The
    // position is stored before the touch-down event is signalled, so the routine can read it.
    TouchX = dx / DisplayZoom;
    TouchY = dy / DisplayZoom;
    if (TouchTestMode) {
        if (Image *panel = FindImage(ImageDisplayPanel)) {
            // A white 3 x 3 square centred on the touched pixel. It is drawn on each poll while
            // the button is held, so a drag leaves a trail.
            RasterFillRect(*panel, TouchX - 1, TouchY - 1, 3, 3, 0xFFFFFF);
            DisplayChanged = 1;
        }
    }
    if (!TouchDown) {
        TouchDown = 1;
        if (!GuiDownSub.empty()) {
            GuiDownPending = 1;
            SignalInterrupt();
        }
    }
}

// Forgets the routines, any event still waiting for them, and the touch test. TouchDown is left
// alone, so a button held through the reset does not count as a new touch.
void ResetGuiState() {
    GuiDownSub.clear();
    GuiUpSub.clear();
    GuiDownPending = 0;
    GuiUpPending = 0;
    TouchTestMode = 0;
}

} // namespace tav
