#include "shell/wifi_passwords.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/ids.h"
#include "platform/crypto/crypto.h"
#include "platform/secret/secret_store.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {

namespace {

// A reference as read or written this run, and what it stands for.
struct KeptPassword {
    Text Reference; // as in the file
    Text Network;   // the network it belongs to
    Text Password;  // what it stands for
    bool Read;      // false: the store did not answer when it was read, so it is unknown
};
std::vector<KeptPassword> Kept;
std::vector<Text> PendingNotes;
std::vector<std::pair<Text, Text>> ToldUnsaved; // network and password already reported

void Note(const Text &text) {
    if (GadgetExists(GadgetActivityLog))
        LogActivity(text);
    else
        PendingNotes.push_back(text);
}

bool IsReference(const Text &value) {
    return value.rfind(kSecretReferencePrefix, 0) == 0;
}

std::string StoreKey(const Text &reference) {
    return TextToUtf8(reference.substr(std::char_traits<char16_t>::length(kSecretReferencePrefix)));
}

// A new reference nobody else uses: 128 random bits.
Text NewReference() {
    uint8_t bytes[16] = {};
    PlatformRandomBytes(bytes, sizeof bytes);
    static const char16_t digits[] = u"0123456789abcdef";
    Text reference = kSecretReferencePrefix;
    for (uint8_t b : bytes) {
        reference.push_back(digits[b >> 4]);
        reference.push_back(digits[b & 15]);
    }
    return reference;
}

Text BuiltInPassword(const Text &network) {
    WifiSettings builtIn;
    SetDefaultWifiNetworks(builtIn);
    for (int m = 0; m < builtIn.WifiNetworkCount; ++m)
        if (builtIn.WifiNetworkNames[m] == network)
            return builtIn.WifiNetworkPasswords[m];
    return {};
}

Text ReasonText(const SecretResult &result) {
    return Utf8ToText(result.Reason);
}

// The password a value of the file stands for. unavailable carries the store's answer
// from one reading to the next, so a store that is not there is asked once.
Text Reveal(const Text &value, const Text &network, SecretResult &unavailable) {
    if (!IsReference(value))
        return value; // a password an older Tavrino wrote as it was
    if (value == kBuiltInPasswordReference)
        return BuiltInPassword(network);
    for (const KeptPassword &k : Kept)
        if (k.Reference == value)
            return k.Password;
    std::string password;
    SecretResult result = unavailable;
    if (result.Status != SecretStatus::Unavailable)
        result = LookUpSecret(StoreKey(value), password);
    if (result.Status == SecretStatus::Done) {
        Kept.push_back({value, network, Utf8ToText(password), true});
        std::fill(password.begin(), password.end(), '\0');
        return Kept.back().Password;
    }
    if (result.Status == SecretStatus::NotFound) {
        Kept.push_back({value, network, {}, true});
        Note(u"WiFi Sim: the saved password of " + network + u" is not in the keyring any more");
        return {};
    }
    unavailable = result;
    Kept.push_back({value, network, {}, false});
    Note(u"WiFi Sim: the saved password of " + network + u" could not be read: " +
         ReasonText(result));
    return {};
}

// The reference a password is written as; "" when it could not be kept.
Text Protect(const Text &password, const Text &network, SecretResult &unavailable) {
    if (password.empty()) {
        // A password that could not be read stays referred to until it is changed.
        for (const KeptPassword &k : Kept)
            if (!k.Read && k.Network == network)
                return k.Reference;
        return {};
    }
    if (password == BuiltInPassword(network))
        return kBuiltInPasswordReference;
    for (const KeptPassword &k : Kept)
        if (k.Read && k.Network == network && k.Password == password)
            return k.Reference;
    SecretResult result = unavailable;
    const Text reference = NewReference();
    if (result.Status != SecretStatus::Unavailable) {
        std::string value = TextToUtf8(password);
        result =
            StoreSecret(StoreKey(reference), "Tavrino WiFi Sim: " + TextToUtf8(network), value);
        std::fill(value.begin(), value.end(), '\0');
    }
    if (result.Status == SecretStatus::Done) {
        Kept.push_back({reference, network, password, true});
        return reference;
    }
    unavailable = result;
    const std::pair<Text, Text> told{network, password};
    if (std::find(ToldUnsaved.begin(), ToldUnsaved.end(), told) == ToldUnsaved.end()) {
        ToldUnsaved.push_back(told);
        Note(u"WiFi Sim: the password of " + network + u" was not saved (" + ReasonText(result) +
             u"); it is kept until Tavrino closes");
    }
    return {};
}

} // namespace

void RevealWifiPasswords(WifiSettings &wifi) {
    SecretResult unavailable{SecretStatus::Done, {}};
    const int count = std::clamp(wifi.WifiNetworkCount, 0, kMaxWifiNetworks);
    for (int m = 0; m < count; ++m)
        wifi.WifiNetworkPasswords[m] =
            Reveal(wifi.WifiNetworkPasswords[m], wifi.WifiNetworkNames[m], unavailable);
    wifi.WifiPassword = Reveal(wifi.WifiPassword, wifi.WifiSsid, unavailable);
}

void ProtectWifiPasswords(WifiSettings &wifi, bool forgetUnused) {
    SecretResult unavailable{SecretStatus::Done, {}};
    const int count = std::clamp(wifi.WifiNetworkCount, 0, kMaxWifiNetworks);
    std::vector<Text> written;
    for (int m = 0; m < count; ++m) {
        wifi.WifiNetworkPasswords[m] =
            Protect(wifi.WifiNetworkPasswords[m], wifi.WifiNetworkNames[m], unavailable);
        written.push_back(wifi.WifiNetworkPasswords[m]);
    }
    // The connection's password is written from its network's row (a program's own
    // password is never saved).
    if (!forgetUnused || unavailable.Status == SecretStatus::Unavailable)
        return;
    for (size_t i = 0; i < Kept.size();) {
        const KeptPassword &k = Kept[i];
        if (k.Read && std::find(written.begin(), written.end(), k.Reference) == written.end() &&
            ForgetSecret(StoreKey(k.Reference)).Status == SecretStatus::Done) {
            Kept.erase(Kept.begin() + long(i));
            continue;
        }
        ++i;
    }
}

void KeepWifiPasswordsNow() {
    WifiSettings copy = Settings.Wifi;
    ProtectWifiPasswords(copy, false);
}

void FlushWifiPasswordNotes() {
    std::vector<Text> notes;
    notes.swap(PendingNotes);
    for (const Text &note : notes)
        Note(note);
}

void ResetWifiPasswordStore() {
    Kept.clear();
    PendingNotes.clear();
    ToldUnsaved.clear();
    ResetSecretStore();
}

} // namespace tav
