// The per-user secret store of the desktop: the Secret Service (libsecret; gnome-keyring
// or KeePassXC behind it). Values are kept under a key of ours and come back by it; the
// caller keeps only the key. libsecret is opened at the first call, so Tavrino starts
// where it is missing, and every call is bounded in time, so a service that hangs holds
// the caller for a few seconds at most.
#pragma once
#include <string>

namespace tav {

enum class SecretStatus {
    Done,        // stored, found, or forgotten
    NotFound,    // the service answered: no value under that key
    Unavailable, // no service answered (or it refused); Reason says why
};

struct SecretResult {
    SecretStatus Status = SecretStatus::Unavailable;
    std::string Reason; // for Unavailable: a short sentence, never the value
};

// Each call waits at most this long for the service; a service that did not answer in
// time is taken as gone for the rest of the run.
constexpr int kSecretStoreTimeoutMs = 10000;

// Keeps value under key (replacing what was there); label is what a keyring manager
// shows for it.
SecretResult StoreSecret(const std::string &key, const std::string &label,
                         const std::string &value);
// The value kept under key.
SecretResult LookUpSecret(const std::string &key, std::string &value);
// Removes the value under key; Done also when there was none.
SecretResult ForgetSecret(const std::string &key);

// Forgets that the service once failed to answer in time (tests).
void ResetSecretStore();

} // namespace tav
