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
using NetworkPassword = std::pair<Text, Text>;

// How the last pass wrote a password that is not protected.
struct Unprotected {
    NetworkPassword Pair;
    bool InTheClear; // false: not written at all, kept for this run only
    Text Reason;     // why no secret store took it
};

std::vector<KeptPassword> Kept;
// Values read as plain text (an older Tavrino wrote them): they stay so in the file until
// a secret store takes them, as the file is the only place that has them.
std::vector<NetworkPassword> ReadInTheClear;
std::vector<Unprotected> LastPass;
std::vector<Text> PendingNotes;
std::vector<NetworkPassword> ToldUnsaved; // network and password already reported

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
    if (!IsReference(value)) {
        // A password an older Tavrino wrote as it was.
        const NetworkPassword pair{network, value};
        if (!value.empty() &&
            std::find(ReadInTheClear.begin(), ReadInTheClear.end(), pair) == ReadInTheClear.end())
            ReadInTheClear.push_back(pair);
        return value;
    }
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

void NoteOnce(const NetworkPassword &pair, const Text &text) {
    if (std::find(ToldUnsaved.begin(), ToldUnsaved.end(), pair) != ToldUnsaved.end())
        return;
    ToldUnsaved.push_back(pair);
    Note(text);
}

// The reference a password is written as; the password itself when it was read as plain
// text and no store takes it; "" when it could not be kept.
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
    const NetworkPassword pair{network, password};
    const bool inTheClear =
        std::find(ReadInTheClear.begin(), ReadInTheClear.end(), pair) != ReadInTheClear.end();
    LastPass.push_back({pair, inTheClear, ReasonText(result)});
    if (inTheClear) {
        NoteOnce(pair, u"WiFi Sim: the password of " + network + u" is not protected (" +
                           ReasonText(result) +
                           u"); it stays as plain text in the settings file until a keyring "
                           u"can take it");
        return password;
    }
    NoteOnce(pair, u"WiFi Sim: the password of " + network + u" was not saved (" +
                       ReasonText(result) + u"); it is kept until Tavrino closes");
    return {};
}

const Unprotected *FindUnprotected(int row) {
    const WifiSettings &w = Settings.Wifi;
    if (row < 0 || row >= std::min(w.WifiNetworkCount, kMaxWifiNetworks))
        return nullptr;
    const NetworkPassword pair{w.WifiNetworkNames[row], w.WifiNetworkPasswords[row]};
    for (const Unprotected &u : LastPass)
        if (u.Pair == pair)
            return &u;
    return nullptr;
}

} // namespace

void RevealWifiPasswords(WifiSettings &wifi) {
    SecretResult unavailable{SecretStatus::Done, {}};
    const int count = std::clamp(wifi.WifiNetworkCount, 0, kMaxWifiNetworks);
    for (int m = 0; m < count; ++m)
        wifi.WifiNetworkPasswords[m] =
            Reveal(wifi.WifiNetworkPasswords[m], wifi.WifiNetworkNames[m], unavailable);
    wifi.WifiPassword = Reveal(wifi.WifiPassword, wifi.WifiSsid, unavailable);
    // Plain values go to the secret store now, so the window can tell from the start
    // which ones stay unprotected.
    if (!ReadInTheClear.empty()) {
        WifiSettings copy = wifi;
        ProtectWifiPasswords(copy, false);
    }
}

void ProtectWifiPasswords(WifiSettings &wifi, bool forgetUnused) {
    SecretResult unavailable{SecretStatus::Done, {}};
    const int count = std::clamp(wifi.WifiNetworkCount, 0, kMaxWifiNetworks);
    LastPass.clear();
    std::vector<Text> written;
    std::vector<NetworkPassword> rows;
    for (int m = 0; m < count; ++m) {
        rows.push_back({wifi.WifiNetworkNames[m], wifi.WifiNetworkPasswords[m]});
        wifi.WifiNetworkPasswords[m] =
            Protect(wifi.WifiNetworkPasswords[m], wifi.WifiNetworkNames[m], unavailable);
        written.push_back(wifi.WifiNetworkPasswords[m]);
    }
    // A plain value whose network was removed or given a new password is not the file's
    // any more: typed again, it is a new password and is never written in the clear.
    std::erase_if(ReadInTheClear, [&](const NetworkPassword &pair) {
        return std::find(rows.begin(), rows.end(), pair) == rows.end();
    });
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

Text KeepWifiPasswordOfRow(int row) {
    KeepWifiPasswordsNow();
    const Unprotected *u = FindUnprotected(row);
    if (!u)
        return {};
    if (u->InTheClear)
        return u"its password is not protected (" + u->Reason +
               u"): it stays as plain text in the settings file until a keyring can take it";
    return u"its password is kept only until Tavrino closes (" + u->Reason + u")";
}

int WifiPasswordInTheClear(int row) {
    const Unprotected *u = FindUnprotected(row);
    return u && u->InTheClear ? 1 : 0;
}

void FlushWifiPasswordNotes() {
    std::vector<Text> notes;
    notes.swap(PendingNotes);
    for (const Text &note : notes)
        Note(note);
}

void ResetWifiPasswordStore() {
    Kept.clear();
    ReadInTheClear.clear();
    LastPass.clear();
    PendingNotes.clear();
    ToldUnsaved.clear();
    ResetSecretStore();
}

} // namespace tav
