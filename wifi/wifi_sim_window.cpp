// The WiFi Sim window (14): the network list and its edit row, the connection, the
// conditions (latency, packet loss, the NTP time) and the WiFi log. The shell builds the
// window; this file fills it and answers its gadgets.
#include <algorithm>

#include "core/host.h"
#include "core/ids.h"
#include "core/settings_record.h"
#include "interpreter/trace_sync.h"
#include "language/simulated_clock.h"
#include "platform/ui/ui.h"
#include "wifi/wifi.h"

namespace tav {

namespace {

// A stored password is never shown: the same row of stars for every length. One that
// stands as plain text in the settings file says so in their place.
constexpr const char16_t *kMaskedPassword = u"********";
constexpr const char16_t *kUnprotectedPassword = u"not protected";

WifiSettings &Wifi() {
    return Settings.Wifi;
}

// Trims the ends of a gadget's text, so that a name made of blanks alone counts as empty and stray
// blanks don't make a second network of the same name.
Text TrimmedField(int gadget) {
    return Text(TrimSpaces(GetGadgetText(gadget)));
}

// The Ch field: 1 to 13, anything else (0, 14, blank, no number) gives 6.
int ChannelField() {
    const Text text = TrimmedField(GadgetWifiChannel);
    // Digits only and at most three of them, so the sum below cannot overflow and a sign or an
    // inner blank is refused. "007" passes and gives 7; "0013" is too long and gives 6.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return 6;
    int channel = 0;
    for (char16_t c : text)
        channel = channel * 10 + (c - u'0');
    return channel >= 1 && channel <= 13 ? channel : 6;
}

// The guard for row numbers that come from the list or from WifiSelectedNetwork, where -1 means no
// row.
bool ValidRow(int row) {
    return row >= 0 && row < Wifi().WifiNetworkCount;
}

// The name is the key: an exact match is overwritten in place, any other name is appended. Editing
// the Name box of a listed network therefore adds a second row and leaves the first as it was.
void AddOrUpdateNetwork() {
    WifiSettings &w = Wifi();
    const Text name = TrimmedField(GadgetWifiName);
    if (name.empty()) {
        Host.SetStatusText(u"WiFi Sim: type a network name first");
        return;
    }
    int row = FindWifiNetwork(name);
    if (row < 0) {
        // Only a new name needs room; a full table can still be updated.
        if (w.WifiNetworkCount >= kMaxWifiNetworks) {
            Host.SetStatusText(u"WiFi Sim: " + DecimalText(kMaxWifiNetworks) +
                               u" networks at most");
            return;
        }
        // The old count is the new row's index: with 3 networks the new one goes into row 3 and
        // the count becomes 4.
        row = w.WifiNetworkCount++;
        // Only a new row gets this starting signal; an update keeps the one it has.
        w.WifiNetworkSignals[row] = -60;
    }
    w.WifiNetworkNames[row] = name;
    // Read untrimmed, unlike the other fields: blanks can belong to a password.
    w.WifiNetworkPasswords[row] = GetGadgetText(GadgetWifiPassword);
    w.WifiNetworkChannels[row] = ChannelField();
    w.WifiNetworkSecured[row] = GetGadgetText(GadgetWifiSecurity) == u"WPA2";
    // Set before the refresh at the end, which highlights this row in the refilled list.
    WifiSelectedNetwork = row;
    // The host keeps the password for the next start; where it cannot, the window says
    // how it is kept instead, while the user is here.
    const Text kept = Host.KeepWifiPassword(row);
    AddWifiLogLine(u"Network " + name + u" saved" + (kept.empty() ? Text() : u", but " + kept));
    RefreshWifiSimWindow();
}

void RemoveNetwork() {
    WifiSettings &w = Wifi();
    const int row = WifiSelectedNetwork;
    if (!ValidRow(row))
        return;
    // Copied now because the shift below overwrites the row, and the name is still needed for the
    // log and the connection check.
    const Text name = w.WifiNetworkNames[row];
    // The five arrays are parallel and must move together. Removing row 1 of 4 copies row 2 to 1
    // and row 3 to 2, then clears row 3, which would otherwise keep a duplicate with its password.
    for (int m = row; m + 1 < w.WifiNetworkCount; ++m) {
        w.WifiNetworkNames[m] = w.WifiNetworkNames[m + 1];
        w.WifiNetworkPasswords[m] = w.WifiNetworkPasswords[m + 1];
        w.WifiNetworkChannels[m] = w.WifiNetworkChannels[m + 1];
        w.WifiNetworkSecured[m] = w.WifiNetworkSecured[m + 1];
        w.WifiNetworkSignals[m] = w.WifiNetworkSignals[m + 1];
    }
    const int last = --w.WifiNetworkCount;
    w.WifiNetworkNames[last].clear();
    w.WifiNetworkPasswords[last].clear();
    w.WifiNetworkChannels[last] = 0;
    w.WifiNetworkSecured[last] = false;
    w.WifiNetworkSignals[last] = 0;
    // The old number now belongs to the network that moved up, or to none.
    WifiSelectedNetwork = -1;
    AddWifiLogLine(u"Network " + name + u" removed");
    // The connection is held by name, not by row, so the shift leaves it valid unless its own
    // network went.
    if (w.WifiConnected && w.WifiSsid == name)
        DropWifi(name + u" was removed");
    else
        RefreshWifiSimWindow();
}

void ConnectChosenNetwork() {
    const WifiSettings &w = Wifi();
    // With no row chosen, the network last set in WifiSsid is tried again.
    const Text name =
        ValidRow(WifiSelectedNetwork) ? w.WifiNetworkNames[WifiSelectedNetwork] : w.WifiSsid;
    if (!WifiConnect(name, Text(), 0).empty())
        Host.SetStatusText(u"WiFi Sim: could not connect to " + name);
}

} // namespace

void AddWifiLogLine(const Text &text) {
    if (!GadgetExists(GadgetWifiActivity))
        return;
    // The PC's time of day, whatever the program set its own clock to.
    const int64_t pcLocalTime = SimulatedNow() - ClockOffsetSeconds;
    AddGadgetItem(GadgetWifiActivity, -1, FormatClockTime(pcLocalTime) + u"  " + text);
    ScrollTextToEnd(GadgetWifiActivity);
}

// Rebuilds the list from the settings but leaves the edit boxes alone, so half-typed changes
// survive a refresh.
void RefreshWifiSimWindow() {
    if (!GadgetExists(GadgetWifiNetworkList))
        return;
    const WifiSettings &w = Wifi();
    ClearGadgetItems(GadgetWifiNetworkList);
    for (int m = 0; m < w.WifiNetworkCount && m < kMaxWifiNetworks; ++m) {
        const char16_t *password = w.WifiNetworkPasswords[m].empty() ? u""
                                   : Host.WifiPasswordInTheClear(m)  ? kUnprotectedPassword
                                                                     : kMaskedPassword;
        // LF separates the columns, for example name, stars, "-60 dBm", "6", "WPA2".
        AddGadgetItem(GadgetWifiNetworkList, -1,
                      w.WifiNetworkNames[m] + u'\n' + password + u'\n' +
                          DecimalText(WifiNetworkSignal(m)) + u" dBm\n" +
                          DecimalText(w.WifiNetworkChannels[m]) + u'\n' +
                          (w.WifiNetworkSecured[m] ? u"WPA2" : u"Open"));
    }
    if (ValidRow(WifiSelectedNetwork))
        SetGadgetState(GadgetWifiNetworkList, WifiSelectedNetwork);
    SetGadgetText(GadgetWifiStatus, w.WifiConnected
                                        ? u"Connected to " + w.WifiSsid + u"   IP " + w.WifiIp +
                                              u"   gateway " + w.WifiGateway
                                        : u"Not connected (WEB commands that need the network give "
                                          u"an error)");
    DisableGadget(GadgetWifiDrop, !w.WifiConnected);
    SetGadgetText(GadgetWifiSignalValue, DecimalText(w.WifiSignal) + u" dBm");
    SetGadgetText(GadgetWifiLatencyValue, DecimalText(WifiLatencyMs) + u" ms");
    SetGadgetText(GadgetWifiLossValue, DecimalText(WifiPacketLoss) + u" %");
}

void ShowWifiNetworkFields(int row) {
    if (!ValidRow(row) || !GadgetExists(GadgetWifiName))
        return;
    const WifiSettings &w = Wifi();
    SetGadgetText(GadgetWifiName, w.WifiNetworkNames[row]);
    // The stored password goes in, not the stars: AddOrUpdateNetwork reads this box back and would
    // save the stars as the password.
    SetGadgetText(GadgetWifiPassword, w.WifiNetworkPasswords[row]);
    SetGadgetText(GadgetWifiChannel, DecimalText(w.WifiNetworkChannels[row]));
    SetGadgetState(GadgetWifiSecurity, w.WifiNetworkSecured[row] ? 1 : 0);
}

void HandleWifiSimEvent(int gadget) {
    WifiSettings &w = Wifi();
    switch (gadget) {
    case GadgetWifiNetworkList:
        WifiSelectedNetwork = GetGadgetState(GadgetWifiNetworkList);
        ShowWifiNetworkFields(WifiSelectedNetwork);
        return;
    case GadgetWifiAddUpdate:
        AddOrUpdateNetwork();
        return;
    case GadgetWifiRemove:
        RemoveNetwork();
        return;
    case GadgetWifiConnect:
        ConnectChosenNetwork();
        return;
    case GadgetWifiDrop:
        DropWifi(u"dropped in the WiFi Sim window");
        return;
    case GadgetWifiIp:
        w.WifiIp = TrimmedField(GadgetWifiIp);
        RefreshWifiSimWindow();
        return;
    case GadgetWifiGateway:
        w.WifiGateway = TrimmedField(GadgetWifiGateway);
        return;
    case GadgetWifiSignal:
        // Slider position to dBm: 0 gives -95 and 45 gives -50. Positions 0 to 4 fall below -90
        // and end the connection; 5 gives exactly -90 and keeps it. Moving the slider back up does
        // not reconnect.
        w.WifiSignal = GetGadgetState(GadgetWifiSignal) - 95;
        if (w.WifiConnected && w.WifiSignal < -90)
            DropWifi(u"the signal is too weak");
        RefreshWifiSimWindow();
        return;
    case GadgetWifiLatency:
        WifiLatencyMs = GetGadgetState(GadgetWifiLatency);
        RefreshWifiSimWindow();
        return;
    case GadgetWifiLoss:
        WifiPacketLoss = GetGadgetState(GadgetWifiLoss);
        RefreshWifiSimWindow();
        return;
    case GadgetWifiNtpTime:
        // Stored without a check. WEB NTP parses it on each request and uses the current time when
        // it is blank or malformed.
        w.NtpTimeOverride = TrimmedField(GadgetWifiNtpTime);
        return;
    default:
        return;
    }
}

} // namespace tav
