// The WiFi Sim window on the headless toolkit: its gadgets reach the network table and
// the connection through the shell's event dispatcher, as a click or a typed field does.
#include <gtest/gtest.h>

#include "core/host.h"
#include "core/ids.h"
#include "core/settings_record.h"
#include "interpreter/trace_sync.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/windows.h"
#include "support/events.h"
#include "wifi/wifi.h"

using namespace tav;

namespace {

// Gives each test a freshly built window over default settings: three networks, Tavrino joined, no
// row chosen. The helpers stand in for the user, so a test changes gadgets through them and then
// checks Settings, the globals and the gadget texts.
class WifiSimWindow : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessResetUi();
        ResetSettings(Settings);
        // ResetSettings is handed only Settings; the chosen row and the simulated conditions are
        // separate globals, so they are set here or would carry over from an earlier test.
        WifiSelectedNetwork = -1;
        WifiPacketLoss = 0;
        WifiLatencyMs = 0;
        BuildToolWindow(WindowWifiSim);
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test sends events to
        // gadgets that were not built. TearDown still runs.
        ASSERT_TRUE(GadgetExists(GadgetWifiNetworkList));
        ShowWifiSimWindow(1);
        // Cleared last, so a status text found later comes from the test's own actions.
        Host.SetStatusText(u"");
    }
    void TearDown() override {
        ResetSettings(Settings);
        WifiSelectedNetwork = -1;
        WifiLatencyMs = 0;
        HeadlessResetUi();
    }

    static void Press(int gadget) { HandleEvent(test::GadgetEvent(gadget)); }
    static void Type(int gadget, const Text &text) { HandleEvent(test::TypedEvent(gadget, text)); }
    // Takes the slider's raw position, not the value shown. The position is set before the event
    // goes out, so the handler finds the new one.
    static void Slide(int gadget, int position) {
        SetGadgetState(gadget, position);
        Press(gadget);
    }
    // Fills in only name and channel. Password and security keep what the edit row already holds,
    // so a test that cares about them sets them before calling this.
    static void Save(const Text &name, const Text &channel = u"6") {
        Type(GadgetWifiName, name);
        Type(GadgetWifiChannel, channel);
        Press(GadgetWifiAddUpdate);
    }
    static Text LogText() { return GetGadgetText(GadgetWifiActivity); }
    static int Count(const Text &text, const Text &part) {
        int n = 0;
        for (size_t p = text.find(part); p != Text::npos; p = text.find(part, p + 1))
            ++n;
        return n;
    }
};

} // namespace

TEST_F(WifiSimWindow, ListShowsTheNetworksWithTheirPasswordsMasked) {
    ASSERT_EQ(CountGadgetItems(GadgetWifiNetworkList), 3);
    // The mask has eight characters while the stored password, quelbat, has seven, so the list
    // does not give away its length.
    const Text columns[] = {u"Tavrino", u"********", u"-42 dBm", u"6", u"WPA2"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(GetGadgetItemText(GadgetWifiNetworkList, 0, c), columns[c]);
    EXPECT_EQ(GetGadgetItemText(GadgetWifiNetworkList, 2, 1), u""); // Guest has none
    EXPECT_EQ(GetGadgetItemText(GadgetWifiNetworkList, 2, 4), u"Open");
    EXPECT_EQ(GetGadgetText(GadgetWifiStatus),
              u"Connected to Tavrino   IP 192.168.1.50   gateway 192.168.1.1");
    EXPECT_FALSE(IsGadgetDisabled(GadgetWifiDrop));
    EXPECT_EQ(GetGadgetText(GadgetWifiSignalValue), u"-42 dBm");

    // Choosing a row copies it into the edit row.
    SetGadgetState(GadgetWifiNetworkList, 1);
    // Setting the list's state only marks the row; the event is what updates WifiSelectedNetwork
    // and the edit row.
    Press(GadgetWifiNetworkList);
    EXPECT_EQ(WifiSelectedNetwork, 1);
    EXPECT_EQ(GetGadgetText(GadgetWifiName), u"Neighbours WiFi");
    EXPECT_EQ(GetGadgetText(GadgetWifiPassword), u"dobray");
    EXPECT_EQ(GetGadgetText(GadgetWifiChannel), u"11");
    EXPECT_EQ(GetGadgetText(GadgetWifiSecurity), u"WPA2");
}

TEST_F(WifiSimWindow, AddsUpdatesAndRefusesANinthNetwork) {
    const WifiSettings &w = Settings.Wifi;
    // A channel that is 0, 14 or blank stores 6; 13 is kept.
    Save(u"  Zero  ", u"0");
    Save(u"Fourteen", u"14");
    Save(u"Blank", u"");
    Save(u"Thirteen", u"13");
    // Three default rows plus the four saved above; new rows go to the end, at indexes 3 to 6.
    ASSERT_EQ(w.WifiNetworkCount, 7);
    EXPECT_EQ(w.WifiNetworkNames[3], u"Zero"); // trimmed
    EXPECT_EQ(w.WifiNetworkChannels[3], 6);
    EXPECT_EQ(w.WifiNetworkChannels[4], 6);
    EXPECT_EQ(w.WifiNetworkChannels[5], 6);
    EXPECT_EQ(w.WifiNetworkChannels[6], 13);
    // A new row starts at -60 dBm, whatever the current connection's signal is (-42 here).
    EXPECT_EQ(w.WifiNetworkSignals[6], -60);
    EXPECT_EQ(WifiSelectedNetwork, 6);
    EXPECT_NE(LogText().find(u"  Network Thirteen saved"), Text::npos);

    Save(u"Eighth");
    ASSERT_EQ(w.WifiNetworkCount, 8);
    Save(u"Ninth");
    EXPECT_EQ(w.WifiNetworkCount, 8);
    EXPECT_EQ(FindWifiNetwork(u"Ninth"), -1);
    EXPECT_EQ(Host.StatusText(), u"WiFi Sim: 8 networks at most");

    // With eight rows an existing one still takes new values and keeps its signal.
    Type(GadgetWifiPassword, u"open sesame");
    SetGadgetState(GadgetWifiSecurity, 0);
    // The name matches row 2, so that row is updated in place and the limit of eight does not
    // apply.
    Save(u"Guest", u"3");
    EXPECT_EQ(w.WifiNetworkCount, 8);
    EXPECT_EQ(w.WifiNetworkChannels[2], 3);
    EXPECT_EQ(w.WifiNetworkPasswords[2], u"open sesame");
    EXPECT_FALSE(w.WifiNetworkSecured[2]);
    EXPECT_EQ(w.WifiNetworkSignals[2], -80);

    Host.SetStatusText(u"");
    // Blanks are trimmed first, so this counts as an empty name and is refused.
    Save(u"   ");
    EXPECT_EQ(Host.StatusText(), u"WiFi Sim: type a network name first");
}

TEST_F(WifiSimWindow, SignalBelowMinus90DropsTheConnectionOnce) {
    // The signal in dBm is the slider position minus 95: 10 gives -85, 4 gives -91 and 0 gives
    // -95.
    Slide(GadgetWifiSignal, 10); // -85 dBm: still connected
    EXPECT_TRUE(Settings.Wifi.WifiConnected);
    Slide(GadgetWifiSignal, 4); // -91 dBm
    EXPECT_FALSE(Settings.Wifi.WifiConnected);
    Slide(GadgetWifiSignal, 0); // -95 dBm: nothing more to drop
    EXPECT_EQ(Count(LogText(), u"WiFi dropped: the signal is too weak"), 1);
    EXPECT_EQ(Settings.Wifi.WifiSignal, -95);
    EXPECT_EQ(GetGadgetText(GadgetWifiStatus),
              u"Not connected (WEB commands that need the network give an error)");
    EXPECT_TRUE(IsGadgetDisabled(GadgetWifiDrop));

    // Too weak to join again: Connect tells on the status bar.
    Press(GadgetWifiConnect);
    EXPECT_EQ(Host.StatusText(), u"WiFi Sim: could not connect to Tavrino");
    EXPECT_NE(LogText().find(u"Connect to Tavrino failed: the signal is too weak (-95 dBm)"),
              Text::npos);
    // Position 40 is -55 dBm, back above the limit; without it Connect would be refused again.
    Slide(GadgetWifiSignal, 40);
    Press(GadgetWifiConnect); // no row chosen: the network of the last connection
    EXPECT_TRUE(Settings.Wifi.WifiConnected);
    EXPECT_EQ(Settings.Wifi.WifiPassword, u"quelbat"); // the row's, as no password was typed
}

TEST_F(WifiSimWindow, RemovingTheConnectedNetworkDropsIt) {
    SetGadgetState(GadgetWifiNetworkList, 1);
    Press(GadgetWifiNetworkList);
    // Removing row 1 moves Guest up from row 2 and clears the choice, so a row must be chosen
    // again before the next removal.
    Press(GadgetWifiRemove); // Neighbours WiFi: not the one joined
    EXPECT_TRUE(Settings.Wifi.WifiConnected);
    EXPECT_EQ(Settings.Wifi.WifiNetworkCount, 2);
    EXPECT_EQ(Settings.Wifi.WifiNetworkNames[1], u"Guest");
    EXPECT_EQ(WifiSelectedNetwork, -1);

    SetGadgetState(GadgetWifiNetworkList, 0);
    Press(GadgetWifiNetworkList);
    Press(GadgetWifiRemove);
    EXPECT_FALSE(Settings.Wifi.WifiConnected);
    EXPECT_NE(LogText().find(u"WiFi dropped: Tavrino was removed"), Text::npos);
    Press(GadgetWifiRemove); // nothing chosen any more
    EXPECT_EQ(Settings.Wifi.WifiNetworkCount, 1);
}

TEST_F(WifiSimWindow, ConditionsAndAddressesFollowTheirGadgets) {
    Slide(GadgetWifiLatency, 250);
    Slide(GadgetWifiLoss, 30);
    EXPECT_EQ(WifiLatencyMs, 250);
    EXPECT_EQ(WifiPacketLoss, 30);
    EXPECT_EQ(GetGadgetText(GadgetWifiLatencyValue), u"250 ms");
    EXPECT_EQ(GetGadgetText(GadgetWifiLossValue), u"30 %");
    Type(GadgetWifiIp, u" 10.0.0.7 ");
    Type(GadgetWifiGateway, u"10.0.0.1");
    Type(GadgetWifiNtpTime, u" 01/01/2030 00:00 ");
    EXPECT_EQ(Settings.Wifi.WifiIp, u"10.0.0.7");
    EXPECT_EQ(Settings.Wifi.WifiGateway, u"10.0.0.1");
    EXPECT_EQ(Settings.Wifi.NtpTimeOverride, u"01/01/2030 00:00");
    // "Connected to " is 13 characters, "Tavrino" 7 and the gap 3, so the address part starts at
    // 23. This also shows that the status line follows the typed address at once.
    EXPECT_EQ(GetGadgetText(GadgetWifiStatus).find(u"IP 10.0.0.7"), 23u);
    Press(GadgetWifiDrop);
    EXPECT_FALSE(Settings.Wifi.WifiConnected);
    EXPECT_NE(LogText().find(u"WiFi dropped: dropped in the WiFi Sim window"), Text::npos);
    // TearDown does not reset the packet loss, so the 30 % set above is undone here, or tests with
    // another fixture could lose requests.
    WifiPacketLoss = 0;
}
