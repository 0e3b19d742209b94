/*
 * Keeps the texts of the two status bar fields in memory and passes them to the main window's bar
 * once that window exists, and appends timed lines to the activity log. Field 0 may hold a
 * function instead of a text: StatusText runs it on the first read and stores what it returns.
 * Field 1 may be stored without being shown, and OutputDeferred then records that a flush still
 * has to show it.
 */
#include "shell/status_bar.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "core/ids.h"
#include "platform/ui/ui.h"

namespace tav {
namespace {

Text Fields[2];
// While set, it takes precedence over Fields[0], which is left empty until the function has run.
std::function<Text()> NoticeMaker; // field 0 still to be made
bool OutputDeferred = false;

void ShowStatusField(int field, const Text& text) {
  if (WindowExists(WindowMain))
    StatusBarText(kMainStatusBar, field, text);
}

// Field 0 on the status bar: its text, or one still to be made, which the status bar asks
// StatusText() for when it needs it (so both see one making).
void ShowNoticeField() {
  if (NoticeMaker)
    StatusBarTextLater(kMainStatusBar, kStatusFieldNotice, [] { return StatusText(); });
  else
    StatusBarText(kMainStatusBar, kStatusFieldNotice, Fields[kStatusFieldNotice]);
}

Text TwoDigits(int n) {
  char buf[8];
  // The clamp and the remainder keep the result at two digits: 7 gives 07, 123 gives 23 and a
  // negative number gives 00.
  std::snprintf(buf, sizeof buf, "%02d", n < 0 ? 0 : n % 100);
  return Latin1ToText(buf);
}

} // namespace

void CreateMainStatusBar() {
  if (!CreateStatusBar(kMainStatusBar, WindowMain))
    return;
  AddStatusBarField(kMainStatusBar, kStatusField0Width);
  AddStatusBarField(kMainStatusBar, -1);
  ShowNoticeField();
  StatusBarText(kMainStatusBar, kStatusFieldOutput, Fields[kStatusFieldOutput]);
  // The stored text has just been shown, so a flush still pending from before has nothing left to
  // do.
  OutputDeferred = false;
}

void LogActivity(const Text& text) {
  if (!GadgetExists(GadgetActivityLog))
    return;
  time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  AddGadgetItem(GadgetActivityLog, -1,
                ActivityLogEntry(local.tm_hour, local.tm_min, local.tm_sec, text));
  // New entries go in at the end, so the oldest line is the one at index 0.
  while (CountGadgetItems(GadgetActivityLog) > kActivityLogMaxLines)
    RemoveGadgetItem(GadgetActivityLog, 0);
  ScrollTextToEnd(GadgetActivityLog);
}

void SetStatusText(const Text& text) {
  NoticeMaker = nullptr;
  Fields[kStatusFieldNotice] = text;
  ShowStatusField(kStatusFieldNotice, text);
}

void SetStatusTextLater(std::function<Text()> make) {
  NoticeMaker = std::move(make);
  Fields[kStatusFieldNotice].clear();
  if (WindowExists(WindowMain))
    ShowNoticeField();
}

void SetStatusOutputText(const Text& text) {
  OutputDeferred = false;
  Fields[kStatusFieldOutput] = text;
  ShowStatusField(kStatusFieldOutput, text);
}

void DeferStatusOutputText(const Text& text) {
  Fields[kStatusFieldOutput] = text;
  OutputDeferred = true;
}

void FlushStatusOutputText() {
  if (!OutputDeferred)
    return;
  OutputDeferred = false;
  ShowStatusField(kStatusFieldOutput, Fields[kStatusFieldOutput]);
}

Text StatusText() {
  if (NoticeMaker) {
    // The function is moved out and the member cleared before the call, so a maker that itself
    // reads StatusText gets the empty stored text instead of recursing without end.
    std::function<Text()> make = std::move(NoticeMaker);
    NoticeMaker = nullptr;
    Fields[kStatusFieldNotice] = make();
  }
  return Fields[kStatusFieldNotice];
}
Text StatusOutputText() { return Fields[kStatusFieldOutput]; }

Text ActivityLogEntry(int hours, int minutes, int seconds, const Text& text) {
  return TwoDigits(hours) + u":" + TwoDigits(minutes) + u":" + TwoDigits(seconds) + u"  " +
         text;
}

Text FileDateText(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
    return Text();
  time_t t = st.st_mtime;
  struct tm local;
  if (!localtime_r(&t, &local))
    return Text();
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  return Latin1ToText(buf);
}

int IsDigitCode(int code) { return code >= 48 && code <= 57 ? 1 : 0; }

void ResetStatusBar() {
  NoticeMaker = nullptr;
  Fields[0].clear();
  Fields[1].clear();
  OutputDeferred = false;
}

} // namespace tav
