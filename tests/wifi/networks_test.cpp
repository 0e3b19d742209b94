// Joining the pretend networks: each reason a connection is refused, and the SCAN text.
#include <gtest/gtest.h>

#include "core/settings_record.h"
#include "wifi/wifi.h"

using namespace tav;

namespace {

class Networks : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(Settings); }
    void TearDown() override { ResetSettings(Settings); }
};

} // namespace

TEST_F(Networks, ConnectGivesTheFirstReasonThatApplies) {
    WifiSettings &w = Settings.Wifi;
    EXPECT_EQ(WifiConnect(u"", u"x", 1),
              u"no network name (use OPTION WIFI or WEB CONNECT ssid$, password$)");
    EXPECT_EQ(WifiConnect(u"guest", u"", 1),
              u"there is no network called guest (add it in the WiFi Sim window)");
    EXPECT_EQ(WifiConnect(u"Guest", u"anything", 1), u"");
    EXPECT_EQ(w.WifiSsid, u"Guest");

    // Too weak a signal stops a connection only to the same network or from none.
    w.WifiSignal = -91;
    EXPECT_EQ(WifiConnect(u"Tavrino", u"quelbat", 1), u""); // moving on from Guest
    EXPECT_EQ(WifiConnect(u"Tavrino", u"quelbat", 1), u"the signal is too weak (-91 dBm)");
    EXPECT_FALSE(w.WifiConnected);
    EXPECT_EQ(WifiConnect(u"Guest", u"", 1), u"the signal is too weak (-91 dBm)");
    w.WifiSignal = -90;
    // The window's Connect checks no password and takes the row's.
    EXPECT_EQ(WifiConnect(u"Neighbours WiFi", u"", 0), u"");
    EXPECT_EQ(w.WifiPassword, u"dobray");
    EXPECT_EQ(WifiConnect(u"Neighbours WiFi", u"DOBRAY", 1), u"wrong password for Neighbours WiFi");
    EXPECT_FALSE(w.WifiConnected);

    // An empty table: every named network is missing, and SCAN finds nothing.
    w.WifiNetworkCount = 0;
    EXPECT_EQ(WifiConnect(u"Tavrino", u"quelbat", 1),
              u"there is no network called Tavrino (add it in the WiFi Sim window)");
    EXPECT_EQ(WifiScanText(), u"");
}

TEST_F(Networks, ScanCutsLongNamesAndFollowsTheConnectionsSignal) {
    WifiSettings &w = Settings.Wifi;
    w.WifiNetworkNames[2] = u"A network name of 25 char";
    w.WifiNetworkChannels[2] = 123; // wider than its column: the first figures stay
    w.WifiNetworkSignals[2] = -1000;
    w.WifiSignal = -55;
    EXPECT_EQ(WifiScanText(), u"ssid: Tavrino              rssi: -55 chan:  6 sec: 5\n"
                              u"ssid: Neighbours WiFi      rssi: -71 chan: 11 sec: 5\n"
                              u"ssid: A network name of 25 rssi: -10 chan: 12 sec: 0");
    DropWifi(u"test");
    EXPECT_EQ(WifiNetworkSignal(0), -42); // the row's own once not connected
}
