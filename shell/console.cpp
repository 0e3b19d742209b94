#include "shell/console.h"

#include <cstdio>
#include <deque>
#include <filesystem>

#include "core/ids.h"
#include "core/settings_record.h"
#include "core/text_file.h"
#include "platform/ui/ui.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

// The console's lines, oldest first. Gadget 18 is a copy brought up to date by
// FlushConsoleOutput; this is what every reader sees.
std::deque<Text> Lines;

// What gadget 18 holds, in terms of the model: after removing FrontRemoved lines from
// its top, its first WidgetLines - FrontRemoved lines equal Lines[0..], except that
// lines from FirstDirty on may have been rewritten (PRINT @).
struct WidgetSync {
  int64_t WidgetLines = 0;  // lines in the gadget now
  int64_t FrontRemoved = 0; // lines to remove from the gadget's top
  int64_t FirstDirty = -1;  // model lines changed in place: FirstDirty..LastDirty
  int64_t LastDirty = -1;
  bool Rebuild = false;     // write the whole text (after Clear, or when unsure)
  bool Pending = false;     // anything to do
  // Selection read once per batch: the user cannot change it while a slice runs.
  bool SelectionKnown = false;
  bool HasSelection = false;
  int64_t SelStart = 0, SelEnd = 0;
  bool CaptureKnown = false;
  bool Captured = false;
};
WidgetSync Sync;

void MarkPending() { Sync.Pending = true; }

void RemoveFirstLine() {
  Lines.pop_front();
  if (Sync.Rebuild)
    return;
  // A line not yet written to the gadget is simply never written.
  int64_t shown = Sync.WidgetLines - Sync.FrontRemoved;
  if (shown > 0)
    Sync.FrontRemoved++;
  if (Sync.FirstDirty >= 0) {
    Sync.LastDirty--;
    if (Sync.LastDirty < 0)
      Sync.FirstDirty = Sync.LastDirty = -1;
    else if (Sync.FirstDirty > 0)
      Sync.FirstDirty--;
  }
}

void MarkLineChanged(int64_t index) {
  if (Sync.Rebuild)
    return;
  int64_t shown = Sync.WidgetLines - Sync.FrontRemoved;
  if (index < shown) {
    if (Sync.FirstDirty < 0 || index < Sync.FirstDirty)
      Sync.FirstDirty = index;
    if (index > Sync.LastDirty)
      Sync.LastDirty = index;
  }
  MarkPending();
}

// Local equivalent of the interpreter's FlushPendingOutput, so the console does not
// depend on the interpreter being linked.
void FlushPending() {
  if (PendingConsoleOutput.empty())
    return;
  Text text = std::move(PendingConsoleOutput);
  PendingConsoleOutput.clear();
  ConsolePrintLine(text);
}


bool SelectionNow(int64_t& start, int64_t& end) {
  start = end = 0;
  if (!GadgetExists(GadgetConsoleOutput))
    return false;
  int s = 0, e = 0;
  GetTextSelection(GadgetConsoleOutput, s, e);
  if (s > e)
    std::swap(s, e);
  start = s;
  end = e;
  return s < e;
}

bool OutputCapturedNow() {
  return GadgetExists(GadgetConsoleOutput) && GadgetHasMouseCapture(GadgetConsoleOutput);
}

// More changes than this in one batch are written as the whole text at once.
constexpr int64_t kMaxSingleLineUpdates = 64;


bool SelectionCached() {
  if (!Sync.SelectionKnown) {
    Sync.HasSelection = SelectionNow(Sync.SelStart, Sync.SelEnd);
    Sync.SelectionKnown = true;
  }
  return Sync.HasSelection;
}

bool CapturedCached() {
  if (!Sync.CaptureKnown) {
    Sync.Captured = OutputCapturedNow();
    Sync.CaptureKnown = true;
  }
  return Sync.Captured;
}

// With a selection nothing is trimmed, up to the hard limit; past it the oldest lines
// go anyway and the selection moves with its text.
void TrimLines(bool selected) {
  if (!selected) {
    while ((int64_t)Lines.size() > kConsoleMaxLines)
      RemoveFirstLine();
    return;
  }
  if ((int64_t)Lines.size() <= kConsoleHardMaxLines)
    return;
  int64_t removedChars = 0;
  while ((int64_t)Lines.size() > kConsoleMaxLines) {
    removedChars += (int64_t)Lines.front().size() + 1;
    RemoveFirstLine();
  }
  Sync.SelStart -= removedChars;
  Sync.SelEnd -= removedChars;
  if (Sync.SelEnd <= 0) {
    Sync.HasSelection = false;
    Sync.SelStart = Sync.SelEnd = 0;
  } else if (Sync.SelStart < 0) {
    Sync.SelStart = 0;
  }
}

constexpr size_t kWidth = size_t(kConsoleLineWidth);

// A line wider than the console's lines goes in pieces, as a terminal wraps it: each
// piece through write, in order. true when it did so.
template <class Write> bool WriteInPieces(const Text& text, Write write) {
  if (text.size() <= kWidth)
    return false;
  for (size_t at = 0; at < text.size(); at += kWidth)
    write(text.substr(at, kWidth));
  return true;
}

} // namespace

void ConsoleWriteLine(const Text& text) {
  if (WriteInPieces(text, [](const Text& piece) { ConsoleWriteLine(piece); }))
    return;
  if (CapturedCached()) {
    if ((int64_t)HeldConsoleLines.size() >= kConsoleMaxHeldLines)
      HeldConsoleLines.erase(HeldConsoleLines.begin());
    HeldConsoleLines.push_back(text);
    DeferStatusOutputText(u"Last output: " + text);
    MarkPending();
    return;
  }
  if (!HeldConsoleLines.empty()) {
    std::vector<Text> held = std::move(HeldConsoleLines);
    HeldConsoleLines.clear();
    for (const Text& line : held)
      ConsoleAppendLine(line);
  }
  ConsoleAppendLine(text);
}

void ConsoleAppendLine(const Text& text) {
  if (WriteInPieces(text, [](const Text& piece) { ConsoleAppendLine(piece); }))
    return;
  DeferStatusOutputText(u"Last output: " + text);
  bool selected = SelectionCached();
  Lines.push_back(text);
  TrimLines(selected);
  MarkPending();
}

void ConsolePrintLine(const Text& text) {
  // A wrapped PRINT @ line goes on over the rows below it, as on a terminal.
  if (WriteInPieces(text, [](const Text& piece) { ConsolePrintLine(piece); }))
    return;
  int64_t count = (int64_t)Lines.size();
  if (ConsoleCursorLine >= 0 && ConsoleCursorLine < count) {
    Text line = text;
    if (ConsoleCursorLineText.size() > text.size())
      line += ConsoleCursorLineText.substr(text.size());
    Lines[ConsoleCursorLine] = std::move(line);
    MarkLineChanged(ConsoleCursorLine);
    DeferStatusOutputText(u"Last output: " + text);
    ConsoleCursorLine++;
    if (ConsoleCursorLine < count) {
      ConsoleCursorLineText = Lines[ConsoleCursorLine];
    } else {
      ConsoleCursorLine = -1;
      ConsoleCursorLineText.clear();
    }
    return;
  }
  ConsoleCursorLine = -1;
  ConsoleCursorLineText.clear();
  ConsoleWriteLine(text);
}

void SetConsoleCursorLine(int n) {
  if (n > kConsoleLastCursorLine)
    n = kConsoleLastCursorLine;
  if (n < 0)
    n = 0;
  while ((int64_t)Lines.size() <= n) {
    Lines.push_back(Text());
    MarkPending();
  }
  ConsoleCursorLine = n;
  ConsoleCursorLineText = Lines[n];
}

void ConsoleWriteNow(const Text& text) {
  FlushPending();
  PendingConsoleOutput = text;
  FlushPending();
}

void ClearConsole() {
  Lines.clear();
  HeldConsoleLines.clear();
  PendingConsoleOutput.clear();
  Sync.Rebuild = true;
  Sync.FrontRemoved = 0;
  Sync.FirstDirty = Sync.LastDirty = -1;
  Sync.HasSelection = false;
  Sync.SelectionKnown = false;
  MarkPending();
  DeferStatusOutputText(Text());
}

void FlushHeldConsoleLines() {
  Sync.CaptureKnown = false;
  if (HeldConsoleLines.empty() || CapturedCached())
    return;
  std::vector<Text> held = std::move(HeldConsoleLines);
  HeldConsoleLines.clear();
  for (const Text& line : held)
    ConsoleAppendLine(line);
}

int ConsoleLineCount() { return (int)Lines.size(); }

Text ConsoleLineText(int index) {
  if (index < 0 || index >= (int)Lines.size())
    return Text();
  return Lines[index];
}

void ReplaceConsoleLine(int index, const Text& text) {
  if (index < 0 || index >= (int)Lines.size())
    return;
  Lines[index] = text.substr(0, kWidth); // (an INPUT answer shown after a long prompt)
  MarkLineChanged(index);
}

Text ConsoleAllText() {
  Text all;
  for (size_t i = 0; i < Lines.size(); i++) {
    if (i)
      all += u'\n';
    all += Lines[i];
  }
  return all;
}

std::vector<Text> ConsoleLines() { return std::vector<Text>(Lines.begin(), Lines.end()); }

std::string ConsoleSaveText() {
  Text text = ConsoleAllText();
  if (!PendingConsoleOutput.empty())
    text += u"\r\n" + PendingConsoleOutput;
  Text out;
  out.reserve(text.size() + Lines.size());
  for (size_t i = 0; i < text.size(); i++) {
    char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n')
        i++;
      out += u"\r\n";
    } else if (c == u'\n') {
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return TextToUtf8(out);
}

void FlushConsoleOutput() {
  FlushStatusOutputText();
  if (!Sync.Pending || !GadgetExists(GadgetConsoleOutput)) {
    Sync.SelectionKnown = Sync.CaptureKnown = false;
    if (Sync.Pending)
      Sync.Rebuild = true; // the gadget gets everything once it exists
    return;
  }
  const int g = GadgetConsoleOutput;
  bool selected = SelectionCached();
  int64_t count = (int64_t)Lines.size();
  int64_t shown = Sync.WidgetLines - Sync.FrontRemoved;
  int64_t dirty = Sync.FirstDirty >= 0 ? Sync.LastDirty - Sync.FirstDirty + 1 : 0;
  int64_t appended = count - shown;
  // The whole text is written when most of it is new; otherwise the gadget loses its
  // first lines and gets the new ones in one piece, so that a program printing long lines
  // fast costs the gadget what it printed, not the whole 2000 lines at every pass.
  // While text is selected the gadget is changed line by line, however much is new: a
  // whole new text would take the selection and the view with it.
  bool whole = Sync.Rebuild || Sync.WidgetLines == 0 || shown < 0 || appended < 0 ||
               (!(selected && Sync.HasSelection) &&
                (dirty > kMaxSingleLineUpdates || 2 * (appended + dirty) > count));
  if (whole) {
    SetGadgetText(g, ConsoleAllText());
  } else {
    for (int64_t i = 0; i < Sync.FrontRemoved; i++)
      RemoveGadgetItem(g, 0);
    for (int64_t i = Sync.FirstDirty; dirty > 0 && i <= Sync.LastDirty; i++)
      SetGadgetItemText(g, (int)i, Lines[i]);
    if (appended == 1) {
      AddGadgetItem(g, -1, Lines[shown]);
    } else if (appended > 1) {
      Text block;
      for (int64_t i = shown; i < count; i++) {
        if (i > shown)
          block += u'\n';
        block += Lines[i];
      }
      AddGadgetItem(g, -1, block); // a text gadget makes each LF a line of its own
    }
  }
  if (selected && Sync.HasSelection)
    SetTextSelection(g, (int)Sync.SelStart, (int)Sync.SelEnd);
  else
    ScrollTextToEnd(g);
  Sync.WidgetLines = count;
  Sync.FrontRemoved = 0;
  Sync.FirstDirty = Sync.LastDirty = -1;
  Sync.Rebuild = false;
  Sync.Pending = false;
  Sync.SelectionKnown = Sync.CaptureKnown = false;
}

int ConsoleSelection(int64_t* start, int64_t* end) {
  int64_t s = 0, e = 0;
  bool selected = SelectionNow(s, e);
  if (start)
    *start = s;
  if (end)
    *end = e;
  return selected ? 1 : 0;
}

void CopyConsoleToClipboard() {
  FlushConsoleOutput();
  Text text;
  for (size_t i = 0; i < Lines.size(); i++) {
    if (i)
      text += u"\r\n";
    text += Lines[i];
  }
  if (!PendingConsoleOutput.empty())
    text += u"\r\n" + PendingConsoleOutput;
  SetClipboardText(text);
  SetStatusText(u"Console copied to the clipboard");
}

void CopyConsoleSelection() {
  FlushConsoleOutput();
  if (!ConsoleSelection()) {
    SetStatusText(u"Select some console text first");
    return;
  }
  Text selected = GetSelectedText(GadgetConsoleOutput);
  Text out;
  for (char16_t c : selected) {
    if (c == u'\n' || c == u'\r')
      out += u"\r\n";
    else
      out += c;
  }
  SetClipboardText(out);
  SetStatusText(u"Selected console text copied to the clipboard");
}

void SaveConsoleText() {
  FlushConsoleOutput();
  std::string text = ConsoleSaveText();
  // ".txt" added for the Text files pattern, nothing for All files.
  const Text path = ChooseFileToSave(u"Save the console text", u"console.txt",
                                     u"Text files (*.txt)|*.txt|All files (*.*)|*.*",
                                     {u".txt", u""});
  if (path.empty())
    return;
  if (!WriteFileAtomically(TextToUtf8(path), text)) {
    MessageDialog(u"Tavrino", u"Could not write " + path, MessageIconWarning);
    return;
  }
  SetStatusText(u"Console saved to " + path);
}

void ShowConsoleWindow(int show, bool activate) {
  ConsoleShown = show ? 1 : 0;
  SetMenuItemState(MenuBarMain, MenuIdViewConsole, ConsoleShown != 0);
  if (WindowExists(WindowConsole)) {
    if (ConsoleShown) {
      FlushConsoleOutput();
      HideWindow(WindowConsole, false, activate);
      if (GetWindowState(WindowConsole) == WindowState::Minimized)
        SetWindowState(WindowConsole, WindowState::Normal);
      if (activate)
        ActivateWindow(WindowConsole);
    } else {
      HideWindow(WindowConsole, true);
    }
  }
  UpdateMenuChecks();
}

void ApplyConsoleOnTop() {
  SetGadgetState(GadgetConsoleOnTop, ConsoleOnTop ? 1 : 0);
  SetWindowStayOnTop(WindowConsole, ConsoleOnTop != 0);
}

void ApplyConsoleWordWrap() {
  SetGadgetState(GadgetConsoleWordWrap, ConsoleWordWrap ? 1 : 0);
  SetTextWordWrap(GadgetConsoleOutput, ConsoleWordWrap != 0);
}

void ApplyConsoleColours() {
  SetGadgetColor(GadgetConsoleOutput, ColorRole::Back, WindowsColourToRgb(ConsoleBackColour));
  SetGadgetColor(GadgetConsoleOutput, ColorRole::Front, WindowsColourToRgb(ConsoleTextColour));
}

void ChooseConsoleColours(int id) {
  auto rgb = [](int r, int g, int b) { return r | (g << 8) | (b << 16); };
  switch (id) {
  case MenuIdConsoleTextColour: {
    int chosen = ColorRequester(WindowsColourToRgb(ConsoleTextColour));
    if (chosen < 0)
      return;
    ConsoleTextColour = RgbToWindowsColour(chosen);
    break;
  }
  case MenuIdConsoleBackColour: {
    int chosen = ColorRequester(WindowsColourToRgb(ConsoleBackColour));
    if (chosen < 0)
      return;
    ConsoleBackColour = RgbToWindowsColour(chosen);
    break;
  }
  case MenuIdConsoleGreenOnBlack:
    ConsoleTextColour = rgb(0, 230, 0);
    ConsoleBackColour = rgb(0, 0, 0);
    break;
  case MenuIdConsoleAmberOnBlack:
    ConsoleTextColour = rgb(255, 176, 0);
    ConsoleBackColour = rgb(0, 0, 0);
    break;
  case MenuIdConsoleBlackOnWhite:
    ConsoleTextColour = rgb(0, 0, 0);
    ConsoleBackColour = rgb(255, 255, 255);
    break;
  case MenuIdConsoleWhiteOnGrey:
    ConsoleTextColour = rgb(235, 235, 235);
    ConsoleBackColour = rgb(45, 45, 48);
    break;
  default:
    return;
  }
  ApplyConsoleColours();
}

void ApplyConsoleFont() {
  if (ConsoleFontName.empty())
    ConsoleFontName = u"Consolas";
  if (FontExists(FontConsole))
    FreeFont(FontConsole);
  if (LoadFont(FontConsole, ConsoleFontName, ConsoleFontSize,
               ConsoleFontStyle & (FontBold | FontItalic)) >= 0)
    SetGadgetFont(GadgetConsoleOutput, FontConsole);
}

void ChooseConsoleFont() {
  FontChoice choice;
  choice.Name = ConsoleFontName;
  choice.Size = ConsoleFontSize;
  choice.Style = ConsoleFontStyle & (FontBold | FontItalic);
  if (!FontRequester(choice))
    return;
  ConsoleFontName = choice.Name;
  ConsoleFontSize = choice.Size;
  ConsoleFontStyle = choice.Style & (FontBold | FontItalic);
  ApplyConsoleFont();
  SizeToolWindowsToFonts(1);
  SetStatusText(u"Console font: " + ConsoleFontName + u" " + DecimalText(ConsoleFontSize));
}

void LayoutConsoleWindow() {
  if (!WindowExists(WindowConsole))
    return;
  int t = ToolBarHeight(ToolbarConsole);
  int w = WindowWidth(WindowConsole), h = WindowHeight(WindowConsole);
  ResizeGadget(GadgetConsoleOnTop, 8, t + 3, 160, 20);
  ResizeGadget(GadgetConsoleMonitor, 176, t + 3, 230, 20);
  ResizeGadget(GadgetConsoleWordWrap, 412, t + 3, 110, 20);
  ResizeGadget(GadgetConsoleOutput, 0, t + 26, w, h - t - 66);
  ResizeGadget(GadgetConsoleInputLabel, 6, h - 31, 60, 24);
  ResizeGadget(GadgetConsoleInput, 68, h - 36, w - 74, 32);
}

void ApplyConsoleFocusRule(bool programOrMonitorActive) {
  if (!programOrMonitorActive || !GadgetExists(GadgetConsoleInput))
    return;
  if (GetActiveGadget() != GadgetConsoleOutput || IsLeftMouseButtonDown() || ConsoleSelection())
    return;
  SetActiveGadget(GadgetConsoleInput);
}

void SetConsoleInputLabel(const Text& label) { SetGadgetText(GadgetConsoleInputLabel, label); }

void EnableConsoleInput(bool enable) {
  if (enable)
    SetGadgetText(GadgetConsoleInput, Text());
  DisableGadget(GadgetConsoleInput, !enable);
}

Text ConsoleInputText() { return GetGadgetText(GadgetConsoleInput); }
void SetConsoleInputText(const Text& text) { SetGadgetText(GadgetConsoleInput, text); }

void ResetConsoleState() {
  Lines.clear();
  Sync = WidgetSync();
  Sync.Rebuild = true;
  Sync.Pending = true;
  ConsoleShown = 0;
  ConsoleCursorLine = -1;
  ConsoleCursorLineText.clear();
  PendingConsoleOutput.clear();
  HeldConsoleLines.clear();
  KeyBuffer.clear();
  ConsoleOnTop = 0;
  ConsoleWordWrap = 1;
  ConsoleTextColour = 58880;
  ConsoleBackColour = 0;
  ConsoleFontName = u"Consolas";
  ConsoleFontSize = 10;
  ConsoleFontStyle = 0;
}

} // namespace tav
