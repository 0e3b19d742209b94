// The WEB statement's traces in the Network Messages log and the WiFi log, and its
// answers on a lossy network: what a golden program cannot see from the console.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/settings_record.h"
#include "interpreter/variables.h"
#include "network_log_fixture.h"
#include "platform/ui/ui.h"
#include "shell/windows.h"
#include "support/statement.h"
#include "wifi/wifi.h"

using namespace tav;
using tav::test::StatementMessage;

namespace {

class WebStatement : public test::NetworkLogTest {
protected:
    void PrepareMore() override {
        BuildToolWindow(WindowWifiSim);
        ResetVariables(false);
    }
};

} // namespace

TEST_F(WebStatement, WhatTheProgramSendsIsLogged) {
    const char16_t *statements[] = {
        u"WEB MQTT CONNECT \"test.mosquitto.org\", 1883, \"me\", \"secret\"",
        u"WEB MQTT SUBSCRIBE \"sensors/#\", 1",
        u"WEB MQTT PUBLISH \"sensors/door\", \"open\", 1, 0",
        u"WEB MQTT PUBLISH \"lights\"",
        u"WEB MQTT UNSUBSCRIBE \"sensors/#\"",
        u"WEB MQTT CLOSE",
        u"WEB UDP SEND \"192.168.1.20\", 4210.5, \"ping\"",
        u"WEB UDP SEND \"192.168.1.21\"",
        u"WEB OPEN TCP CLIENT \"api.example.com\", 80",
        u"DIM r%(20)",
        u"WEB TCP CLIENT REQUEST \"GET /a HTTP/1.1\" + CHR$(13) + CHR$(10) + \"Host: x\", r%()",
        u"WEB CLOSE TCP CLIENT",
        u"WEB CLOSE",
    };
    SetGadgetText(GadgetTcpReply, u"HTTP/1.1 200 OK\n\nhi");
    for (const char16_t *s : statements)
        EXPECT_EQ(StatementMessage(s), u"") << TextToUtf8(s);
    const std::vector<Text> expected = {
        u"# MQTT CONNECT test.mosquitto.org",
        u"# SUBSCRIBE sensors/#",
        u"# PUBLISH sensors/door | open",
        u"MQTT sensors/door | open",
        u"# PUBLISH lights | ",
        u"# UNSUBSCRIBE sensors/#",
        u"# MQTT CLOSE",
        u"# UDP SEND 192.168.1.20:4210 | ping", // halves round to the even port
        u"# UDP SEND 192.168.1.21:0 | ",
        u"# OPEN TCP CLIENT api.example.com:80",
        u"# TCP CLIENT REQUEST to api.example.com | GET /a HTTP/1.1",
        u"TCP reply 21 characters (the Messages window's reply)", // LF made CR LF
        u"# CLOSE TCP CLIENT api.example.com",
    };
    EXPECT_EQ(NetworkLog(), expected);
    EXPECT_EQ(MmTopic, u"sensors/door");
    EXPECT_EQ(StatementMessage(u"WEB TCP CLIENT REQUEST \"GET /\", r%()"),
              u"WEB TCP CLIENT REQUEST: no connection (use WEB OPEN TCP CLIENT first)");
    // The reply must fit the array.
    EXPECT_EQ(StatementMessage(u"WEB OPEN TCP CLIENT \"a\""), u"");
    SetGadgetText(GadgetTcpReply, Text(200, u'x'));
    EXPECT_EQ(StatementMessage(u"WEB TCP CLIENT REQUEST \"GET /\", r%()"),
              u"Long string too long for R%() (room for 160 characters)");
}

TEST_F(WebStatement, LossyNetworkLosesRequestsAndReplies) {
    WifiPacketLoss = 100;
    EXPECT_EQ(StatementMessage(u"WEB NTP 1, \"ntp.example.org\""),
              u"WEB NTP: no response from ntp.example.org");
    EXPECT_NE(GetGadgetText(GadgetWifiActivity).find(u"  NTP request to ntp.example.org lost"),
              Text::npos);
    EXPECT_EQ(StatementMessage(u"WEB OPEN TCP CLIENT \"api.example.com\""), u"");
    EXPECT_EQ(StatementMessage(u"DIM r%(20)"), u"");
    EXPECT_EQ(StatementMessage(u"WEB TCP CLIENT REQUEST \"GET /\", r%(), 1000"),
              u"WEB TCP CLIENT REQUEST: no response from api.example.com");
    EXPECT_EQ(StatementMessage(u"WEB MQTT CONNECT \"b\""), u"");
    EXPECT_EQ(StatementMessage(u"WEB MQTT SUBSCRIBE \"t\""), u"");
    EXPECT_EQ(StatementMessage(u"WEB MQTT PUBLISH \"t\", \"m\""), u"");
    const std::vector<Text> log = NetworkLog();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[2], u"TCP reply lost (Packet loss)");
    EXPECT_EQ(log.back(), u"lost (Packet loss): m");
    EXPECT_TRUE(MmTopic.empty());
}

TEST_F(WebStatement, ConnectSetsTheAddressAndLogsInTheWifiLog) {
    EXPECT_EQ(StatementMessage(u"WEB CONNECT \"Guest\", \"\", \"name\", \"\", \"255.255.255.0\", "
                               u"\"192.168.1.1\""),
              u"");
    EXPECT_EQ(Settings.Wifi.WifiIp, u"192.168.1.50"); // an empty address keeps the old one
    EXPECT_EQ(StatementMessage(u"WEB CONNECT \"Guest\", \"\", \"name\", \"10.0.0.5\""), u"");
    EXPECT_EQ(Settings.Wifi.WifiIp, u"10.0.0.5");
    EXPECT_NE(GetGadgetText(GadgetWifiActivity).find(u"  Connected to Guest, IP 10.0.0.5"),
              Text::npos);
    EXPECT_EQ(GetGadgetText(GadgetWifiStatus),
              u"Connected to Guest   IP 10.0.0.5   gateway 192.168.1.1");
    EXPECT_EQ(StatementMessage(u"WEB CONNECT \"Tavrino\", \"nope\""),
              u"WiFi connect failed: wrong password for Tavrino");
    EXPECT_NE(GetGadgetText(GadgetWifiActivity)
                  .find(u"  Connect to Tavrino failed: wrong password for Tavrino"),
              Text::npos);
    EXPECT_FALSE(Settings.Wifi.WifiConnected);
    // Without arguments it joins the last network again with its password.
    Settings.Wifi.WifiSsid = u"Neighbours WiFi";
    Settings.Wifi.WifiPassword = u"dobray";
    EXPECT_EQ(StatementMessage(u"WEB CONNECT"), u"");
    EXPECT_TRUE(Settings.Wifi.WifiConnected);
}
