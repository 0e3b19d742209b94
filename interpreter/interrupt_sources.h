// The pending flags and routine names of the interrupt sources whose devices are
// simulated elsewhere (keypad, IR, ADC, sound, touch, sprites, controllers, I2C slave,
// PIO, the network, MATH PID). A device only raises its flag and keeps its routine's
// name here; the dispatcher (interrupts.h) serves them between two statements in its
// fixed order. Pin interrupts live in the pin table (hardware/hardware.h) and the
// ON KEY state with the dispatcher. Every flag and name here is cleared before and
// after each run (ResetInterruptSources), so no device interrupt outlives its run.
#pragma once
#include <cstdint>
#include <deque>

#include "core/text.h"

namespace tav {

// KEYPAD: the key code is stored in the program's KEYPAD variable before the routine.
inline int KeypadInterruptPending = 0;
inline Text KeypadInterruptSub;
inline Text KeypadVariable; // key of the program's KEYPAD variable
inline double KeypadKeyCode = 0;

// IR remote: device and key codes go to the variables named in IR dev, key, int.
inline int IrInterruptPending = 0;
inline Text IrInterruptSub;
inline Text IrDeviceVariable;
inline Text IrKeyVariable;
inline double IrDeviceCode = 0;
inline double IrKeyCode = 0;

inline int AdcInterruptPending = 0; // ADC conversion done
inline Text AdcInterruptSub;
inline int PlayInterruptPending = 0; // PLAY ended
inline Text PlayInterruptSub;
inline int GuiDownPending = 0; // touch down
inline Text GuiDownSub;
inline int GuiUpPending = 0; // touch up
inline Text GuiUpSub;
inline int SpritePending = 0; // sprite collision
inline Text SpriteInterruptSub;
inline int WiiInterruptPending = 0;
inline Text WiiInterruptSub;
inline int MouseInterruptPending = 0;
inline Text MouseInterruptSub;

// USB gamepads, channels 1..4 (index 0 unused); served 3, 4, 1, 2.
inline int GamepadInterruptPending[5] = {};
inline Text GamepadInterruptSub[5];

inline int I2cSlaveReceivePending = 0;
inline Text I2cSlaveReceiveSub;
inline int I2cSlaveSendPending = 0;
inline Text I2cSlaveSendSub;

// PIO: the routine of the state machine that raised it; empty = nothing pending.
inline Text PioPendingSub;

// WEB TCP request answered: due once the ms clock reaches TcpInterruptDueMs.
inline int TcpInterruptPending = 0;
inline int64_t TcpInterruptDueMs = 0;
inline Text TcpInterruptSub;

// MQTT and UDP messages waiting for the program, oldest first.
constexpr int kNetworkMessageMqtt = 1;
constexpr int kNetworkMessageUdp = 2;
struct NetworkMessage {
  int kind = kNetworkMessageMqtt;
  Text topic;   // MQTT
  Text address; // UDP sender
  Text text;
};
inline std::deque<NetworkMessage> NetworkMessageQueue;
inline Text MqttInterruptSub;
inline Text UdpInterruptSub;
inline Text MmTopic;   // MM.TOPIC$ of the last message served
inline Text MmAddress; // MM.ADDRESS$
inline Text MmMessage; // MM.MESSAGE$

// MATH PID channels 1..8 (index 0 unused).
constexpr int kPidChannels = 8;
inline int PidInterruptPending[kPidChannels + 1] = {};
inline Text PidInterruptSub[kPidChannels + 1];

// Clears every flag, routine name, queued message and MM. value above.
void ResetInterruptSources();

} // namespace tav
