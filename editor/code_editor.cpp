#include "editor/code_editor.h"

#include <algorithm>
#include <vector>

#include "core/ids.h"
#include "core/run_state.h"
#include "editor/declarations.h"
#include "editor/editing_aids.h"
#include "editor/fold_levels.h"
#include "editor/line_styler.h"
#include "interpreter/program_table.h"
#include "editor/value_tips.h"
#include "interpreter/run_glue.h"
#include "language/operands.h"
#include "editor/board_words.h"
#include "editor/breakpoints.h"
#include "editor/checker.h"
#include "editor/line_checks.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

bool EditorExists() { return GadgetExists(G) && GetGadgetKind(G) == GadgetKind::CodeEditor; }

bool ProgramRunsUnpaused() { return RunState != kStopped && !Paused; }

// Which lines lie in a /* ... */ block comment (1) as the last restyle found them.
std::vector<char> BlockCommentLines;

// Finds the block comment lines again and widens first..last to every line whose state
// changed, so typing "/*" or "*/" restyles the lines below it.
void UpdateBlockCommentLines(int& first, int& last) {
  const int count = SciGetLineCount(G);
  std::vector<char> now(size_t(std::max(count, 0)), 0);
  bool open = false;
  for (int line = 0; line < count; ++line) {
    now[size_t(line)] = BlockCommentLine(std::string_view(SciGetLine(G, line)), open) ? 1 : 0;
    const bool was = size_t(line) < BlockCommentLines.size() && BlockCommentLines[size_t(line)];
    if (was != (now[size_t(line)] != 0)) {
      first = std::min(first, line);
      last = std::max(last, line);
    }
  }
  BlockCommentLines.swap(now);
}

// The styles of bytes start to end - 1, as the control holds them.
std::string StyleBytes(int start, int end) {
  std::string styles;
  styles.reserve(size_t(std::max(0, end - start)));
  for (int pos = start; pos < end; ++pos) styles += char(SciGetStyleAt(G, pos));
  return styles;
}

// Applies same-length rewrites through the target; returns the number made.
int ApplyFixes(const std::vector<WordFix>& fixes) {
  if (fixes.empty()) return 0;
  // A replaced word that ends at the caret would leave the caret before it (and the keys
  // typed next before the word); a fix keeps every length, so the caret and anchor stay put.
  const int caret = SciGetCurrentPos(G);
  const int anchor = SciGetAnchor(G);
  for (const WordFix& fix : fixes) {
    SciSetTargetStart(G, fix.position);
    SciSetTargetEnd(G, fix.position + int(fix.text.size()));
    SciReplaceTarget(G, fix.text);
  }
  if (SciGetCurrentPos(G) != caret || SciGetAnchor(G) != anchor)
    SciSetSelection(G, anchor, caret);
  return int(fixes.size());
}

// Applies the fixes found over the whole text as one undo action.
int ApplyFixesAsOneAction(const std::vector<WordFix>& fixes) {
  if (fixes.empty()) return 0;
  SciBeginUndoAction(G);
  int count = ApplyFixes(fixes);
  SciEndUndoAction(G);
  return count;
}

std::string Plural(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string WholeTextUtf8() { return SciGetText(G); }


// The whole text as UTF-8 with LF line ends (CR LF and lone CR made LF).
std::string WholeTextLf() {
  const std::string raw = WholeTextUtf8();
  std::string lf;
  lf.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      lf += '\n';
    } else {
      lf += raw[i];
    }
  }
  return lf;
}

} // namespace

void SetupEditor() {
  if (!EditorExists()) return;
  SciSetMarginType(G, 0, SciMarginNumber);
  SciSetMarginMask(G, 0, 0);
  SciSetMarginType(G, 1, SciMarginSymbol);
  SciSetMarginWidth(G, 1, 16);
  SciSetMarginMask(G, 1, (1u << 0) | (1u << 3) | (1u << 4));
  SciSetMarginSensitive(G, 0, true);
  SciSetMarginSensitive(G, 1, true);
  SciSetMarginWidth(G, 2, 0);

  SciMarkerDefine(G, 0, SciMarkCircle);
  SciMarkerSetFore(G, 0, 0x960000);
  SciMarkerSetBack(G, 0, 0xDC1E1E);
  SciMarkerDefine(G, 1, SciMarkBackground);
  SciMarkerSetBack(G, 1, 0xFFC8C8);
  SciMarkerDefine(G, 2, SciMarkBackground);
  SciMarkerSetBack(G, 2, 0xFFF08C);
  SciMarkerDefine(G, 3, SciMarkShortArrow);
  SciMarkerSetFore(G, 3, 0x785000);
  SciMarkerSetBack(G, 3, 0xF0B400);
  SciMarkerDefine(G, 4, SciMarkCharacter + '!');
  SciMarkerSetFore(G, 4, 0xDC0000);
  SciMarkerSetBack(G, 4, 0xEEEEEE);

  SciIndicSetStyle(G, 8, SciIndicSquiggle);
  SciIndicSetFore(G, 8, 0xE60000);
  SciIndicSetStyle(G, 9, SciIndicStraightBox);
  SciIndicSetFore(G, 9, 0xC87800);
  SciIndicSetAlpha(G, 9, 110);
  SciIndicSetOutlineAlpha(G, 9, 255);
  SciIndicSetUnder(G, 9, true);

  SciSetEolMode(G, SciEolCrLf);
  SciSetTabWidth(G, 2);
  SciSetIndent(G, 2);
  SciSetTabIndents(G, true);
  SciSetBackspaceUnindents(G, true);
  SciSetWrapVisualFlags(G, SciWrapVisualFlagEnd | SciWrapVisualFlagMargin);
  SciSetWrapIndentMode(G, SciWrapIndentIndent);
  SciSetWrapStartIndent(G, 2);
  SciSetUseTabs(G, false);

  const int folds[][2] = {{SciMarkNumFolderOpen, SciMarkBoxMinus},
                          {SciMarkNumFolder, SciMarkBoxPlus},
                          {SciMarkNumFolderSub, SciMarkVLine},
                          {SciMarkNumFolderTail, SciMarkLCorner},
                          {SciMarkNumFolderMidTail, SciMarkTCorner},
                          {SciMarkNumFolderOpenMid, SciMarkBoxMinusConnected},
                          {SciMarkNumFolderEnd, SciMarkBoxPlusConnected}};
  for (const auto& fold : folds) {
    SciMarkerDefine(G, fold[0], fold[1]);
    SciMarkerSetFore(G, fold[0], 0xFFFFFF);
    SciMarkerSetBack(G, fold[0], 0x808080);
  }
  SciSetFoldFlags(G, SciFoldFlagLineAfterContracted);
  SetEditorCallback(G, EditorNotifyCallback);
  SciUsePopup(G, false); // a right click shows Tavrino's own context menu (pop-up menu 2)
  ApplyBlockGuides();
}

void SetEditorKeywords() { EditorRestyleAll(); }

void StyleEditorLine(int line) {
  if (!EditorExists() || line < 0 || line >= SciGetLineCount(G)) return;
  const int length = SciLineLength(G, line);
  if (length <= 0) return;
  const std::string bytes = SciGetLine(G, line);
  static std::vector<StyleRun> runs;
  if (size_t(line) < BlockCommentLines.size() && BlockCommentLines[size_t(line)])
    runs.assign(1, StyleRun{int(bytes.size()), StyleComment});
  else
    StyleLineBytes(bytes, KeywordSource::Shared(), Declarations.DeclaredSubs, runs);
  SciStartStyling(G, SciPositionFromLine(G, line));
  for (const StyleRun& run : runs) SciSetStyling(G, run.length, run.style);
}

void RestyleLineRange(int first, int last) {
  if (EditorExists()) UpdateBlockCommentLines(first, last);
  for (int line = std::max(first, 0); line <= last; ++line) StyleEditorLine(line);
}

void EditorRestyleAll() {
  if (!EditorExists()) return;
  RestyleLineRange(0, EditorLineCount() - 1);
}

void ComputeFoldLevels() {
  if (!EditorExists() || !Settings.Editor.BlockGuideLines) return;
  const std::string text = WholeTextLf() + "\n";
  const int lines = EditorLineCount();
  std::vector<int> levels;
  ComputeFoldLevelsOfText(text, lines, levels);
  for (int line = 0; line < lines; ++line) {
    if (SciGetFoldLevel(G, line) != levels[size_t(line)]) SciSetFoldLevel(G, line, levels[size_t(line)]);
  }
}

void ApplyBlockGuides() {
  if (!EditorExists()) return;
  if (Settings.Editor.BlockGuideLines) {
    SciSetIndentationGuides(G, SciIvLookBoth);
    SciSetMarginType(G, 2, SciMarginSymbol);
    SciSetMarginMask(G, 2, SciMaskFolders);
    SciSetMarginWidth(G, 2, 14);
    SciSetMarginSensitive(G, 2, true);
    SciSetAutomaticFold(G, SciAutomaticFoldChange);
    ComputeFoldLevels();
  } else {
    SciFoldAll(G, SciFoldActionExpand);
    SciSetIndentationGuides(G, SciIvNone);
    SciSetMarginWidth(G, 2, 0);
  }
}

void ApplyWordWrap() {
  SetMenuItemState(0, MenuIdWordWrap, Settings.Editor.EditorWordWrap);
  SetMenuItemState(0, MenuIdCapitaliseKeywords, Settings.Editor.CapitaliseKeywords);
  if (EditorExists()) SciSetWrapMode(G, Settings.Editor.EditorWordWrap ? SciWrapWord : SciWrapNone);
}

namespace {
int LineNumberDigits = 0; // the digits the line number margin was last sized for
} // namespace

// Wide enough for five digits, or for every digit of a longer program's last line.
void SetLineNumberMargin(int gadget) {
  if (!GadgetExists(gadget)) return;
  const int lines = std::max(1, SciGetLineCount(gadget));
  LineNumberDigits = int(std::to_string(lines).size());
  const std::string sample = "_" + std::string(size_t(std::max(5, LineNumberDigits)), '9');
  SciSetMarginWidth(gadget, 0, SciTextWidth(gadget, SciStyleLineNumber, sample));
}

void SetEditorText(const Text& text) {
  if (!EditorExists()) return;
  // Line ends become CR LF, as the control keeps them.
  std::string utf8;
  const std::string raw = TextToUtf8(text);
  utf8.reserve(raw.size() + raw.size() / 16);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      utf8 += "\r\n";
    } else if (raw[i] == '\n') {
      utf8 += "\r\n";
    } else {
      utf8 += raw[i];
    }
  }
  EditorTextLoading = 1;
  SciSetReadOnly(G, false);
  SciSetText(G, utf8);
  SciEmptyUndoBuffer(G);
  EditorTextLoading = 0;
  DirtyFirstLine = -1;
  DirtyLastLine = 0;
  Declarations.PreviousSubSpelling.clear();
  Declarations.PreviousVariableSpelling.clear();
  ScanEditorDeclarations(0);
  EditorRestyleAll();
  ComputeFoldLevels();
  ApplyEditorReadOnly();
}

Text EditorGetAllText() {
  if (!EditorExists()) {
    // Until start-up builds the editor (basrun), a loaded program waits in the stand-in.
    Text lf;
    lf.reserve(EditorTextStandIn.size());
    for (size_t i = 0; i < EditorTextStandIn.size(); ++i) {
      const char16_t c = EditorTextStandIn[i];
      if (c == u'\r') {
        if (i + 1 < EditorTextStandIn.size() && EditorTextStandIn[i + 1] == u'\n') ++i;
        lf += u'\n';
      } else {
        lf += c;
      }
    }
    return lf;
  }
  return Utf8ToText(WholeTextLf());
}

int EditorLineCount() { return EditorExists() ? SciGetLineCount(G) : 0; }

std::string EditorRangeText(int start, int end) {
  if (!EditorExists() || end <= start) return std::string();
  return SciGetTextRange(G, start, end);
}

int EditorHasSelection() {
  if (!EditorExists()) return 0;
  return SciGetSelectionStart(G) != SciGetSelectionEnd(G) ? 1 : 0;
}

int EditorIsReadOnly() { return EditorExists() && SciGetReadOnly(G) ? 1 : 0; }

void ApplyEditorReadOnly() {
  if (EditorExists()) SciSetReadOnly(G, ProgramRunsUnpaused());
}

int IsWholeLineSelected(int line) {
  if (!EditorExists() || line < 0 || line >= EditorLineCount()) return 0;
  const int start = SciGetSelectionStart(G);
  const int end = SciGetSelectionEnd(G);
  const int lineEnd =
      line + 1 < EditorLineCount() ? SciPositionFromLine(G, line + 1) : SciGetLength(G);
  return start != end && start == SciPositionFromLine(G, line) && end == lineEnd ? 1 : 0;
}

void SelectLineRange(int anchorLine, int line) {
  if (!EditorExists()) return;
  const int last = EditorLineCount() - 1;
  const int low = std::clamp(std::min(anchorLine, line), 0, std::max(last, 0));
  const int high = std::clamp(std::max(anchorLine, line), 0, std::max(last, 0));
  const int start = SciPositionFromLine(G, low);
  const int end = high + 1 <= last ? SciPositionFromLine(G, high + 1) : SciGetLength(G);
  if (anchorLine < line) {
    SciSetSelection(G, start, end);
  } else {
    SciSetSelection(G, end, start);
  }
}

void UpdateProgramModified() {
  const int modified = EditorGetAllText() != LoadedProgramText ? 1 : 0;
  if (modified != ProgramModified) {
    ProgramModified = modified;
    if (BoardHooks.UpdateMainTitle) BoardHooks.UpdateMainTitle();
  }
}

namespace {

// The key being handled by the aids (SCN_CHARADDED): where its bytes end (the caret right
// after it was typed), how many bytes it put in, and whether an aid's change joined it.
struct TypedKey {
  int End = 0;
  int Bytes = 1;
  bool Joined = false;
};
TypedKey* KeyBeingHandled = nullptr;

// Holds the typed key for the length of its handling; the undo action that a change of an
// aid opened for it ends with it.
struct TypedKeyScope {
  TypedKey Key;
  TypedKey* Outer = KeyBeingHandled;
  explicit TypedKeyScope(int ch) {
    Key.End = SciGetCurrentPos(G);
    const bool lineEnd = (ch == '\n' || ch == '\r') && Key.End >= 2 &&
                         SciGetCharAt(G, Key.End - 2) == '\r' &&
                         SciGetCharAt(G, Key.End - 1) == '\n';
    Key.Bytes = lineEnd ? 2 : ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; // UTF-8
    KeyBeingHandled = &Key;
  }
  ~TypedKeyScope() {
    if (Key.Joined) SciEndUndoAction(G);
    KeyBeingHandled = Outer;
  }
};

// Every line that carries a marker, with its markers.
std::vector<std::pair<int, uint32_t>> MarkedLines() {
  std::vector<std::pair<int, uint32_t>> marked;
  for (int line = SciMarkerNext(G, 0, ~0u); line >= 0; line = SciMarkerNext(G, line + 1, ~0u))
    marked.emplace_back(line, SciMarkerGet(G, line));
  return marked;
}

void RestoreMarkedLines(const std::vector<std::pair<int, uint32_t>>& was) {
  const std::vector<std::pair<int, uint32_t>> now = MarkedLines();
  if (now == was) return;
  for (const auto& [line, mask] : now) SciMarkerDelete(G, line, -1);
  for (const auto& [line, mask] : was)
    for (int marker = 0; marker < 32; ++marker)
      if (mask & (1u << marker)) SciMarkerAdd(G, line, marker);
}

} // namespace

// The control records a typed key in the undo step of the typing before it (one step while
// the keys follow each other) and each change an aid makes after it as a step of its own,
// so one Undo after typing ")" over the bracket Auto Close put in brought the typed bracket
// back. The only way to add to a step is to be in it from its start: the step that holds
// the key is taken back and made again, the typing before the key as one step as it was,
// then the key in an undo action that stays open for the aids' changes to it.
void JoinTypedKeyUndo() {
  TypedKey* key = KeyBeingHandled;
  if (!key || key->Joined || !EditorExists()) return;
  key->Joined = true;
  const int caret = SciGetCurrentPos(G), anchor = SciGetAnchor(G);
  const int keyStart = key->End - key->Bytes;
  const std::string before = SciGetText(G);
  if (caret != key->End || keyStart < 0 || size_t(key->End) > before.size() || !SciCanUndo(G)) {
    SciBeginUndoAction(G);
    return;
  }
  const auto marked = MarkedLines();
  const int edited = EditedLine;
  const std::vector<int> left = LeftEditedLines;
  const int manyChanges = EditorManyChanges;
  OwnEditorEdit own;
  EditorManyChanges = 1;
  SciUndo(G);
  const std::string after = SciGetText(G);
  // What the undone step changed: the text between the common head and tail, which in
  // the text before the undo holds the key.
  size_t head = 0;
  const size_t headLimit = std::min(size_t(keyStart), after.size());
  while (head < headLimit && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < before.size() - size_t(key->End) && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  const std::string typed = before.substr(head, size_t(keyStart) - head);
  const std::string keyAndAfter =
      before.substr(size_t(keyStart), before.size() - tail - size_t(keyStart));
  const int undone = int(after.size() - tail - head); // bytes the step had taken away
  if (undone == 0) {
    if (!typed.empty()) SciInsertText(G, int(head), typed);
    SciBeginUndoAction(G);
    SciInsertText(G, keyStart, keyAndAfter);
  } else { // the key replaced a selection: one step as before, the aids' changes in it
    SciBeginUndoAction(G);
    SciSetTargetStart(G, int(head));
    SciSetTargetEnd(G, int(head) + undone);
    SciReplaceTarget(G, typed + keyAndAfter);
  }
  RestoreMarkedLines(marked);
  SciSetSelection(G, anchor, caret);
  EditedLine = edited;
  LeftEditedLines = left;
  EditorManyChanges = manyChanges;
  if (!manyChanges) UpdateProgramModified();
}

void EditorNotifyCallback(int gadget, const EditorNotification& note) {
  if (gadget != G) return;
  switch (note.Code) {
  case EditorNote::StyleNeeded: {
    const int first = SciLineFromPosition(G, SciGetEndStyled(G));
    const int last = SciLineFromPosition(G, note.Position);
    RestyleLineRange(first, last);
    break;
  }
  case EditorNote::Modified: {
    if (!(note.ModificationType & (SciModInsertText | SciModDeleteText))) break;
    if (note.LinesAdded != 0 &&
        int(std::to_string(std::max(1, SciGetLineCount(G))).size()) != LineNumberDigits)
      SetLineNumberMargin(G);
    const int line = SciLineFromPosition(G, note.Position);
    int last = line + std::max(note.LinesAdded, 0);
    if (DirtyFirstLine < 0) {
      DirtyFirstLine = line;
      DirtyLastLine = last;
    } else {
      DirtyFirstLine = std::min(DirtyFirstLine, line);
      DirtyLastLine = std::max(DirtyLastLine, last);
    }
    if (EditorTextLoading) {
      // A new text: no line of it is the user's edit.
      EditedLine = -1;
      LeftEditedLines.clear();
    } else {
      // Lines below a change that added or removed lines keep to their text.
      auto follow = [&](int& at) {
        if (at > line) at = std::max(line, at + note.LinesAdded);
      };
      follow(EditedLine);
      for (int& left : LeftEditedLines) follow(left);
      // Undo and Redo are no edit of the user's: an Undo of case fixes keeps what it put
      // back (fixed again at the next tick, the fixes could never be undone).
      if (!CaseFixBusy && !(note.ModificationType & (SciPerformedUndo | SciPerformedRedo))) {
        // Every line an insertion touched is the user's edit (a paste of several lines, a
        // line split by Enter): the one the caret is on is fixed when the caret leaves it,
        // the others at the next tick.
        const int lastTouched = line + std::max(note.LinesAdded, 0);
        const int caretLine = SciLineFromPosition(G, SciGetCurrentPos(G));
        const int edited = caretLine > line && caretLine <= lastTouched ? caretLine : line;
        if (EditedLine >= 0 && (EditedLine < line || EditedLine > lastTouched) &&
            std::find(LeftEditedLines.begin(), LeftEditedLines.end(), EditedLine) ==
                LeftEditedLines.end())
          LeftEditedLines.push_back(EditedLine);
        for (int touched = line; touched <= lastTouched; ++touched)
          if (touched != edited) LeftEditedLines.push_back(touched);
        EditedLine = edited;
      }
    }
    if (!EditorTextLoading && !EditorManyChanges && !ProgramRunsUnpaused()) UpdateProgramModified();
    break;
  }
  case EditorNote::CharAdded: {
    TypedKeyScope key(note.Character);
    CaseOnCharAdded(note.Character);
    EditingAidsOnCharAdded(note.Character);
    break;
  }
  case EditorNote::MarginClick:
    EditorMarginClick(note);
    break;
  case EditorNote::DwellStart:
    ShowHoverValue(G, note.Position);
    break;
  case EditorNote::DwellEnd:
    SciCallTipCancel(G);
    break;
  case EditorNote::Zoom:
    Settings.Editor.EditorZoom = SciGetZoom(G);
    SetLineNumberMargin(G);
    break;
  default:
    break;
  }
}

namespace {

void ApplyQueuedRenames() {
  OwnEditorEdit own;
  if (!Declarations.SubRenames.empty()) MatchSubCallSpelling();
  if (!Declarations.VariableRenames.empty()) ApplyDimCaseToUses();
}

} // namespace

void EditorTimerTick() {
  if (!EditorExists()) return;
  if (DirtyFirstLine >= 0) {
    DirtyLastLine = std::min(DirtyLastLine, EditorLineCount() - 1);
    if (DirtyLastLine >= DirtyFirstLine) RestyleLineRange(DirtyFirstLine, DirtyLastLine);
    DirtyFirstLine = -1;
    DirtyLastLine = 0;
    if (ScanEditorDeclarations(1)) EditorRestyleAll();
    ComputeFoldLevels();
    ApplyQueuedRenames();
  }
  const int caretLine = SciLineFromPosition(G, SciGetCurrentPos(G));
  if (caretLine != LastCaretLine || !LeftEditedLines.empty()) {
    LastCaretLine = caretLine;
    if (ScanEditorDeclarations(1)) EditorRestyleAll();
    std::vector<int> lines;
    lines.swap(LeftEditedLines);
    if (EditedLine >= 0) lines.push_back(EditedLine);
    EditedLine = -1;
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    // The fixes of the lines of a paste are one undo step.
    const bool manyLines =
        lines.size() - size_t(std::binary_search(lines.begin(), lines.end(), caretLine)) > 1;
    if (manyLines) SciBeginUndoAction(G);
    for (int line : lines) {
      if (line == caretLine) { // the user is back on it: fixed when left again
        EditedLine = line;
        continue;
      }
      EditorFixLineCase(line);
      ApplyVariableCaseToLine(line);
    }
    if (manyLines) SciEndUndoAction(G);
    ApplyQueuedRenames();
  }
}

int ScanEditorDeclarations(int withCaret) {
  if (!EditorExists()) return 0;
  const int caretLine = withCaret ? SciLineFromPosition(G, SciGetCurrentPos(G)) : -1;
  return ScanDeclarationsOfText(WholeTextLf(), withCaret != 0, caretLine, KeywordSource::Shared(),
                                Declarations);
}

int ApplyVariableCase(int start, int end, const NameFormMap& forms) {
  if (!EditorExists() || end <= start) return 0;
  // A word may begin one byte before start only if that byte is a name byte, which then
  // stops it; so the range's own bytes and the one before are all that is read.
  const int from = std::max(start - 1, 0);
  const std::string text = SciGetTextRange(G, from, end);
  const std::string styles = StyleBytes(from, end);
  std::vector<WordFix> fixes;
  FindVariableCaseFixes(text, styles, start - from, end - from, forms, fixes);
  for (WordFix& fix : fixes) fix.position += from;
  return ApplyFixes(fixes);
}

void ApplyVariableCaseToLine(int line) {
  if (!Settings.Editor.VariableCaseFollowsDim || EditorTextLoading || line < 0 ||
      Declarations.DeclaredVariables.empty() || ProgramRunsUnpaused() || EditorIsReadOnly() ||
      line >= EditorLineCount())
    return;
  StyleEditorLine(line);
  OwnEditorEdit own;
  ApplyVariableCase(SciPositionFromLine(G, line), SciGetLineEndPosition(G, line),
                    Declarations.DeclaredVariables);
}

void EditorFixLineCase(int line) {
  if (!Settings.Editor.CapitaliseKeywords || EditorTextLoading || line < 0 ||
      line >= EditorLineCount() || ProgramRunsUnpaused() || EditorIsReadOnly())
    return;
  StyleEditorLine(line);
  OwnEditorEdit own;
  const int start = SciPositionFromLine(G, line);
  const int end = SciGetLineEndPosition(G, line);
  std::vector<WordFix> fixes;
  FindStyleRunFixes(SciGetTextRange(G, start, end), StyleBytes(start, end), 0, end - start, true,
                    &Declarations.DeclaredSubs, fixes);
  for (WordFix& fix : fixes) fix.position += start;
  ApplyFixes(fixes);
}

void MatchSubCallSpelling() {
  NameFormMap collected;
  for (const std::string& key : Declarations.SubRenames) {
    auto form = Declarations.DeclaredSubs.find(key);
    if (form != Declarations.DeclaredSubs.end()) collected[key] = form->second;
  }
  Declarations.SubRenames.clear();
  if (collected.empty() || !Settings.Editor.CapitaliseKeywords || ProgramRunsUnpaused() ||
      EditorIsReadOnly() || !EditorExists())
    return;
  const int length = SciGetLength(G);
  std::vector<WordFix> fixes;
  FindStyleRunFixes(WholeTextUtf8(), StyleBytes(0, length), 0, length, false, &collected, fixes);
  const int count = ApplyFixesAsOneAction(fixes);
  for (const auto& [key, form] : collected) Declarations.PreviousSubSpelling[key] = form;
  if (count > 0)
    SetStatusText(Utf8ToText(Plural(count, "call") +
                             " changed to match the SUB / FUNCTION name (Edit > Undo puts them back)"));
}

void ApplyDimCaseToUses() {
  NameFormMap collected;
  for (const std::string& key : Declarations.VariableRenames) {
    auto form = Declarations.DeclaredVariables.find(key);
    if (form != Declarations.DeclaredVariables.end()) collected[key] = form->second;
  }
  Declarations.VariableRenames.clear();
  if (collected.empty() || !Settings.Editor.VariableCaseFollowsDim || ProgramRunsUnpaused() ||
      EditorIsReadOnly() || !EditorExists())
    return;
  const int length = SciGetLength(G);
  std::vector<WordFix> fixes;
  FindVariableCaseFixes(WholeTextUtf8(), StyleBytes(0, length), 0, length, collected, fixes);
  const int count = ApplyFixesAsOneAction(fixes);
  for (const auto& [key, form] : collected) Declarations.PreviousVariableSpelling[key] = form;
  if (count > 0)
    SetStatusText(Utf8ToText(Plural(count, "use") +
                             " of a variable changed to match its DIM (Edit > Undo puts them back)"));
}

void CaseOnCharAdded(int ch) {
  if (!Settings.Editor.CapitaliseKeywords || EditorTextLoading || CanContinueWord(ch) ||
      !EditorExists())
    return;
  const int caret = SciGetCurrentPos(G);
  int end = caret - 1;
  if (ch == '\n' && caret >= 2 && SciGetCharAt(G, caret - 2) == '\r') end = caret - 2;
  if (end > 0) CapitaliseWordBefore(end);
}

void CapitaliseWordBefore(int end) {
  if (!EditorExists() || end <= 0 || EditorIsReadOnly()) return;
  const int line = SciLineFromPosition(G, end);
  const int lineStart = SciPositionFromLine(G, line);
  const std::string before = SciGetTextRange(G, lineStart, end);
  const int start = WordStartBefore(before, int(before.size()));
  if (start < 0) return;
  StyleEditorLine(line);
  const int wordStart = lineStart + start;
  const std::string word = before.substr(size_t(start));
  const int style = SciGetStyleAt(G, wordStart);
  std::string wanted;
  if (style == StyleKeyword || style == StyleFunction) {
    wanted = UpperString(word);
  } else if (style == StyleSubName) {
    auto form = Declarations.DeclaredSubs.find(UpperString(word));
    if (form == Declarations.DeclaredSubs.end()) return;
    wanted = form->second;
  } else {
    return;
  }
  // The capitals are the editor's own change of the word, not the user's.
  if (wanted != word && wanted.size() == word.size()) {
    JoinTypedKeyUndo();
    OwnEditorEdit own;
    ApplyFixes({{wordStart, wanted}});
  }
}

void CapitaliseAllKeywords() {
  if (!EditorExists()) return;
  if (ProgramRunsUnpaused()) {
    SetStatusText(u"Stop or pause the program first");
    return;
  }
  EditorRestyleAll();
  const int length = SciGetLength(G);
  std::vector<WordFix> fixes;
  FindStyleRunFixes(WholeTextUtf8(), StyleBytes(0, length), 0, length, true,
                    &Declarations.DeclaredSubs, fixes);
  int count = 0;
  {
    OwnEditorEdit own;
    count = ApplyFixesAsOneAction(fixes);
  }
  if (count > 0) {
    SetStatusText(Utf8ToText(Plural(count, "reserved word") +
                             " changed to capitals (Edit > Undo puts them back)"));
  } else {
    SetStatusText(u"All the reserved words were in capitals already");
  }
}

std::string CapitaliseKeyword(std::string_view word, std::string_view opener) {
  return CapitaliseKeyword(word, opener, Settings.Editor.CapitaliseKeywords);
}

} // namespace tav
