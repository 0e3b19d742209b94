// The pretend networks and the board's one connection: joining, dropping, the signal
// shown for a network and the text of WEB SCAN.
#include "core/settings_record.h"
#include "wifi/wifi.h"

namespace tav {

namespace {

WifiSettings &Wifi() {
    return Settings.Wifi;
}

// n right-aligned in width characters; a longer figure keeps its first characters.
Text RightAligned(int64_t n, size_t width) {
    Text t = DecimalText(n);
    if (t.size() > width)
        return t.substr(0, width);
    return Text(width - t.size(), u' ') + t;
}

} // namespace

int FindWifiNetwork(std::u16string_view name) {
    const WifiSettings &w = Wifi();
    for (int m = 0; m < w.WifiNetworkCount && m < kMaxWifiNetworks; ++m)
        if (w.WifiNetworkNames[m] == name)
            return m;
    return -1;
}

Text WifiConnect(const Text &ssid, const Text &password, int checkPassword) {
    WifiSettings &w = Wifi();
    const int row = FindWifiNetwork(ssid);
    Text reason;
    if (ssid.empty())
        reason = u"no network name (use OPTION WIFI or WEB CONNECT ssid$, password$)";
    else if (row < 0)
        reason = u"there is no network called " + ssid + u" (add it in the WiFi Sim window)";
    else if (checkPassword && w.WifiNetworkSecured[row] && password != w.WifiNetworkPasswords[row])
        reason = u"wrong password for " + ssid;
    // The one signal of the connection (the window's slider) decides; moving from one
    // network to another while connected is not refused for it.
    else if (w.WifiSignal < -90 && (ssid == w.WifiSsid || !w.WifiConnected))
        reason = u"the signal is too weak (" + DecimalText(w.WifiSignal) + u" dBm)";
    if (reason.empty()) {
        w.WifiSsid = ssid;
        w.WifiPassword = checkPassword ? password : w.WifiNetworkPasswords[row];
        w.WifiConnected = true;
        AddWifiLogLine(u"Connected to " + ssid + u", IP " + w.WifiIp);
    } else {
        w.WifiConnected = false;
        AddWifiLogLine(u"Connect to " + ssid + u" failed: " + reason);
    }
    RefreshWifiSimWindow();
    return reason;
}

void DropWifi(const Text &reason) {
    WifiSettings &w = Wifi();
    if (w.WifiConnected) {
        w.WifiConnected = false;
        AddWifiLogLine(u"WiFi dropped: " + reason);
    }
    RefreshWifiSimWindow();
}

int WifiNetworkSignal(int row) {
    const WifiSettings &w = Wifi();
    if (row < 0 || row >= kMaxWifiNetworks)
        return 0;
    if (w.WifiConnected && w.WifiNetworkNames[row] == w.WifiSsid)
        return w.WifiSignal;
    return w.WifiNetworkSignals[row];
}

Text WifiScanText() {
    const WifiSettings &w = Wifi();
    Text out;
    for (int m = 0; m < w.WifiNetworkCount && m < kMaxWifiNetworks; ++m) {
        Text name = w.WifiNetworkNames[m].substr(0, 20);
        name.resize(20, u' ');
        if (m > 0)
            out += u'\n';
        out += u"ssid: " + name + u" rssi: " + RightAligned(WifiNetworkSignal(m), 3) + u" chan: " +
               RightAligned(w.WifiNetworkChannels[m], 2) + u" sec: " +
               (w.WifiNetworkSecured[m] ? u"5" : u"0");
    }
    return out;
}

} // namespace tav
