// Tavrino's MQTT broker and UDP peer: whether a message reaches the program, the topic
// filters, packet loss, and the Network Messages log that every network statement uses.
#include <random>

#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "interpreter/interrupt_sources.h"
#include "platform/ui/ui.h"
#include "wifi/wifi.h"

namespace tav {

namespace {

// Packet loss draws from its own generator, so that a lossy network never changes the
// numbers a program's RND gives.
std::mt19937 &LossGenerator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

bool Subscribed(std::u16string_view topic) {
    for (const Text &filter : MqttSubscriptions)
        if (MqttTopicMatch(filter, topic))
            return true;
    return false;
}

// The next "/"-separated level of text from pos on; pos ends past the separator, or at
// npos after the last level.
std::u16string_view NextLevel(std::u16string_view text, size_t &pos) {
    const size_t slash = text.find(u'/', pos);
    std::u16string_view level = text.substr(pos, slash == text.npos ? text.npos : slash - pos);
    pos = slash == text.npos ? text.npos : slash + 1;
    return level;
}

} // namespace

int MqttTopicMatch(std::u16string_view filter, std::u16string_view topic) {
    size_t f = 0; // npos once every level of that text was read
    size_t t = 0;
    while (f != filter.npos) {
        const std::u16string_view level = NextLevel(filter, f);
        if (level == u"#")
            return 1; // the rest of the topic, nothing included
        if (t == topic.npos)
            return 0;
        const std::u16string_view topicLevel = NextLevel(topic, t);
        if (level != u"+" && level != topicLevel)
            return 0;
    }
    return t == topic.npos ? 1 : 0;
}

int IsPacketLost() {
    if (WifiPacketLoss <= 0)
        return 0;
    std::uniform_int_distribution<int> percent(0, 99);
    return percent(LossGenerator()) < WifiPacketLoss ? 1 : 0;
}

void AddNetworkLogLine(const Text &text) {
    if (!GadgetExists(GadgetNetworkLog))
        return;
    AddGadgetItem(GadgetNetworkLog, -1, DecimalText(NowMs() - NetworkLogStartMs) + u' ' + text);
    while (CountGadgetItems(GadgetNetworkLog) > kNetworkLogLines) {
        RemoveGadgetItem(GadgetNetworkLog, 0);
        ++NetworkLogLinesDropped;
    }
    ScrollTextToEnd(GadgetNetworkLog);
}

void DeliverNetworkMessage(int kind, const Text &topicOrAddress, const Text &message) {
    if (RunState == kStopped) {
        Host.SetStatusText(u"Messages: run the program first");
        return;
    }
    if (!Settings.Wifi.WifiConnected) {
        AddNetworkLogLine(u"dropped (WiFi is not connected): " + message);
        return;
    }
    if (IsPacketLost()) {
        AddNetworkLogLine(u"lost (Packet loss): " + message);
        return;
    }
    const bool mqtt = kind == kNetworkMessageMqtt;
    const Text line = (mqtt ? u"MQTT " : u"UDP ") + topicOrAddress + u" | " + message;
    if (mqtt && !MqttConnected) {
        AddNetworkLogLine(line + u"   (dropped: the program isn't connected)");
        return;
    }
    if (mqtt && !Subscribed(topicOrAddress)) {
        AddNetworkLogLine(line + u"   (dropped: not subscribed)");
        return;
    }
    AddNetworkLogLine(line);
    const Text &handler = mqtt ? MqttInterruptSub : UdpInterruptSub;
    if (handler.empty()) {
        (mqtt ? MmTopic : MmAddress) = topicOrAddress;
        MmMessage = message;
        return;
    }
    NetworkMessage queued;
    queued.kind = mqtt ? kNetworkMessageMqtt : kNetworkMessageUdp;
    (mqtt ? queued.topic : queued.address) = topicOrAddress;
    queued.text = message;
    NetworkMessageQueue.push_back(std::move(queued));
    SignalInterrupt();
}

void RefreshMqttStatus() {
    if (!GadgetExists(GadgetMqttStatus))
        return;
    if (!MqttConnected) {
        SetGadgetText(GadgetMqttStatus, u"The program isn't connected (WEB MQTT CONNECT)");
        return;
    }
    // One line shows a few hundred characters at most: the filters go in until the line is
    // that long, so a SUBSCRIBE costs the same with three filters or thousands, and a line
    // that did not change is not set again.
    constexpr size_t kShownMax = 1000;
    Text status = u"The program is connected to the broker. Subscribed to: ";
    if (MqttSubscriptions.empty())
        status += u"(nothing yet)";
    for (const Text &filter : MqttSubscriptions) {
        if (status.size() + filter.size() + 2 > kShownMax) {
            status += u"...";
            break;
        }
        status += filter + u"  ";
    }
    if (GetGadgetText(GadgetMqttStatus) != status)
        SetGadgetText(GadgetMqttStatus, status);
}

void ResetNetworkRunState() {
    MqttConnected = 0;
    MqttSubscriptions.clear();
    TcpClientOpen = 0;
    TcpClientAddress.clear();
    NetworkLogStartMs = NowMs();
    ResetWebServerRunState();
    RefreshMqttStatus();
}

} // namespace tav
