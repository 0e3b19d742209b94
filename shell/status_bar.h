// The two notice channels that every subsystem uses in place of dialogs: the main
// window's status bar (field 0 the last notice, field 1 the last console line) and the
// Pico Device window's Activity log.
#pragma once
#include <functional>
#include <string>

#include "core/text.h"

namespace tav {

constexpr int kMainStatusBar = 0;     // the status bar of window 0
constexpr int kStatusFieldNotice = 0; // 450 pixels wide
constexpr int kStatusFieldOutput = 1; // the rest of the width
constexpr int kStatusField0Width = 450;
constexpr int kActivityLogMaxLines = 300;

// Shows text in field 0. The text is kept even before the status bar exists, so
// basrun and tests can read it with StatusText().
void SetStatusText(const Text& text);
// Field 0's text worked out only when something needs it: at once where the status bar
// shows it, otherwise when StatusText() or the status bar's field is first read (a later
// notice replaces it unmade). make reads the state of the moment it runs, so a caller
// sets another notice before changing what make reads.
void SetStatusTextLater(std::function<Text()> make);
// Field 1: "Last output: " + a console line, "Real Pico: " + a monitor line, or "".
void SetStatusOutputText(const Text& text);
Text StatusText();       // field 0 as last set
Text StatusOutputText(); // field 1 as last set

// Builds the status bar of window 0 with its two fields (start-up) and shows the
// texts set so far.
void CreateMainStatusBar();

// Field 1 follows every console line; while a program prints fast it is written to
// the status bar once per batch instead of once per line (see FlushConsoleOutput).
void DeferStatusOutputText(const Text& text);
void FlushStatusOutputText();

// Adds "hh:mm:ss" (local time), two blanks and text as a line of the Activity log
// (gadget 202 of window 10), keeping the last 300 lines and scrolling to the end.
// Does nothing before the log gadget exists; never shows or activates window 10.
void LogActivity(const Text& text);
// The entry LogActivity writes for a given local time of day.
Text ActivityLogEntry(int hours, int minutes, int seconds, const Text& text);

// "" when the file does not exist, else its last-modified local time as
// "yyyy-mm-dd hh:ii". path is a UTF-8 PC path.
Text FileDateText(const std::string& path);

// 1 for the character codes of the digits 0 to 9, else 0.
int IsDigitCode(int code);

// Back to the start state (both fields empty); for tests.
void ResetStatusBar();

} // namespace tav
