// The WEB statement's traces in the Network Messages log and the WiFi log, and its
// answers on a lossy network: what a golden program cannot see from the console.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "core/ids.h"
#include "core/settings_record.h"
#include "interpreter/variables.h"
#include "network_log_fixture.h"
#include "platform/ui/ui.h"
#include "shell/windows.h"
#include "support/statement.h"
#include "wifi/network_messages.h"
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

namespace {

// The process's resident memory in bytes (/proc/self/statm).
int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

} // namespace

// A program that talks to the network for days: MQTT publish to its own subscription
// (two log lines), UDP SEND and a TCP client request (two lines), 100,000 actions. The
// log keeps its last lines, so its size and the process's memory after 100,000 actions
// are those after the first 10,000; Save Log's first line says that older lines are gone.
TEST_F(WebStatement, NetworkLogKeepsMemoryFlat) {
    SetGadgetText(GadgetTcpReply, u"HTTP/1.1 200 OK\n\nhi");
    for (const char16_t *s : {u"WEB MQTT CONNECT \"broker.example.org\", 1883",
                              u"WEB MQTT SUBSCRIBE \"house/#\"", u"DIM r%(20)",
                              u"WEB OPEN TCP CLIENT \"api.example.com\", 80"})
        ASSERT_EQ(StatementMessage(s), u"") << TextToUtf8(s);
    const char16_t *actions[] = {
        u"WEB MQTT PUBLISH \"house/temp\", \"21.5\"",
        u"WEB UDP SEND \"192.168.1.20\", 4210, \"ping\"",
        u"WEB TCP CLIENT REQUEST \"GET /a HTTP/1.1\", r%()",
    };
    int64_t residentAt10k = 0;
    size_t logSizeAt10k = 0;
    for (int i = 1; i <= 100000; ++i) {
        ASSERT_EQ(StatementMessage(actions[i % 3]), u"") << i;
        if (i == 10000) {
            residentAt10k = ResidentBytes();
            logSizeAt10k = GetGadgetText(GadgetNetworkLog).size();
        }
    }
    EXPECT_EQ(CountGadgetItems(GadgetNetworkLog), kNetworkLogLines);
    // The lines differ only in their millisecond figures.
    const size_t logSize = GetGadgetText(GadgetNetworkLog).size();
    EXPECT_LT(logSize, logSizeAt10k + logSizeAt10k / 20);
    EXPECT_GT(logSize + logSize / 20, logSizeAt10k);
    EXPECT_LT(ResidentBytes() - residentAt10k, int64_t(4) << 20)
        << "resident memory after 10,000 actions " << residentAt10k / 1024 << " KB, after "
        << "100,000 " << ResidentBytes() / 1024 << " KB";
    EXPECT_EQ(NetworkLog().back(), u"# UDP SEND 192.168.1.20:4210 | ping");

    // Three lines of the set-up, then two, one and two lines for each round of actions.
    EXPECT_EQ(NetworkLogLinesDropped, 3 + 33333 * 2 + 33334 + 33333 * 2 - kNetworkLogLines);
    const std::string saved =
        SavedNetworkLogBytes(GetGadgetText(GadgetNetworkLog), NetworkLogLinesDropped);
    EXPECT_EQ(saved.substr(0, saved.find("\r\n")),
              "# Tavrino network log (its last 2000 lines; 164669 earlier lines are not "
              "kept): ms KIND topic-or-address | message. Lines with # (what the program "
              "sent) are skipped by Replay.");
}
