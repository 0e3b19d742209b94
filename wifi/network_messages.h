// The Network Messages window (16): messages and packets the user sends to the program,
// the network log saved to a file, and a saved or hand-written log replayed with its
// timing. A replay line is "ms KIND topic-or-address | message" with KIND MQTT, UDP or
// GET; ms counts from the first line kept.
#pragma once
#include <cstdint>
#include <deque>
#include <string_view>

#include "core/text.h"
#include "platform/ui/ui.h"

namespace tav {

inline std::deque<Text> ReplayLines; // lines still to come, ms from the replay's start
inline int ReplayActive = 0;
inline int64_t ReplayStartMs = 0; // ms clock when the replay started

void ShowNetworkMessagesWindow(int show);
// One event of a gadget of window 16; false for a gadget of another window.
bool HandleNetworkMessagesGadget(int gadget, EventType type);

// "Save Log...", "Replay File..." and "Stop Replay".
void SaveNetworkLog();
void StartNetworkReplay();
void StopNetworkReplay();
// The 60 ms timer: delivers the replay lines whose time has come.
void ReplayDueNetworkMessages();

// The first line of a saved log.
extern const std::u16string_view kNetworkLogHeader;
// The saved file's text for the log as the window holds it: the header, CR LF, then the
// log's lines separated by LF. When the log's bound has taken droppedLines older lines,
// the header says that the file holds only the last lines.
std::string SavedNetworkLogBytes(std::u16string_view logText, int64_t droppedLines = 0);
// The replay lines of a file's text (LF line ends): comments and empty lines left out,
// times made relative to the first line kept.
std::deque<Text> ParseReplayFile(std::u16string_view fileText);
// The whole-number value of a line's first blank-separated field (0 when it is none;
// a fraction is cut at the point).
int64_t ReplayLineTime(std::u16string_view line);

} // namespace tav
