// MOUSE and DEVICE( ): the mouse is the one over the Display window, whatever the channel.
#include "hardware/mouse.h"

#include "core/host.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "hardware/gamepad.h"
#include "hardware/hardware.h"
#include "hardware/wii.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"

namespace tav {

// Handles the MOUSE statement and the DEVICE( ) function over state kept elsewhere. MOUSE
// INTERRUPT only sets or clears the handler name and its pending flag, while OPEN and CLOSE just
// write to the Activity log. DEVICE( ) reads its first word and passes control to the gamepad,
// mouse or Wii reader, and the mouse reader answers from the Display window's current position and
// buttons.
void CmdMouse(std::u16string_view arguments) {
  SetStatementText(arguments);
  const Text word = ParseIdentifier();
  if (ErrorPending) return;
  if (word == u"OPEN" || word == u"CLOSE") {
    RestOfStatement();
    Host.LogActivity(u"MOUSE " + word + u": Tavrino's mouse is the mouse on the Display window");
    return;
  }
  if (word != u"INTERRUPT") {
    RaiseError(u"Use MOUSE OPEN | INTERRUPT ENABLE | INTERRUPT DISABLE");
    return;
  }
  const Text action = ParseIdentifier();
  if (ErrorPending) return;
  if (action == u"ENABLE") {
    // MOUSE INTERRUPT ENABLE 2, CLICKED: every channel is the same mouse.
    if (IsDigitChar(PeekNextCode())) {
      // The channel number is discarded, but it must be evaluated to bring the cursor to the
      // comma.
      EvaluateInteger();
      if (ErrorPending || !ExpectComma(u"Use MOUSE INTERRUPT ENABLE handler or MOUSE INTERRUPT "
                                       u"DISABLE"))
        return;
    }
    const Text handler = ParseDeviceInterruptRoutine();
    if (ErrorPending) return;
    RestOfStatement();
    // Stored only after the routine has parsed without error, so a bad name keeps the previous
    // handler. Clearing the flag stops an earlier event from running the new one.
    MouseInterruptSub = handler;
    MouseInterruptPending = 0;
  } else if (action == u"DISABLE") {
    RestOfStatement();
    MouseInterruptSub.clear();
    MouseInterruptPending = 0;
  } else {
    RaiseError(u"Use MOUSE INTERRUPT ENABLE handler or MOUSE INTERRUPT DISABLE");
  }
}

void FuncDeviceMouse(Value& result) {
  if (!IsUsbBoard()) {
    RaiseError(u"DEVICE(MOUSE ...) needs a USB board: pick one ending in USB in the Hardware list");
    return;
  }
  int channel = 0;
  Text item;
  if (!ReadDeviceChannelItem(u"MOUSE", channel, item)) return;
  if (item == u"X") {
    InitValue(result, double(DisplayMouseX));
  } else if (item == u"Y") {
    InitValue(result, double(DisplayMouseY));
  } else if (item == u"L" || item == u"R" || item == u"M") {
    // L, R and M test bits 1, 2 and 4: a button state of 5 reads as 1 for L, 0 for R and 1 for M.
    const int bit = item == u"L" ? 1 : item == u"R" ? 2 : 4;
    InitValue(result, (DisplayMouseButtons & bit) ? 1 : 0);
  } else if (item == u"W") {
    // W is accepted as an item but reads 0 whatever the mouse does.
    InitValue(result, 0);
  } else {
    RaiseError(u"DEVICE(MOUSE n, item): items X Y L R M W");
  }
}

// GAMEPAD and MOUSE leave at once, because their functions parse the rest themselves; the Wii
// words only choose a type and share the item and bracket parsing at the end.
void FuncDevice(Value& result) {
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  const Text word = ParseIdentifier();
  if (ErrorPending) return;
  if (word == u"GAMEPAD") {
    FuncDeviceGamepad(result);
    return;
  }
  if (word == u"MOUSE") {
    FuncDeviceMouse(result);
    return;
  }
  int type = kWiiNone;
  if (word == u"NUNCHUCK") {
    type = kWiiNunchuck;
  } else if (word == u"CLASSIC") {
    type = kWiiClassic;
  } else if (word == u"WII") {
    // Plain WII means the classic controller. The optional word has to be consumed here, even when
    // CLASSIC changes nothing, or it would be read as the item.
    type = kWiiClassic;
    if (MatchKeyword("NUNCHUCK"))
      type = kWiiNunchuck;
    else
      MatchKeyword("CLASSIC");
  } else {
    RaiseError(u"Use DEVICE(WII [CLASSIC] item), DEVICE(NUNCHUCK item), DEVICE(GAMEPAD n, item) "
               u"or DEVICE(MOUSE n, item)");
    return;
  }
  const Text item = ParseIdentifier();
  if (ErrorPending) return;
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  WiiItemValue(type, item, result);
}

} // namespace tav
