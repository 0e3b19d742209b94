// The simulated WiFi of a WebMite: the pretend networks and the board's connection to
// one of them, the MQTT broker and UDP peer that hand messages to the running program,
// the WEB statement, and the WiFi Sim window (14). Nothing here opens a socket: every
// network the program sees is made up by Tavrino.
//
// The network table and the connection (names, passwords, channels, WifiConnected,
// WifiSsid, WifiPassword, WifiIp, WifiGateway, WifiSignal, NtpTimeOverride) are the
// settings record's Settings.Wifi (core/settings_record.h): they live for the whole run
// of Tavrino and the settings file keeps them. The latency is WifiLatencyMs
// (interpreter/trace_sync.h), which DelayNextStatement reads. The MQTT and UDP routine
// names, the message queue and the MM.TOPIC$ / MM.ADDRESS$ / MM.MESSAGE$ values are the
// interrupt sources' (interpreter/interrupt_sources.h).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace tav {

// ---- Networks and the connection ----

inline int WifiPacketLoss = 0;       // % of messages, requests and replies lost, 0 to 100
inline int WifiSelectedNetwork = -1; // row chosen in the window's list; -1 none

// The row whose name equals name exactly (case counts); -1 when there is none.
int FindWifiNetwork(std::u16string_view name);
// Joins the network ssid: "" when connected, else the reason as a sentence. A failed
// attempt also ends the connection there was. checkPassword is 1 for WEB CONNECT and
// OPTION WIFI, 0 for the window's Connect button (which uses the row's password).
Text WifiConnect(const Text &ssid, const Text &password, int checkPassword);
// Ends the connection (when there is one) with the reason in the WiFi log.
void DropWifi(const Text &reason);
// The dBm shown for a row: the connection's signal for the network joined, else the row's.
int WifiNetworkSignal(int row);
// What WEB SCAN prints: one line per network, joined by LF; "" for an empty table.
Text WifiScanText();
// The WiFi Sim window's log: "hh:mm:ss  text" (the PC's time of day).
void AddWifiLogLine(const Text &text);

// ---- The WiFi Sim window (built by the shell; these fill and answer it) ----

// Refills the list, the status line, the Drop WiFi button and the slider labels.
void RefreshWifiSimWindow();
// Copies a row into the Name, Password, Ch and security boxes (nothing for a bad row).
void ShowWifiNetworkFields(int row);
// One event of a gadget of window 14 (the list, the buttons, the fields, the sliders).
void HandleWifiSimEvent(int gadget);

// ---- Messages to the program and the MQTT broker ----

inline int MqttConnected = 0;               // WEB MQTT CONNECT done, no CLOSE since
inline std::vector<Text> MqttSubscriptions; // topic filters, each once, in the order given
inline int64_t NetworkLogStartMs = 0;       // ms clock when the run started
// The Network Messages log keeps its last this many lines, as the console keeps 2000:
// a program that talks to the network for days must not fill the memory with its log.
constexpr int kNetworkLogLines = 2000;
inline int64_t NetworkLogLinesDropped = 0; // lines the bound has taken from the log

// Offers one message to the program (kind: kNetworkMessageMqtt or kNetworkMessageUdp of
// interrupt_sources.h): it is dropped, lost, stored for MM.TOPIC$ / MM.ADDRESS$ /
// MM.MESSAGE$, or queued for the program's MQTT or UDP interrupt, and logged.
void DeliverNetworkMessage(int kind, const Text &topicOrAddress, const Text &message);
// 1 when the MQTT topic filter (with + and # wildcards) matches the topic.
int MqttTopicMatch(std::u16string_view filter, std::u16string_view topic);
// 1 when this message, request or reply is to be lost (WifiPacketLoss %).
int IsPacketLost();
// The Network Messages window's log: ms since the run started, a blank, the text.
// Lines of what the program itself sent begin with "# ". The oldest lines go past
// kNetworkLogLines.
void AddNetworkLogLine(const Text &text);
// The MQTT status line of the Network Messages window.
void RefreshMqttStatus();
// The program's network state at the start and the end of every run: no MQTT
// connection or subscriptions, no TCP client, the log's clock at 0.
void ResetNetworkRunState();

// ---- The WEB statement ----

inline int TcpClientOpen = 0; // WEB OPEN TCP CLIENT done, no WEB CLOSE since
inline Text TcpClientAddress;

// WEB ...: the text after the keyword.
void CmdWeb(std::u16string_view text);
// Raises what + " needs a real network, which Tavrino doesn't simulate yet. ..."
void RaiseNeedsRealNetwork(std::u16string_view what);

// The web server's sub-commands, called by CmdWeb with the cursor just after the
// matched word: WEB TCP INTERRUPT | READ | SEND | CLOSE (after TCP, when the next word is
// not CLIENT) and WEB TRANSMIT PAGE | FILE | CODE (after TRANSMIT). They report only
// through RaiseError.
void CmdWebTcpServer();
void CmdWebTransmit();
// The web server's share of ResetNetworkRunState (the browser's open connection).
void ResetWebServerRunState();

} // namespace tav
