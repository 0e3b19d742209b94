// The program as I2C slave (I2C SLAVE and I2C2 SLAVE) and the I2C master window (22), in
// which the user plays the master: the window's Write and Read raise the program's
// receive and send interrupts.
#include <ctime>

#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "language/builtin_library.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"
#include "core/run_state.h"

namespace tav {

namespace {

Text BusName(int bus) { return bus == 2 ? u"I2C2" : u"I2C"; }

// An empty name fails first, so OPEN refuses a statement whose routine names are missing.
// Otherwise the name must be known as a routine or as a label.
bool IsRoutineName(const Text& name) {
  return !name.empty() && (RoutineLines.Contains(name) || LabelMap.Contains(name));
}

// One byte of the master window's box: &H.. or 0x.. hex, $ hex, % binary, else a number.
int64_t MasterByteValue(const Text& field) {
  // Reads digits up to the first character that is not one in this base, so "1F" in base 16 gives
  // 1 * 16 + 15 = 31 and an empty string gives 0. Letters must already be upper case, which
  // I2cMasterWriteRequest sees to. The mask keeps a long digit string from overflowing.
  auto digits = [](std::u16string_view s, int base) {
    int64_t n = 0;
    for (char16_t c : s) {
      int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
      if (d >= base) break;
      n = (n * base + d) & 0xFFFFFFFF;
    }
    return n;
  };
  const std::u16string_view f = field;
  if (f.starts_with(u"&H") || f.starts_with(u"0X")) return digits(f.substr(2), 16);
  if (f.starts_with(u"$")) return digits(f.substr(1), 16);
  if (f.starts_with(u"%")) return digits(f.substr(1), 2);
  return TruncToInt64(LeadingDecimalNumber(f));
}

// Each byte brings its own leading blank, so callers append the result straight after a word:
// "Master wrote 01 02 03".
Text BytesText(const std::vector<uint8_t>& bytes) {
  Text out;
  for (uint8_t b : bytes) out += u" " + HexDigits(b, 2);
  return out;
}

// The window is hidden, not closed, so its boxes and log are still there when ShowI2cMasterWindow
// brings it back.
void HideMasterWindow() {
  if (WindowExists(WindowI2cMaster)) HideWindow(WindowI2cMaster, true);
}

// The hooks are set as a side effect of initialising this constant, so no start-up code has to
// call into this file. The constant's own value carries no information.
const bool kHooksRegistered = [] {
  HardwareHooks.ResetI2cSlaveAndWii = ResetI2cSlave;
  HardwareHooks.ResetWiiAndI2cMaster = HideMasterWindow;
  return true;
}();

} // namespace

// I2C SLAVE OPEN addr, send_int, rcv_int | WRITE n, data ... | READ max, buffer, received |
// CLOSE (the cursor stands after SLAVE)
void CmdI2cSlave(int bus) {
  const Text name = BusName(bus);
  const Text word = ParseIdentifier();
  if (word == u"OPEN") {
    // The whole statement is parsed and checked before any slave state changes, so a refused OPEN
    // leaves an already open slave as it was.
    const Text usage = u"Use " + name + u" SLAVE OPEN addr, send_int, rcv_int";
    const int64_t address = EvaluateInteger();
    if (ErrorPending || !ExpectComma(usage)) return;
    const Text send = ParseIdentifier();
    if (!ExpectComma(usage)) return;
    const Text receive = ParseIdentifier();
    ExpectEndOfStatement();
    if (ErrorPending) return;
    if (address < 1 || address > 127) {
      RaiseError(name + u" SLAVE: the address must be 1 to 127");
      return;
    }
    // Both routines must exist at OPEN time, because the window's buttons later mark them as
    // pending without looking them up again.
    for (const Text* routine : {&send, &receive}) {
      if (!IsRoutineName(*routine)) {
        RaiseError(u"Interrupt routine " + *routine + u" not found");
        return;
      }
    }
    I2cSlaveOpen = 1;
    I2cSlaveBus = bus;
    I2cSlaveAddress = int(address);
    I2cSlaveSendSub = send;
    I2cSlaveReceiveSub = receive;
    // Bytes and requests left from an earlier OPEN must not reach the new session.
    I2cSlaveRxBytes.clear();
    I2cMasterRequestCount = 0;
    // The window comes first: I2cSlaveLog writes into its list and drops the line if the list does
    // not exist.
    ShowI2cMasterWindow();
    const Text opened = name + u" SLAVE OPEN &H" + HexDigits(address, 2);
    I2cSlaveLog(opened);
    Host.LogActivity(opened + u": use the I2C master window");
    return;
  }
  if (word == u"CLOSE") {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    I2cSlaveOpen = 0;
    // An interrupt raised just before CLOSE is withdrawn. Unread bytes stay queued, but READ
    // refuses them while the slave is closed and the next OPEN clears them.
    I2cSlaveSendPending = I2cSlaveReceivePending = 0;
    I2cSlaveLog(name + u" SLAVE CLOSE");
    return;
  }
  if (word == u"WRITE" || word == u"READ") {
    if (!I2cSlaveOpen) {
      RaiseError(name + u" SLAVE is not open");
      return;
    }
    if (word == u"WRITE") {
      const int64_t count = EvaluateInteger();
      if (ErrorPending || !ExpectComma(u"Use " + name + u" SLAVE WRITE n, data ...")) return;
      std::vector<uint8_t> bytes;
      CollectByteArguments(count, bytes);
      ExpectEndOfStatement();
      if (ErrorPending) return;
      I2cSlaveLog(u"Pico sent" + BytesText(bytes));
      // One WRITE settles the master's request whatever its length: after a request for 4 bytes, a
      // WRITE of 2 also sets the count back to 0.
      I2cMasterRequestCount = 0;
      return;
    }
    const Text usage = u"Use " + name + u" SLAVE READ max, buffer, received";
    const int64_t most = EvaluateInteger();
    if (ErrorPending || !ExpectComma(usage)) return;
    std::vector<uint8_t> taken;
    // Bytes leave in the order the master wrote them, at most as many as asked for. With 5 queued
    // and a maximum of 3, the first 3 are taken and 2 wait for the next READ.
    while (int64_t(taken.size()) < most && !I2cSlaveRxBytes.empty()) {
      taken.push_back(I2cSlaveRxBytes.front());
      I2cSlaveRxBytes.erase(I2cSlaveRxBytes.begin());
    }
    const size_t received = taken.size();
    // The buffer argument still has to be parsed and filled when nothing has arrived, so a single
    // 0 stands in. The true count was saved before this and is reported as 0.
    if (taken.empty()) taken.push_back(0);
    ReceiveIntoVariable(taken);
    VarRef count;
    if (!ErrorPending && ExpectComma(usage)) count = ParseVariableRef();
    if (count && !ErrorPending) ExpectEndOfStatement();
    if (ErrorPending || !count) {
      // A refused READ takes nothing from the master.
      I2cSlaveRxBytes.insert(I2cSlaveRxBytes.begin(), taken.begin(), taken.begin() + long(received));
      return;
    }
    AssignNumber(count, double(received));
    return;
  }
  RaiseError(u"Use " + name + u" SLAVE OPEN | WRITE | READ | CLOSE");
}

// Goes further than SLAVE CLOSE: it also forgets the routines, the address and the unread bytes.
// The window is hidden by a hook of its own.
void ResetI2cSlave() {
  I2cSlaveOpen = 0;
  I2cSlaveBus = 1;
  I2cSlaveAddress = 0;
  I2cSlaveRxBytes.clear();
  I2cMasterRequestCount = 0;
  I2cSlaveReceivePending = I2cSlaveSendPending = 0;
  I2cSlaveReceiveSub.clear();
  I2cSlaveSendSub.clear();
}

void I2cSlaveLog(const Text& text) {
  // The slave can be used without its window, so a missing list just means no log.
  if (!GadgetExists(GadgetI2cMasterList)) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  const int row = AddGadgetItem(GadgetI2cMasterList, -1, Utf8ToText(stamp) + u"  " + text);
  // Selecting the new row keeps the latest entry marked.
  if (row >= 0) SetGadgetState(GadgetI2cMasterList, row);
}

// Builds the window on the first call and reuses it afterwards. The label is rewritten on each
// call because every OPEN may bring another address.
void ShowI2cMasterWindow() {
  if (!WindowExists(WindowI2cMaster)) {
    // Created invisible, so it is not seen until its controls are in place and the label is set.
    const uint32_t flags = WindowTitleBar | WindowSystemMenu | WindowMinimizeBox | WindowInvisible |
                           WindowParentCentered;
    if (OpenWindow(WindowI2cMaster, 0, 0, 460, 300, u"Tavrino - I2C master (for I2C SLAVE)", flags,
                   WindowExists(WindowMain) ? WindowMain : -1) < 0)
      return;
    const GadgetParent into(WindowI2cMaster);
    CreateGadget(GadgetKind::Label, GadgetI2cMasterLabel, into, 10, 8, 440, 36, {});
    CreateGadget(GadgetKind::TextField, GadgetI2cMasterWriteData, into, 10, 50, 290, 24,
                 u"1, 2, 3");
    CreateGadget(GadgetKind::Button, GadgetI2cMasterWrite, into, 306, 50, 144, 26,
                 u"Write to the Pico");
    CreateGadget(GadgetKind::TextField, GadgetI2cMasterReadCount, into, 10, 82, 60, 24, u"4");
    CreateGadget(GadgetKind::Button, GadgetI2cMasterRead, into, 306, 82, 144, 26,
                 u"Read from the Pico");
    CreateGadget(GadgetKind::ListView, GadgetI2cMasterList, into, 10, 116, 440, 174);
  }
  SetGadgetText(GadgetI2cMasterLabel,
                u"The program is I2C slave &H" + HexDigits(I2cSlaveAddress, 2) +
                    u". Bytes: decimal, &H.. or 0x.., with commas. Left box below: "
                    u"how many to read");
  if (GetWindowState(WindowI2cMaster) == WindowState::Minimized)
    SetWindowState(WindowI2cMaster, WindowState::Normal);
  HideWindow(WindowI2cMaster, false, false);
}

// Plays a master's write: the bytes join the queue that SLAVE READ empties, then the receive
// interrupt is marked. The mark is a flag, not a count, so two writes before the routine runs give
// one interrupt with both sets of bytes queued.
void I2cMasterWriteRequest() {
  if (!I2cSlaveOpen) {
    I2cSlaveLog(u"The program has no I2C SLAVE OPEN");
    return;
  }
  Text text = GetGadgetText(GadgetI2cMasterWriteData);
  // Blanks count as separators too. "1, 2 &H03" becomes "1,,2,&H03", and the empty field is
  // skipped below, leaving 01 02 03.
  for (char16_t& c : text)
    if (c == u' ' || c == u'\t') c = u',';
  std::vector<uint8_t> bytes;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(u',', from);
    const Text field = UpperText(
        TrimSpaces(std::u16string_view(text).substr(from, comma == Text::npos ? Text::npos : comma - from)));
    // Only the low 8 bits are sent, so 300 goes out as 44 (2C hex).
    if (!field.empty()) bytes.push_back(uint8_t(MasterByteValue(field) & 0xFF));
    if (comma == Text::npos) break;
    from = comma + 1;
  }
  if (bytes.empty()) return;
  I2cSlaveRxBytes.insert(I2cSlaveRxBytes.end(), bytes.begin(), bytes.end());
  I2cSlaveLog(u"Master wrote" + BytesText(bytes));
  if (!I2cSlaveReceiveSub.empty()) I2cSlaveReceivePending = 1;
  SignalInterrupt();
}

void I2cMasterReadRequest() {
  if (!I2cSlaveOpen) {
    I2cSlaveLog(u"The program has no I2C SLAVE OPEN");
    return;
  }
  const double asked = LeadingDecimalNumber(TrimSpaces(GetGadgetText(GadgetI2cMasterReadCount)));
  // The limits are tested before the conversion to int, which could not hold a huge number. 0
  // becomes 1, 2.7 becomes 2 and 2000000 becomes 1000000.
  const int n = asked >= 1 && asked <= 1e6 ? int(asked) : asked > 1e6 ? 1000000 : 1;
  I2cMasterRequestCount = n;
  I2cSlaveLog(u"Master asks for " + FormatNumber(double(n)) + u" byte(s)");
  if (!I2cSlaveSendSub.empty()) I2cSlaveSendPending = 1;
  SignalInterrupt();
}

// Returns 1 for the controls of this window, including those that need no action, and 0 to leave
// the event to the caller.
int HandleI2cMasterGadget(int gadget) {
  switch (gadget) {
  case GadgetI2cMasterWrite: I2cMasterWriteRequest(); return 1;
  case GadgetI2cMasterRead: I2cMasterReadRequest(); return 1;
  case GadgetI2cMasterLabel:
  case GadgetI2cMasterWriteData:
  case GadgetI2cMasterReadCount:
  case GadgetI2cMasterList: return 1;
  default: return 0;
  }
}

} // namespace tav
