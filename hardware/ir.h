// The infrared receiver and sender: IR dev, key, int arms the receiver on the pin SETPIN
// gave it, the IR Remote window (13) plays a 21-key NEC remote, and IR SEND logs 12-bit
// Sony codes and may loop them back to the receiver.
#pragma once
#include <string_view>

#include "core/text.h"

namespace tav {

// The variables, the routine, the codes and the pending flag live with the other
// interrupt sources (IrDeviceVariable, IrKeyVariable, IrInterruptSub, IrDeviceCode,
// IrKeyCode, IrInterruptPending); this is the rest of the receiver.
struct IrReceiverRecord {
  int Armed = 0;
  int ReceiverGp = -1;
  int LoopBack = 1; // the window's loop-back box; not saved
};
inline IrReceiverRecord IrReceiver;
inline int IrRemoteShown = 0; // the IR Remote window is shown

// The remote's key names and NEC command codes, in button order, three per row.
extern const char16_t* const IrKeyNames[21];
extern const int IrKeyCodes[21];

// IR CLOSE | IR SEND pin, dev, key | IR dev, key, int
void CmdIr(std::u16string_view arguments);
// The IR Remote window's key buttons: sends key index (0 to 20) with the typed device code.
void SendIrRemoteKey(int index);
// The window's status line.
void RefreshIrReceiverStatus();
// A time-stamped line at the end of the window's log (at most 200 lines kept).
void LogIrEvent(const Text& text);
// Disarms the receiver (IR CLOSE, and around every run).
void CloseIrReceiver();
// 1 shows the IR Remote window (restored, with a fresh status line), 0 hides it; the
// View menu ticks follow. Nothing when the window does not exist.
void ShowIrRemoteWindow(int show);
// The window's key buttons and loop-back box: 1 when gadget is one of them.
int HandleIrRemoteGadget(int gadget);

} // namespace tav
