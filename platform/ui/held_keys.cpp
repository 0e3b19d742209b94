/*
 * Records held keys and switched-on lock keys in two separate tables, so releasing all keys leaves
 * the lock states alone.
 */
#include "platform/ui/held_keys.h"

namespace tav {

namespace {

bool Held[kVirtualKeyCount] = {};
bool LockOn[kVirtualKeyCount] = {};

bool InRange(int key) { return key > 0 && key < kVirtualKeyCount; }

// The plain key of a sided modifier: held while either side is.
void UpdatePlainModifier(int plain, int left, int right) {
  Held[plain] = Held[left] || Held[right];
}

} // namespace

void SetKeyHeld(int key, bool held) {
  if (!InRange(key)) return;
  Held[key] = held;
  // Recomputed from the sides on each call: letting go of LShift (160) while RShift (161) is down
  // keeps Shift (16) held, and a value set directly on 16 is overwritten.
  UpdatePlainModifier(vk::Shift, vk::LShift, vk::RShift);
  UpdatePlainModifier(vk::Control, vk::LControl, vk::RControl);
  UpdatePlainModifier(vk::Menu, vk::LMenu, vk::RMenu);
}

bool IsKeyHeld(int key) { return InRange(key) && Held[key]; }

void SetLockKeyOn(int key, bool on) {
  if (InRange(key)) LockOn[key] = on;
}

bool IsLockKeyOn(int key) { return InRange(key) && LockOn[key]; }

void ReleaseAllKeys() {
  for (bool& held : Held) held = false;
}

} // namespace tav
