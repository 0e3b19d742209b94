// The broker's topic filters and the rules that decide what becomes of a message offered
// to the program.
#include <gtest/gtest.h>

#include <string>

#include "core/host.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "interpreter/interrupt_sources.h"
#include "network_log_fixture.h"
#include "platform/ui/ui.h"
#include "wifi/wifi.h"

using namespace tav;

// Checks how a topic filter matches a topic, what DeliverNetworkMessage does with an offered
// message, and what RefreshMqttStatus writes about the subscriptions. The first test is a table of
// calls with no fixture. The others build on NetworkLogTest, whose SetUp opens the log window,
// clears the network state and marks a program as running; Delivery then adds a broker connection
// and two filters. All of this is global state (RunState, MqttConnected, the queue, the MM
// values), so the tests rely on that order of set-up.
TEST(MqttTopicMatch, WildcardsAndLevels) {
    struct Case {
        const char16_t *filter;
        const char16_t *topic;
        int match;
    };
    // "a/#" also takes its parent "a", and "+" stands for exactly one level, which may be empty
    // ("a/", "a//b"). A last slash adds an empty level, so "a/b" does not match "a/b/". A wildcard
    // counts when it fills a whole level: "a#" matches the literal "a#" but not "ab".
    const Case cases[] = {
        {u"a/#", u"a", 1},
        {u"a/#", u"a/b", 1},
        {u"a/#", u"a/b/c", 1},
        {u"a/+", u"a/b", 1},
        {u"a/+", u"a/", 1},
        {u"a/+", u"a", 0},
        {u"a/+", u"a/b/c", 0},
        {u"#", u"x/y/z", 1},
        {u"#", u"", 1},
        {u"a/b", u"A/b", 0},
        {u"a/b", u"a/b", 1},
        {u"a/b", u"a/b/", 0},
        {u"a//b", u"a//b", 1},
        {u"a/+/b", u"a//b", 1},
        {u"+", u"", 1},
        {u"", u"", 1},
        {u"", u"a", 0},
        {u"a#", u"a#", 1},
        {u"a#", u"ab", 0},
        {u"+b", u"xb", 0},
        {u"+/+", u"a/b", 1},
        {u"home/+/temp", u"home/kitchen/temp", 1},
        {u"home/+/temp", u"home/kitchen/hum", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MqttTopicMatch(c.filter, c.topic), c.match)
            << TextToUtf8(c.filter) << " on " << TextToUtf8(c.topic);
}

namespace {

class Delivery : public test::NetworkLogTest {
protected:
    void SetUp() override {
        // The base has to go first, because its ResetNetworkRunState would set MqttConnected back
        // to 0. The wrapper ends this SetUp too when an ASSERT in the base fails.
        ASSERT_NO_FATAL_FAILURE(NetworkLogTest::SetUp());
        MqttConnected = 1;
        // Both filters match "a/b", so a message on that topic shows that overlapping
        // subscriptions deliver it once.
        MqttSubscriptions = {u"a/#", u"a/b"};
    }
};

} // namespace

TEST_F(Delivery, EachRuleLogsItsOwnLine) {
    DeliverNetworkMessage(kNetworkMessageMqtt, u"a/b", u"twice matched");
    EXPECT_EQ(NetworkMessageQueue.size(), 0u); // no handler: straight to MM.TOPIC$
    EXPECT_EQ(MmTopic, u"a/b");
    EXPECT_EQ(MmMessage, u"twice matched");
    DeliverNetworkMessage(kNetworkMessageMqtt, u"b", u"x");
    MqttConnected = 0;
    DeliverNetworkMessage(kNetworkMessageMqtt, u"a", u"y");
    DeliverNetworkMessage(kNetworkMessageUdp, u"192.168.1.20", u"ping");
    EXPECT_EQ(MmAddress, u"192.168.1.20");
    EXPECT_EQ(MmMessage, u"ping");
    WifiPacketLoss = 100;
    DeliverNetworkMessage(kNetworkMessageUdp, u"192.168.1.20", u"gone");
    // Packet loss is still 100 here, yet the expected line names WiFi, so the connection is
    // checked before the loss.
    Settings.Wifi.WifiConnected = false;
    DeliverNetworkMessage(kNetworkMessageUdp, u"192.168.1.20", u"off");
    const std::vector<Text> expected = {
        u"MQTT a/b | twice matched",
        u"MQTT b | x   (dropped: not subscribed)",
        u"MQTT a | y   (dropped: the program isn't connected)",
        u"UDP 192.168.1.20 | ping",
        u"lost (Packet loss): gone",
        u"dropped (WiFi is not connected): off",
    };
    EXPECT_EQ(NetworkLog(), expected);
    EXPECT_TRUE(NetworkMessageQueue.empty());

    // With no program running nothing is logged; the status bar says why.
    RunState = kStopped;
    DeliverNetworkMessage(kNetworkMessageUdp, u"1.2.3.4", u"late");
    EXPECT_EQ(NetworkLog().size(), expected.size());
    EXPECT_EQ(Host.StatusText(), u"Messages: run the program first");
}

TEST_F(Delivery, HandlersQueueOncePerMessageInArrivalOrder) {
    // A named handler for each kind makes messages wait in the queue in place of going straight to
    // the MM values.
    MqttInterruptSub = u"ONMQTT";
    UdpInterruptSub = u"ONUDP";
    DeliverNetworkMessage(kNetworkMessageMqtt, u"a/b", u"1");
    DeliverNetworkMessage(kNetworkMessageUdp, u"10.0.0.2", u"2");
    DeliverNetworkMessage(kNetworkMessageMqtt, u"a/c", u"3");
    ASSERT_EQ(NetworkMessageQueue.size(), 3u);
    EXPECT_EQ(NetworkMessageQueue[0].topic, u"a/b");
    EXPECT_EQ(NetworkMessageQueue[1].kind, kNetworkMessageUdp);
    EXPECT_EQ(NetworkMessageQueue[1].address, u"10.0.0.2");
    EXPECT_EQ(NetworkMessageQueue[2].text, u"3");
    EXPECT_TRUE(MmMessage.empty()); // set only as each interrupt starts
}

TEST_F(Delivery, StatusLineAndRunReset) {
    MqttSubscriptions = {u"x/#", u"y"};
    RefreshMqttStatus();
    EXPECT_EQ(GetGadgetText(GadgetMqttStatus),
              u"The program is connected to the broker. Subscribed to: x/#  y  ");
    // Thousands of filters: the line holds the first ones up to its length and ends in
    // "...", the same line after every further SUBSCRIBE.
    for (int i = 0; i < 5000; ++i)
        MqttSubscriptions.push_back(u"sensors/" + Utf8ToText(std::to_string(i)));
    RefreshMqttStatus();
    const Text many = GetGadgetText(GadgetMqttStatus);
    // The 5000 added filters, each at least nine characters ("sensors/0"), would need over 45,000
    // characters uncut.
    EXPECT_LE(many.size(), 1003u);
    EXPECT_EQ(many.substr(0, 80),
              u"The program is connected to the broker. Subscribed to: x/#  y  sensors/0  sensor");
    EXPECT_EQ(many.substr(many.size() - 5), u"  ...");
    MqttSubscriptions.push_back(u"more");
    RefreshMqttStatus();
    EXPECT_EQ(GetGadgetText(GadgetMqttStatus), many);
    MqttSubscriptions.clear();
    RefreshMqttStatus();
    EXPECT_EQ(GetGadgetText(GadgetMqttStatus),
              u"The program is connected to the broker. Subscribed to: (nothing yet)");
    // Set by hand, so that the 0 below shows the reset at work and not just a value that was there
    // before.
    TcpClientOpen = 1;
    ResetNetworkRunState();
    EXPECT_EQ(MqttConnected, 0);
    EXPECT_EQ(TcpClientOpen, 0);
    EXPECT_EQ(GetGadgetText(GadgetMqttStatus), u"The program isn't connected (WEB MQTT CONNECT)");
}
