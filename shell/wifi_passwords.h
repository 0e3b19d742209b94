// The WiFi Sim passwords never stand in the settings file as plain text: each is kept in
// the desktop's secret store (platform/secret) and the file holds only a reference to it.
// Where no secret store answers, a new password lives for this run only, and the window
// and the Activity log say that it was not saved; a password an older Tavrino wrote as
// plain text stays so until a secret store can take it, and the window says so.
#pragma once
#include "core/settings_record.h"
#include "core/text.h"

namespace tav {

// A value of Tavrino.ini's Password keys that starts with this is a reference, not a
// password: the rest is the key of the secret store's item, or "built-in" for the
// password the built-in network of that name comes with. Any other value is a password
// written by an older Tavrino and is used as it stands. No password of a pretend
// network plausibly starts with these words.
inline constexpr char16_t kSecretReferencePrefix[] = u"tavrino-secret:";
inline constexpr char16_t kBuiltInPasswordReference[] = u"tavrino-secret:built-in";

// After the file is read: every reference in the table (and the connection's password)
// replaced by the password it stands for; "" where that cannot be had.
void RevealWifiPasswords(WifiSettings &wifi);
// Before the file is written, on a copy of the table: every password replaced by a
// reference, storing the new ones in the secret store; "" for a password that could not
// be stored. forgetUnused also removes the stored passwords nothing refers to any more.
void ProtectWifiPasswords(WifiSettings &wifi, bool forgetUnused);
// The window changed a password: it goes to the secret store at once, so a password that
// cannot be kept is told about while the user is there.
void KeepWifiPasswordsNow();
// The same for the window's Add / Update of row: "" when its password is kept safely (or
// it has none), else what the window says about it (how long it is kept, and why).
Text KeepWifiPasswordOfRow(int row);
// 1 when the password of row stays as plain text in the settings file: an older Tavrino
// wrote it so and no secret store has taken it yet.
int WifiPasswordInTheClear(int row);
// Notes made before the Activity log existed go to it (start-up, once the log is built).
void FlushWifiPasswordNotes();
// Back to the start state (tests).
void ResetWifiPasswordStore();

} // namespace tav
