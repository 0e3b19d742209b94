// Headless back end: the code editor as a document in memory that keeps what Scintilla keeps
// (bytes, a style per byte, indicators per byte, markers and fold levels per line, undo) and
// moves markers with their lines as Scintilla does, so the editor logic runs unchanged.
#include "platform/ui/event_queue.h"
#include "platform/ui/headless/headless_state.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tav {
namespace headless {

// One insertion or deletion, kept with its bytes so it can be played either way: undoing an
// insertion deletes Bytes at Pos, undoing a deletion puts them back. Neighbouring steps with the
// same Group are undone and redone together.
struct UndoStep {
    bool Insert = false;
    int Pos = 0;
    std::string Bytes;
    int Group = 0;
};

// A style as SciStyle holds it, with the font as its place in the document's list of
// font names (256 styles share a handful of names).
struct StyleRecord {
    int Fore = 0;
    int Back = 0xFFFFFF;
    bool Bold = false;
    bool Italic = false;
    uint16_t FontName = 0;
    int Size = 10;
    int Case = SciCaseMixed;
};

// The whole state of one editor. Positions are byte offsets into the UTF-8 text, not characters.
// Styles has one entry per byte, and Markers, Levels and Contracted have one per entry of
// LineStarts. InsertBytes and DeleteBytes resize them all together, so the text must change only
// through those two.
struct SciDoc {
    std::string Bytes;
    std::vector<uint8_t> Styles;
    std::vector<uint32_t> Indicators; // one per byte once any indicator is set, else empty
    // Ascending, and the first entry stays 0, so even an empty text has one line. "ab\ncd" gives
    // {0, 3}.
    std::vector<int> LineStarts{0};
    // Bit n of an entry is set while marker n stands on that line.
    std::vector<uint32_t> Markers{0};
    // The bits under SciFoldLevelNumberMask give the depth; SciFoldLevelHeaderFlag marks a line
    // that can be contracted.
    std::vector<int> Levels{SciFoldLevelBase};
    std::vector<uint8_t> Contracted{0};
    std::array<StyleRecord, 256> StyleTable{};
    std::vector<Text> FontNames{u"Monospace"}; // StyleRecord::FontName indexes these
    std::array<int, 5> MarginType{SciMarginNumber, SciMarginSymbol, SciMarginSymbol, 0, 0};
    std::array<int, 5> MarginWidth{0, 16, 0, 0, 0};
    std::array<uint32_t, 5> MarginMask{0, ~SciMaskFolders, 0, 0, 0};
    std::array<bool, 5> MarginSensitive{};
    std::array<int, 32> MarkerSymbol{};
    std::array<int, 32> MarkerFore{};
    std::array<int, 32> MarkerBack{};
    std::array<int, 32> IndicStyle{};
    std::array<int, 32> IndicFore{};
    std::array<int, 32> IndicAlpha{};
    std::array<int, 32> IndicOutlineAlpha{};
    std::array<bool, 32> IndicUnder{};
    int Caret = 0, Anchor = 0;
    // A start greater than the end makes SciSearchInTarget search backwards. Edits do not shift
    // the target.
    int TargetStart = 0, TargetEnd = 0;
    int SearchFlags = 0;
    int StylingPos = 0;
    // Styling counts as done up to here. An edit before this point pulls it back to the edit's
    // position, which makes the next paint ask for styling again.
    int EndStyled = 0;
    bool ReadOnly = false;
    int Zoom = 0;
    int TabWidth = 8, Indent = 0;
    bool UseTabs = true, TabIndents = true, BackspaceUnindents = false;
    int IndentGuides = SciIvNone;
    int WrapMode = SciWrapNone, WrapVisual = 0, WrapIndent = SciWrapIndentFixed, WrapStart = 0;
    int EolMode = SciEolLf;
    int CaretFore = 0, SelBackColour = 0xC0C0C0;
    bool SelBackUsed = false;
    int DwellMs = 0;
    bool UsePopup = true;
    int CurrentIndicator = 0;
    int FoldFlags = 0, AutomaticFold = 0, FoldMarginColour = -1;
    std::vector<UndoStep> Undo;
    // How many steps of Undo are applied now: those below it can be undone, those from it on
    // redone. With 5 steps recorded and 2 of them undone it is 3.
    size_t UndoPos = 0;
    int GroupDepth = 0;
    int CurrentGroup = 0;
    int NextGroup = 1;
    long SavePoint = 0; // the undo position of the save point, -1 when it can't be reached
    // Set while SciUndo or SciRedo replays a step, so that Record does not add the replay as a new
    // edit.
    bool InUndo = false;
    bool Modified = false; // as last reported by save point notifications
    std::string CallTip;
    int CallTipFore = 0, CallTipBack = 0xFFFFFF;
    int FirstVisible = 0;
    int NextMarkerHandle = 1;
};

std::shared_ptr<SciDoc> NewSciDoc() {
    auto d = std::make_shared<SciDoc>();
    d->MarkerSymbol.fill(SciMarkCircle);
    d->MarkerBack.fill(0xFFFFFF);
    // Indicators 0, 1 and 2 start with the styles of the same number, the others with
    // SciIndicPlain.
    for (int i = 0; i < 32; ++i) {
        d->IndicStyle[size_t(i)] = i < 3 ? i : SciIndicPlain;
        d->IndicAlpha[size_t(i)] = 30;
        d->IndicOutlineAlpha[size_t(i)] = 50;
    }
    return d;
}

} // namespace headless

using namespace headless;

namespace {

// Null when the gadget is unknown or holds no document; the functions below then do nothing or
// return a default. Notifications can free the gadget, so a pointer from here must be fetched
// again after any call that may notify.
SciDoc* Doc(int gadget) {
    Gadget* g = FindGadget(gadget);
    return g && g->More ? g->More->Sci.get() : nullptr;
}

// With a callback set, the notification is delivered at once, inside the call that caused it, and
// nothing is queued. Without one it becomes an Editor event carrying the gadget's window.
void Notify(int gadget, const EditorNotification& n) {
    Gadget* g = FindGadget(gadget);
    if (!g)
        return;
    if (g->More && g->More->Callback) {
        EditorCallback callback = g->More->Callback; // the gadget may be freed by the callback
        callback(gadget, n);
        return;
    }
    WindowEvent e;
    e.Kind = EventKind::Editor;
    e.Window = g->Window;
    e.Gadget = gadget;
    e.Editor = n;
    Post(e);
}

int Length(const SciDoc& d) { return int(d.Bytes.size()); }
int LineCount(const SciDoc& d) { return int(d.LineStarts.size()); }

int ClampPos(const SciDoc& d, int pos) { return std::clamp(pos, 0, Length(d)); }

// The line starts after bytes pos .. pos + oldSpan - 1 became pos .. pos + newSpan - 1: only
// the starts around the change are looked for again (a CR and an LF may have met or parted
// at either edge); the others stay or move with the text.
void UpdateLineStarts(SciDoc& d, int pos, int oldSpan, int newSpan) {
    std::vector<int>& starts = d.LineStarts;
    auto changed = std::lower_bound(starts.begin() + 1, starts.end(), pos);
    // The start produced by the byte just after the old span goes too, as the scan below finds it
    // again. In "a\r\nb" with starts {0, 3}, inserting "x" at 2 drops the 3; scanning bytes 1 to 3
    // then finds 2 and 4, because the CR and the LF now end a line each.
    auto kept = std::lower_bound(changed, starts.end(), pos + oldSpan + 2);
    // The later starts are shifted before the erase and insert below, which would invalidate these
    // iterators.
    for (auto it = kept; it != starts.end(); ++it)
        *it += newSpan - oldSpan;
    std::vector<int> found;
    const std::string& b = d.Bytes;
    const int last = std::min(pos + newSpan, int(b.size()) - 1);
    // Begins one byte before the change, since a CR there ends a line only as long as no LF
    // follows it.
    for (int i = std::max(pos - 1, 0); i <= last; ++i) {
        // An LF always ends a line, a CR only when no LF comes next, so a CR LF pair makes one
        // line end and the next line starts after the LF.
        if (b[size_t(i)] == '\n' ||
            (b[size_t(i)] == '\r' && (i + 1 >= int(b.size()) || b[size_t(i) + 1] != '\n')))
            found.push_back(i + 1);
    }
    const auto at = starts.erase(changed, kept);
    starts.insert(at, found.begin(), found.end());
}

int LineOf(const SciDoc& d, int pos) {
    pos = ClampPos(d, pos);
    auto it = std::upper_bound(d.LineStarts.begin(), d.LineStarts.end(), pos);
    return int(it - d.LineStarts.begin()) - 1;
}

int LineStart(const SciDoc& d, int line) {
    if (line < 0)
        return 0;
    // A line past the last one starts at the text's end, so LineStart(line + 1) also closes the
    // last line, which has no successor.
    if (line >= LineCount(d))
        return Length(d);
    return d.LineStarts[size_t(line)];
}

int LineEnd(const SciDoc& d, int line) { // before the line end characters
    if (line < 0 || line >= LineCount(d))
        return Length(d);
    int end = line + 1 < LineCount(d) ? d.LineStarts[size_t(line) + 1] : Length(d);
    // Takes off the LF and the CR of a pair alike, but never goes before the line's start, so an
    // empty line ends where it starts.
    while (end > d.LineStarts[size_t(line)] &&
           (d.Bytes[size_t(end) - 1] == '\n' || d.Bytes[size_t(end) - 1] == '\r'))
        --end;
    return end;
}

// Bytes of 0x80 and above are the parts of multi-byte UTF-8 characters. Counting them all as word
// bytes keeps a word search from stopping inside such a character.
bool IsWordByte(unsigned char c) { return c >= 0x80 || c == '_' || std::isalnum(c); }

// Sorts bytes into blanks (0), punctuation and the like (1) and word bytes (2). The word functions
// compare classes only for equality, to find where a run of one class ends.
int ByteClass(unsigned char c) {
    if (IsWordByte(c))
        return 2;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        return 0;
    return 1;
}

void UpdateSavePoint(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    // A save point of -1 never equals an undo position, so the document then stays modified until
    // a new save point is set or the undo buffer is emptied.
    bool modified = long(d->UndoPos) != d->SavePoint;
    if (modified == d->Modified)
        return;
    // Stored before notifying, so an edit made inside the callback is compared with the state now
    // being reported, and the same state is not reported twice in a row.
    d->Modified = modified;
    EditorNotification n;
    n.Code = modified ? EditorNote::SavePointLeft : EditorNote::SavePointReached;
    Notify(gadget, n);
}

void Record(SciDoc& d, bool insert, int pos, const std::string& bytes) {
    if (d.InUndo)
        return;
    // A new edit after an undo discards the steps that could have been redone. If the save point
    // lay among them it can't be reached any more: saved at 5, undone to 3, then edited gives -1.
    // A save point at 3 itself stays valid.
    if (d.UndoPos < d.Undo.size()) {
        d.Undo.resize(d.UndoPos);
        if (d.SavePoint > long(d.UndoPos))
            d.SavePoint = -1;
    }
    // Inside SciBeginUndoAction and SciEndUndoAction the steps share one group; outside, each edit
    // takes a fresh number and is undone alone.
    int group = d.GroupDepth > 0 ? d.CurrentGroup : d.NextGroup++;
    d.Undo.push_back(UndoStep{insert, pos, bytes, group});
    d.UndoPos = d.Undo.size();
}

// The two edits every change is made of. They keep styles, indicators, markers and fold
// levels in step with the text, then report the change.
bool InsertBytes(int gadget, int pos, const std::string& bytes, int performed) {
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly || bytes.empty())
        return false;
    pos = ClampPos(*d, pos);
    // Line count, line and line start are read before the text changes; afterwards they would
    // describe the new text.
    int oldLines = LineCount(*d);
    int line = LineOf(*d, pos);
    bool atLineStart = pos == LineStart(*d, line);
    int len = int(bytes.size());
    d->Bytes.insert(size_t(pos), bytes);
    d->Styles.insert(d->Styles.begin() + pos, size_t(len), uint8_t(0));
    // An empty vector means that no indicator is set anywhere, so it stays empty instead of
    // growing with the text.
    if (!d->Indicators.empty())
        d->Indicators.insert(d->Indicators.begin() + pos, size_t(len), 0u);
    UpdateLineStarts(*d, pos, 0, len);
    int added = LineCount(*d) - oldLines;
    if (added > 0) {
        size_t at = size_t(atLineStart ? line : line + 1);
        d->Markers.insert(d->Markers.begin() + long(at), size_t(added), 0u);
        // New lines take the depth of the line they came from, but not its header flag.
        int level = d->Levels[size_t(line)] & SciFoldLevelNumberMask;
        d->Levels.insert(d->Levels.begin() + long(at), size_t(added), level);
        d->Contracted.insert(d->Contracted.begin() + long(at), size_t(added), uint8_t(0));
    } else if (added < 0) { // a CR and an LF joined into one line end
        size_t from = size_t(line) + 1;
        for (int i = 0; i < -added && from < d->Markers.size(); ++i) {
            d->Markers[size_t(line)] |= d->Markers[from];
            d->Markers.erase(d->Markers.begin() + long(from));
            d->Levels.erase(d->Levels.begin() + long(from));
            d->Contracted.erase(d->Contracted.begin() + long(from));
        }
    }
    // Only positions beyond pos move. A caret exactly at pos stays in front of the new text, so
    // callers that want it behind, such as SciTypeText, place it themselves.
    auto move = [&](int& p) {
        if (p > pos)
            p += len;
    };
    move(d->Caret);
    move(d->Anchor);
    d->EndStyled = std::min(d->EndStyled, pos);
    // Recorded before the notification, so an edit that the callback makes follows this one in the
    // undo list.
    Record(*d, true, pos, bytes);
    EditorNotification n;
    n.Code = EditorNote::Modified;
    n.Position = pos;
    n.Length = len;
    n.LinesAdded = added;
    n.ModificationType = SciModInsertText | performed;
    Notify(gadget, n);
    // Works from the gadget number and looks the document up again, because the callback above may
    // have freed it. For the same reason d is not used after Notify.
    UpdateSavePoint(gadget);
    return true;
}

bool DeleteBytes(int gadget, int pos, int len, int performed) {
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly)
        return false;
    pos = ClampPos(*d, pos);
    // A range reaching past the end is cut to the text that is there. False is returned when
    // nothing remains to delete.
    len = std::min(len, Length(*d) - pos);
    if (len <= 0)
        return false;
    int oldLines = LineCount(*d);
    int line = LineOf(*d, pos);
    // The bytes are copied out before the erase, since the undo step needs them to put the text
    // back.
    std::string removed = d->Bytes.substr(size_t(pos), size_t(len));
    d->Bytes.erase(size_t(pos), size_t(len));
    d->Styles.erase(d->Styles.begin() + pos, d->Styles.begin() + pos + len);
    if (!d->Indicators.empty())
        d->Indicators.erase(d->Indicators.begin() + pos, d->Indicators.begin() + pos + len);
    UpdateLineStarts(*d, pos, len, 0);
    int added = LineCount(*d) - oldLines;
    // Lines that went away hand their markers to the line where the deletion began.
    size_t from = size_t(line) + 1;
    for (int i = 0; i < -added && from < d->Markers.size(); ++i) {
        d->Markers[size_t(line)] |= d->Markers[from];
        d->Markers.erase(d->Markers.begin() + long(from));
        d->Levels.erase(d->Levels.begin() + long(from));
        d->Contracted.erase(d->Contracted.begin() + long(from));
    }
    for (int i = 0; i < added; ++i) { // an LF taken from between a CR and an LF... split
        d->Markers.insert(d->Markers.begin() + long(from), 0u);
        d->Levels.insert(d->Levels.begin() + long(from), SciFoldLevelBase);
        d->Contracted.insert(d->Contracted.begin() + long(from), uint8_t(0));
    }
    // A position inside the deleted range falls back to pos, one behind it moves left by len. With
    // pos 4 and len 3, position 5 becomes 4 and position 9 becomes 6.
    auto move = [&](int& p) {
        if (p > pos)
            p = p >= pos + len ? p - len : pos;
    };
    move(d->Caret);
    move(d->Anchor);
    d->EndStyled = std::min(d->EndStyled, pos);
    Record(*d, false, pos, removed);
    EditorNotification n;
    n.Code = EditorNote::Modified;
    n.Position = pos;
    n.Length = len;
    n.LinesAdded = added;
    n.ModificationType = SciModDeleteText | performed;
    Notify(gadget, n);
    UpdateSavePoint(gadget);
    return true;
}

std::string EolText(const SciDoc& d) {
    return d.EolMode == SciEolCrLf ? "\r\n" : d.EolMode == SciEolCr ? "\r" : "\n";
}

// Tests one position against the search flags in SearchFlags. The length check comes first, so a
// target left over from a longer text can't lead to a read past the end.
bool MatchAt(const SciDoc& d, int pos, const std::string& needle) {
    if (pos < 0 || pos + int(needle.size()) > Length(d))
        return false;
    bool matchCase = (d.SearchFlags & SciFindMatchCase) != 0;
    for (size_t i = 0; i < needle.size(); ++i) {
        char a = d.Bytes[size_t(pos) + i], b = needle[i];
        if (matchCase ? a != b : LowerAscii(a) != LowerAscii(b))
            return false;
    }
    auto byteAt = [&](int p) { return (unsigned char)d.Bytes[size_t(p)]; };
    bool needStart = (d.SearchFlags & (SciFindWholeWord | SciFindWordStart)) != 0;
    // A word start fails only when word bytes stand on both sides of pos: "cat" is refused in
    // "concat" but taken in "a-cat". A needle that begins with punctuation needs no boundary in
    // front.
    if (needStart && pos > 0 && IsWordByte(byteAt(pos - 1)) && IsWordByte(byteAt(pos)))
        return false;
    int end = pos + int(needle.size());
    // The same test at the far edge, for whole words only: "cat" is refused in "cats".
    if ((d.SearchFlags & SciFindWholeWord) && end < Length(d) && end > pos &&
        IsWordByte(byteAt(end)) && IsWordByte(byteAt(end - 1)))
        return false;
    return true;
}

// Four thirds of the default style's size, rounded up, plus 3: size 10 at zoom 0 gives 14 + 3 =
// 17. The floor of 2 on the size keeps the height above zero when zoomed far out, as other
// functions divide by it.
int LineHeight(const SciDoc& d) {
    int size = std::max(2, d.StyleTable[SciStyleDefault].Size + d.Zoom);
    return (size * 4 + 2) / 3 + 3;
}

// Eight tenths of the size, rounded to the nearest whole number: size 10 gives 8. The mask keeps
// any style number within the table, and the floor of 2 gives a width of at least 2.
int CellWidth(const SciDoc& d, int style) {
    int size = std::max(2, d.StyleTable[size_t(style & 255)].Size + d.Zoom);
    return (size * 8 + 5) / 10;
}

int MarginsWidth(const SciDoc& d) {
    int w = 0;
    for (int m : d.MarginWidth)
        w += m;
    return w;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one for each
// character of well-formed text.
int CodePointCount(std::string_view utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

bool HeaderLine(const SciDoc& d, int line) {
    return (d.Levels[size_t(line)] & SciFoldLevelHeaderFlag) != 0;
}

} // namespace

namespace headless {

void SciSetWholeText(Gadget& g, const std::string& utf8) { SciSetText(g.Number, utf8); }

std::string SciWholeText(const Gadget& g) {
    return g.More && g.More->Sci ? g.More->Sci->Bytes : std::string();
}

// Types the text one character at a time, as a user would: the selection is deleted, the character
// inserted, then CharAdded and UpdateUi are sent. Each of these can run a callback that frees the
// gadget, so the document is looked up again between the steps.
void SciTypeText(Gadget& g, const Text& text) {
    int gadget = g.Number;
    for (size_t i = 0; i < text.size(); ++i) {
        SciDoc* d = Doc(gadget);
        if (!d || d->ReadOnly)
            return;
        Text one(1, text[i]);
        // A high surrogate is taken together with the unit after it, so that both halves are
        // converted to UTF-8 as one character.
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size())
            one += text[++i];
        bool newline = one == u"\n" || one == u"\r";
        // A typed CR or LF becomes the line end of the document's EOL mode, which may be two
        // bytes.
        std::string bytes = newline ? EolText(*d) : TextToUtf8(one);
        int start = std::min(d->Caret, d->Anchor), end = std::max(d->Caret, d->Anchor);
        if (end > start)
            DeleteBytes(gadget, start, end - start, SciPerformedUser);
        d = Doc(gadget);
        if (!d)
            return;
        // With both ends at start, InsertBytes leaves them there, and the Modified callback sees
        // the caret in front of the new character. It is moved behind it only afterwards.
        d->Caret = d->Anchor = start;
        if (!InsertBytes(gadget, start, bytes, SciPerformedUser))
            return;
        d = Doc(gadget);
        if (!d)
            return;
        d->Caret = d->Anchor = start + int(bytes.size());
        if (newline) {
            // One CharAdded for each byte of the line end, so CR LF mode reports 13 and then 10.
            for (char c : bytes) {
                EditorNotification n;
                n.Code = EditorNote::CharAdded;
                n.Character = c;
                Notify(gadget, n);
            }
        } else {
            EditorNotification n;
            n.Code = EditorNote::CharAdded;
            char32_t cp = one[0];
            // Joins a surrogate pair into its code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600.
            if (one.size() == 2)
                cp = 0x10000 + ((char32_t(one[0]) - 0xD800) << 10) + (char32_t(one[1]) - 0xDC00);
            n.Character = int(cp);
            Notify(gadget, n);
        }
        EditorNotification u;
        u.Code = EditorNote::UpdateUi;
        Notify(gadget, u);
    }
}

// What a paint would ask for: styling of the lines on screen that are not styled yet.
void HeadlessPaintEditors() {
    // The numbers are collected first and the editors notified afterwards, because a callback may
    // free gadgets or create new ones while the list is being walked.
    std::vector<int> editors;
    S().Gadgets.ForEach([&](const Gadget& g) {
        if (g.Kind == GadgetKind::CodeEditor && IsWindowVisible(g.Window) && !g.Hidden)
            editors.push_back(g.Number);
    });
    for (int gadget : editors) {
        SciDoc* d = Doc(gadget);
        if (!d)
            continue;
        // One line more than fits whole, so a row cut off at the bottom edge counts as well. The
        // end is the start of the line after it, or the text's end.
        int lastLine = d->FirstVisible + SciLinesOnScreen(gadget);
        int end = lastLine + 1 < LineCount(*d) ? LineStart(*d, lastLine + 1) : Length(*d);
        // Asks once per paint and only when styling falls short of the end. The handler is
        // expected to move EndStyled on through SciStartStyling and SciSetStyling.
        if (d->EndStyled < end) {
            EditorNotification n;
            n.Code = EditorNote::StyleNeeded;
            n.Position = end;
            Notify(gadget, n);
        }
    }
}

} // namespace headless

void SetEditorCallback(int gadget, EditorCallback callback) {
    Gadget* g = FindGadget(gadget);
    if (g && g->Kind == GadgetKind::CodeEditor)
        g->More->Callback = std::move(callback);
}

// ---------------------------------------------------------------------------------------
// Text

void SciSetText(int gadget, std::string_view utf8) {
    // Replaces the text by a deletion and an insertion, each sending its own Modified
    // notification. A read-only document is left as it is, and the caret and anchor end at 0.
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly)
        return;
    if (Length(*d) > 0)
        DeleteBytes(gadget, 0, Length(*d), SciPerformedUser);
    InsertBytes(gadget, 0, std::string(utf8), SciPerformedUser);
    if ((d = Doc(gadget)))
        d->Caret = d->Anchor = 0;
}

std::string SciGetText(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->Bytes : std::string();
}

int SciGetLength(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? Length(*d) : 0;
}

// Both ends are clamped to the text, and a reversed or empty range gives an empty string.
std::string SciGetTextRange(int gadget, int start, int end) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return std::string();
    start = ClampPos(*d, start);
    end = ClampPos(*d, end);
    return end > start ? d->Bytes.substr(size_t(start), size_t(end - start)) : std::string();
}

int SciGetCharAt(int gadget, int pos) {
    SciDoc* d = Doc(gadget);
    if (!d || pos < 0 || pos >= Length(*d))
        return 0;
    return (unsigned char)d->Bytes[size_t(pos)];
}

void SciInsertText(int gadget, int pos, std::string_view utf8) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    // A negative position means the caret. One past the end is clamped by InsertBytes.
    InsertBytes(gadget, pos < 0 ? d->Caret : pos, std::string(utf8), SciPerformedUser);
}

void SciAppendText(int gadget, std::string_view utf8) {
    SciDoc* d = Doc(gadget);
    if (d)
        InsertBytes(gadget, Length(*d), std::string(utf8), SciPerformedUser);
}

void SciDeleteRange(int gadget, int pos, int length) {
    DeleteBytes(gadget, pos, length, SciPerformedUser);
}

void SciReplaceSelection(int gadget, std::string_view utf8) {
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly)
        return;
    int start = std::min(d->Caret, d->Anchor), end = std::max(d->Caret, d->Anchor);
    // The deletion and the insertion share one undo group, so a single undo restores the old
    // selection. Inside a group the caller has opened, no further one is needed.
    bool grouped = d->GroupDepth == 0;
    if (grouped)
        SciBeginUndoAction(gadget);
    if (end > start)
        DeleteBytes(gadget, start, end - start, SciPerformedUser);
    InsertBytes(gadget, start, std::string(utf8), SciPerformedUser);
    // A callback may have freed the gadget during the edits; then there is neither a caret to
    // place nor a group to close.
    if ((d = Doc(gadget))) {
        d->Caret = d->Anchor = start + int(utf8.size());
        if (grouped)
            SciEndUndoAction(gadget);
    }
}

void SciClearAll(int gadget) {
    SciDoc* d = Doc(gadget);
    if (d)
        DeleteBytes(gadget, 0, Length(*d), SciPerformedUser);
}

void SciSetReadOnly(int gadget, bool readOnly) {
    // Stops edits by the program as well as typed ones, since InsertBytes and DeleteBytes both
    // check the flag.
    if (SciDoc* d = Doc(gadget))
        d->ReadOnly = readOnly;
}
bool SciGetReadOnly(int gadget) {
    SciDoc* d = Doc(gadget);
    return d && d->ReadOnly;
}
void SciSetEolMode(int gadget, int mode) {
    // Decides only what SciTypeText inserts for a new line; line ends already in the text are not
    // converted.
    if (SciDoc* d = Doc(gadget))
        d->EolMode = std::clamp(mode, 0, 2);
}
int SciGetEolMode(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->EolMode : SciEolLf;
}

// ---------------------------------------------------------------------------------------
// Lines

int SciGetLineCount(int gadget) {
    SciDoc* d = Doc(gadget);
    // At least 1 for a document, even an empty one, so 0 can only mean that there is none.
    return d ? LineCount(*d) : 0;
}
int SciLineFromPosition(int gadget, int pos) {
    SciDoc* d = Doc(gadget);
    return d ? LineOf(*d, pos) : 0;
}
int SciPositionFromLine(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    // Unlike LineStart, which clamps, this reports a line outside the text as -1.
    if (!d || line < 0)
        return -1;
    if (line >= LineCount(*d))
        return -1;
    return LineStart(*d, line);
}
int SciGetLineEndPosition(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    return d ? LineEnd(*d, std::clamp(line, 0, LineCount(*d) - 1)) : 0;
}
int SciLineLength(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return 0;
    // The length includes the line end characters, as does the text from SciGetLine.
    return LineStart(*d, line + 1) - LineStart(*d, line);
}
std::string SciGetLine(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return std::string();
    int start = LineStart(*d, line);
    return d->Bytes.substr(size_t(start), size_t(LineStart(*d, line + 1) - start));
}
int SciGetLineIndentation(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return 0;
    int col = 0;
    for (int p = LineStart(*d, line); p < LineEnd(*d, line); ++p) {
        char c = d->Bytes[size_t(p)];
        if (c == ' ')
            ++col;
        else if (c == '\t')
            col = (col / std::max(1, d->TabWidth) + 1) * std::max(1, d->TabWidth);
        else
            break;
    }
    return col;
}
// Position of the first byte that is neither blank nor tab; on a line of blanks only, that is the
// line's end.
int SciGetLineIndentPosition(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return 0;
    int p = LineStart(*d, line), end = LineEnd(*d, line);
    while (p < end && (d->Bytes[size_t(p)] == ' ' || d->Bytes[size_t(p)] == '\t'))
        ++p;
    return p;
}
int SciGetColumn(int gadget, int pos) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return 0;
    pos = ClampPos(*d, pos);
    int col = 0;
    // Counts screen columns from the line's start: tabs go to the next tab stop, and UTF-8
    // continuation bytes add nothing, so "é" takes two bytes but one column.
    for (int p = LineStart(*d, LineOf(*d, pos)); p < pos; ++p) {
        unsigned char c = (unsigned char)d->Bytes[size_t(p)];
        if (c == '\t')
            col = (col / std::max(1, d->TabWidth) + 1) * std::max(1, d->TabWidth);
        else if ((c & 0xC0) != 0x80)
            ++col;
    }
    return col;
}
int SciWordStartPosition(int gadget, int pos, bool onlyWordCharacters) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return 0;
    pos = ClampPos(*d, pos);
    auto at = [&](int p) { return (unsigned char)d->Bytes[size_t(p)]; };
    // With this flag only word bytes are crossed, so the position stays put when no word byte
    // stands before it.
    if (onlyWordCharacters) {
        while (pos > 0 && IsWordByte(at(pos - 1)))
            --pos;
        return pos;
    }
    if (pos == 0)
        return 0;
    // Otherwise the run of whatever class stands before pos is crossed. In "foo  bar", position 5
    // goes back over the two blanks to 3.
    int cls = ByteClass(at(pos - 1));
    while (pos > 0 && ByteClass(at(pos - 1)) == cls)
        --pos;
    return pos;
}
int SciWordEndPosition(int gadget, int pos, bool onlyWordCharacters) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return 0;
    pos = ClampPos(*d, pos);
    auto at = [&](int p) { return (unsigned char)d->Bytes[size_t(p)]; };
    int len = Length(*d);
    if (onlyWordCharacters) {
        while (pos < len && IsWordByte(at(pos)))
            ++pos;
        return pos;
    }
    if (pos >= len)
        return len;
    // The mirror of SciWordStartPosition, taking its class from the byte at pos: in "foo  bar",
    // position 3 goes on to 5.
    int cls = ByteClass(at(pos));
    while (pos < len && ByteClass(at(pos)) == cls)
        ++pos;
    return pos;
}

// ---------------------------------------------------------------------------------------
// Caret, selection and view

int SciGetCurrentPos(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->Caret : 0;
}
int SciGetAnchor(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->Anchor : 0;
}
void SciSetSelection(int gadget, int anchor, int caret) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    d->Anchor = ClampPos(*d, anchor);
    // A negative caret means the text's end, while a negative anchor is clamped to 0; so (0, -1)
    // selects everything.
    d->Caret = caret < 0 ? Length(*d) : ClampPos(*d, caret);
}
int SciGetSelectionStart(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? std::min(d->Caret, d->Anchor) : 0;
}
int SciGetSelectionEnd(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? std::max(d->Caret, d->Anchor) : 0;
}
std::string SciGetSelectedText(int gadget) {
    return SciGetTextRange(gadget, SciGetSelectionStart(gadget), SciGetSelectionEnd(gadget));
}
void SciSelectAll(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    d->Anchor = 0;
    d->Caret = Length(*d);
}
void SciGotoPos(int gadget, int pos) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    d->Caret = d->Anchor = ClampPos(*d, pos);
    SciScrollCaret(gadget);
}
void SciGotoLine(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (d)
        SciGotoPos(gadget, LineStart(*d, std::clamp(line, 0, LineCount(*d) - 1)));
}
void SciScrollCaret(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    int line = LineOf(*d, d->Caret), shown = SciLinesOnScreen(gadget);
    if (line < d->FirstVisible)
        d->FirstVisible = line;
    else if (line >= d->FirstVisible + shown)
        d->FirstVisible = line - shown + 1;
}
void SciEnsureVisible(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return;
    // Every contracted header above the line opens.
    int level = d->Levels[size_t(line)] & SciFoldLevelNumberMask;
    // Climbs from the line to its enclosing headers: only a header of lower depth than the last
    // one found encloses it, so headers of neighbouring blocks stay contracted. The climb ends at
    // the base level, where nothing can enclose the line.
    for (int l = line - 1; l >= 0 && level > SciFoldLevelBase; --l) {
        int lv = d->Levels[size_t(l)];
        if ((lv & SciFoldLevelHeaderFlag) && (lv & SciFoldLevelNumberMask) < level) {
            d->Contracted[size_t(l)] = 0;
            level = lv & SciFoldLevelNumberMask;
        }
    }
}
int SciGetFirstVisibleLine(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->FirstVisible : 0;
}
void SciSetFirstVisibleLine(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (d)
        d->FirstVisible = std::clamp(line, 0, LineCount(*d) - 1);
}
int SciLinesOnScreen(int gadget) {
    SciDoc* d = Doc(gadget);
    Gadget* g = FindGadget(gadget);
    if (!d || !g)
        return 0;
    // At least 1, so that scrolling still works in a gadget lower than one line.
    return std::max(1, g->Height / LineHeight(*d));
}
int SciPositionFromPoint(int gadget, int x, int y) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return -1;
    int line = d->FirstVisible + y / LineHeight(*d);
    // A point above the text, below its last line or over the margins has no position. Testing y
    // here matters because integer division would round a small negative y to row 0.
    if (y < 0 || line >= LineCount(*d) || x < MarginsWidth(*d))
        return -1;
    // With the default margins (16) and a cell of 8, x = 40 gives column 3, the fourth character.
    int column = (x - MarginsWidth(*d)) / CellWidth(*d, SciStyleDefault);
    int p = LineStart(*d, line), end = LineEnd(*d, line);
    for (int col = 0; p < end; ++p) {
        // Continuation bytes are passed over, so the position returned is a character's first
        // byte. A column beyond the line's text falls out of the loop and gives -1.
        if (((unsigned char)d->Bytes[size_t(p)] & 0xC0) == 0x80)
            continue;
        if (col++ == column)
            return p;
    }
    return -1;
}
int SciLineFromPoint(int gadget, int y) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return 0;
    const int height = LineHeight(*d);
    // Rounds down for negative y as well, so points above the editor reach the lines scrolled out
    // of view. With height 17, y = -1 and y = -17 both give -1, and y = -18 gives -2; plain
    // division would make the first one 0.
    const int rows = y >= 0 ? y / height : -((height - 1 - y) / height);
    return std::clamp(d->FirstVisible + rows, 0, LineCount(*d) - 1);
}
int SciPointXFromPosition(int gadget, int pos) {
    SciDoc* d = Doc(gadget);
    return d ? MarginsWidth(*d) + SciGetColumn(gadget, pos) * CellWidth(*d, SciStyleDefault) : 0;
}
int SciPointYFromPosition(int gadget, int pos) {
    SciDoc* d = Doc(gadget);
    // Negative for a line above the first visible one.
    return d ? (LineOf(*d, pos) - d->FirstVisible) * LineHeight(*d) : 0;
}
int SciTextHeight(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    return d ? LineHeight(*d) : 0;
}
int SciTextWidth(int gadget, int style, std::string_view utf8) {
    SciDoc* d = Doc(gadget);
    return d ? CodePointCount(utf8) * CellWidth(*d, style) : 0;
}
void SciSetZoom(int gadget, int zoom) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    zoom = std::clamp(zoom, -10, 20);
    // An unchanged zoom sends nothing, so a handler that sets the same zoom again does not call
    // itself without end.
    if (zoom == d->Zoom)
        return;
    d->Zoom = zoom;
    EditorNotification n;
    n.Code = EditorNote::Zoom;
    Notify(gadget, n);
}
int SciGetZoom(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->Zoom : 0;
}
void SciSetMouseDwellTime(int gadget, int ms) {
    if (SciDoc* d = Doc(gadget))
        d->DwellMs = ms;
}
int SciGetMouseDwellTime(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->DwellMs : 0;
}
void SciUsePopup(int gadget, bool use) {
    if (SciDoc* d = Doc(gadget))
        d->UsePopup = use;
}

// ---------------------------------------------------------------------------------------
// Editing settings

void SciSetTabWidth(int gadget, int width) {
    if (SciDoc* d = Doc(gadget))
        d->TabWidth = std::max(1, width);
}
int SciGetTabWidth(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->TabWidth : 8;
}
void SciSetIndent(int gadget, int width) {
    if (SciDoc* d = Doc(gadget))
        d->Indent = std::max(0, width);
}
void SciSetUseTabs(int gadget, bool useTabs) {
    if (SciDoc* d = Doc(gadget))
        d->UseTabs = useTabs;
}
void SciSetTabIndents(int gadget, bool on) {
    if (SciDoc* d = Doc(gadget))
        d->TabIndents = on;
}
void SciSetBackspaceUnindents(int gadget, bool on) {
    if (SciDoc* d = Doc(gadget))
        d->BackspaceUnindents = on;
}
void SciSetIndentationGuides(int gadget, int mode) {
    if (SciDoc* d = Doc(gadget))
        d->IndentGuides = mode;
}
int SciGetIndentationGuides(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->IndentGuides : SciIvNone;
}
void SciSetWrapMode(int gadget, int mode) {
    if (SciDoc* d = Doc(gadget))
        d->WrapMode = mode;
}
int SciGetWrapMode(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->WrapMode : SciWrapNone;
}
void SciSetWrapVisualFlags(int gadget, int flags) {
    if (SciDoc* d = Doc(gadget))
        d->WrapVisual = flags;
}
void SciSetWrapIndentMode(int gadget, int mode) {
    if (SciDoc* d = Doc(gadget))
        d->WrapIndent = mode;
}
void SciSetWrapStartIndent(int gadget, int indent) {
    if (SciDoc* d = Doc(gadget))
        d->WrapStart = indent;
}
void SciSetCaretFore(int gadget, int rgb) {
    if (SciDoc* d = Doc(gadget))
        d->CaretFore = rgb;
}
void SciSetSelBack(int gadget, bool use, int rgb) {
    if (SciDoc* d = Doc(gadget)) {
        d->SelBackUsed = use;
        d->SelBackColour = rgb;
    }
}

// ---------------------------------------------------------------------------------------
// Styles

namespace {
// Null for an unknown gadget or a style outside 0 to 255, which lets the setters below ignore such
// calls.
StyleRecord* StyleOf(int gadget, int style) {
    SciDoc* d = Doc(gadget);
    if (!d || style < 0 || style > 255)
        return nullptr;
    return &d->StyleTable[size_t(style)];
}
} // namespace

void SciStyleSetFore(int gadget, int style, int rgb) {
    if (StyleRecord* s = StyleOf(gadget, style))
        s->Fore = rgb & 0xFFFFFF;
}
void SciStyleSetBack(int gadget, int style, int rgb) {
    if (StyleRecord* s = StyleOf(gadget, style))
        s->Back = rgb & 0xFFFFFF;
}
void SciStyleSetBold(int gadget, int style, bool bold) {
    if (StyleRecord* s = StyleOf(gadget, style))
        s->Bold = bold;
}
void SciStyleSetItalic(int gadget, int style, bool italic) {
    if (StyleRecord* s = StyleOf(gadget, style))
        s->Italic = italic;
}
void SciStyleSetFont(int gadget, int style, const Text& name) {
    SciDoc* d = Doc(gadget);
    StyleRecord* s = StyleOf(gadget, style);
    if (!s)
        return;
    // Each distinct name is stored once and styles refer to it by index. Names are only ever
    // appended, so indices already held by styles stay valid.
    auto known = std::find(d->FontNames.begin(), d->FontNames.end(), name);
    if (known == d->FontNames.end()) {
        // Indices are 16 bits wide, so 65536 names fit, the last at 65535.
        if (d->FontNames.size() > 0xFFFF) // more names than a style can index: kept as it was
            return;
        known = d->FontNames.insert(d->FontNames.end(), name);
    }
    s->FontName = uint16_t(known - d->FontNames.begin());
}
void SciStyleSetSize(int gadget, int style, int size) {
    if (StyleRecord* s = StyleOf(gadget, style))
        s->Size = std::max(1, size);
}
void SciStyleSetCase(int gadget, int style, int caseMode) {
    if (StyleRecord* s = StyleOf(gadget, style))
        s->Case = caseMode;
}
void SciStyleClearAll(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    // Copied out first, because the fill also overwrites the entry it comes from. Settings made
    // for single styles are lost, so those must be made after this call.
    StyleRecord def = d->StyleTable[SciStyleDefault];
    d->StyleTable.fill(def);
}
SciStyle SciGetStyle(int gadget, int style) {
    StyleRecord* s = StyleOf(gadget, style);
    if (!s)
        return SciStyle{};
    return SciStyle{s->Fore,   s->Back, s->Bold, s->Italic, Doc(gadget)->FontNames[s->FontName],
                    s->Size, s->Case};
}
void SciStartStyling(int gadget, int pos) {
    if (SciDoc* d = Doc(gadget))
        d->StylingPos = ClampPos(*d, pos);
}
void SciSetStyling(int gadget, int length, int style) {
    SciDoc* d = Doc(gadget);
    if (!d || length <= 0)
        return;
    // Successive calls carry on where the last one stopped: from 0, lengths 5 and 3 style bytes 0
    // to 4 and 5 to 7 and leave StylingPos at 8. If the text has become shorter than StylingPos,
    // nothing is styled and the position drops to the text's end.
    int end = std::min(Length(*d), d->StylingPos + length);
    for (int p = d->StylingPos; p < end; ++p)
        d->Styles[size_t(p)] = uint8_t(style & 255);
    d->StylingPos = end;
    // Set to where this run stopped, even when that lies before the old value, so restyling an
    // early part makes what follows count as unstyled.
    d->EndStyled = end;
}
int SciGetStyleAt(int gadget, int pos) {
    SciDoc* d = Doc(gadget);
    if (!d || pos < 0 || pos >= Length(*d))
        return 0;
    return d->Styles[size_t(pos)];
}
int SciGetEndStyled(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->EndStyled : 0;
}

// ---------------------------------------------------------------------------------------
// Margins

void SciSetMarginType(int gadget, int margin, int type) {
    SciDoc* d = Doc(gadget);
    if (d && margin >= 0 && margin < 5)
        d->MarginType[size_t(margin)] = type;
}
void SciSetMarginWidth(int gadget, int margin, int width) {
    SciDoc* d = Doc(gadget);
    if (d && margin >= 0 && margin < 5)
        d->MarginWidth[size_t(margin)] = std::max(0, width);
}
int SciGetMarginWidth(int gadget, int margin) {
    SciDoc* d = Doc(gadget);
    return d && margin >= 0 && margin < 5 ? d->MarginWidth[size_t(margin)] : 0;
}
void SciSetMarginMask(int gadget, int margin, uint32_t mask) {
    SciDoc* d = Doc(gadget);
    if (d && margin >= 0 && margin < 5)
        d->MarginMask[size_t(margin)] = mask;
}
void SciSetMarginSensitive(int gadget, int margin, bool sensitive) {
    SciDoc* d = Doc(gadget);
    if (d && margin >= 0 && margin < 5)
        d->MarginSensitive[size_t(margin)] = sensitive;
}

// ---------------------------------------------------------------------------------------
// Markers

void SciMarkerDefine(int gadget, int marker, int symbol) {
    SciDoc* d = Doc(gadget);
    if (d && marker >= 0 && marker < 32)
        d->MarkerSymbol[size_t(marker)] = symbol;
}
void SciMarkerSetFore(int gadget, int marker, int rgb) {
    SciDoc* d = Doc(gadget);
    if (d && marker >= 0 && marker < 32)
        d->MarkerFore[size_t(marker)] = rgb;
}
void SciMarkerSetBack(int gadget, int marker, int rgb) {
    SciDoc* d = Doc(gadget);
    if (d && marker >= 0 && marker < 32)
        d->MarkerBack[size_t(marker)] = rgb;
}
int SciMarkerAdd(int gadget, int line, int marker) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d) || marker < 0 || marker > 31)
        return -1;
    d->Markers[size_t(line)] |= 1u << marker;
    // A new number for each successful call, even if the marker was already on the line.
    return d->NextMarkerHandle++;
}
void SciMarkerDelete(int gadget, int line, int marker) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return;
    // Here and in SciMarkerDeleteAll, -1 stands for all markers; other numbers outside 0 to 31
    // change nothing.
    if (marker == -1)
        d->Markers[size_t(line)] = 0;
    else if (marker >= 0 && marker < 32)
        d->Markers[size_t(line)] &= ~(1u << marker);
}
void SciMarkerDeleteAll(int gadget, int marker) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    for (uint32_t& m : d->Markers)
        m = marker == -1 ? 0 : (marker >= 0 && marker < 32 ? m & ~(1u << marker) : m);
}
uint32_t SciMarkerGet(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return 0;
    return d->Markers[size_t(line)];
}
int SciMarkerNext(int gadget, int lineStart, uint32_t mask) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return -1;
    // The starting line itself is tested too, so to go on after a hit the caller must pass the
    // line after it. A line matches when it carries any marker of the mask.
    for (int l = std::max(0, lineStart); l < LineCount(*d); ++l)
        if (d->Markers[size_t(l)] & mask)
            return l;
    return -1;
}
int SciMarkerPrevious(int gadget, int lineStart, uint32_t mask) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return -1;
    for (int l = std::min(lineStart, LineCount(*d) - 1); l >= 0; --l)
        if (d->Markers[size_t(l)] & mask)
            return l;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Indicators

void SciIndicSetStyle(int gadget, int indicator, int style) {
    SciDoc* d = Doc(gadget);
    if (d && indicator >= 0 && indicator < 32)
        d->IndicStyle[size_t(indicator)] = style;
}
void SciIndicSetFore(int gadget, int indicator, int rgb) {
    SciDoc* d = Doc(gadget);
    if (d && indicator >= 0 && indicator < 32)
        d->IndicFore[size_t(indicator)] = rgb;
}
void SciIndicSetAlpha(int gadget, int indicator, int alpha) {
    SciDoc* d = Doc(gadget);
    if (d && indicator >= 0 && indicator < 32)
        d->IndicAlpha[size_t(indicator)] = std::clamp(alpha, 0, 255);
}
void SciIndicSetOutlineAlpha(int gadget, int indicator, int alpha) {
    SciDoc* d = Doc(gadget);
    if (d && indicator >= 0 && indicator < 32)
        d->IndicOutlineAlpha[size_t(indicator)] = std::clamp(alpha, 0, 255);
}
void SciIndicSetUnder(int gadget, int indicator, bool under) {
    SciDoc* d = Doc(gadget);
    if (d && indicator >= 0 && indicator < 32)
        d->IndicUnder[size_t(indicator)] = under;
}
void SciSetIndicatorCurrent(int gadget, int indicator) {
    SciDoc* d = Doc(gadget);
    if (d && indicator >= 0 && indicator < 32)
        d->CurrentIndicator = indicator;
}
void SciIndicatorFillRange(int gadget, int pos, int length) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    // The end is worked out from the unclamped position, so a range that begins before the text
    // loses that part: position -2 with length 5 covers bytes 0 to 2.
    int start = ClampPos(*d, pos), end = ClampPos(*d, pos + std::max(0, length));
    // The table is created on the first fill that covers any text. Until then a document without
    // indicators spends no memory on them.
    if (d->Indicators.empty() && end > start)
        d->Indicators.assign(size_t(Length(*d)), 0u);
    for (int p = start; p < end; ++p)
        d->Indicators[size_t(p)] |= 1u << d->CurrentIndicator;
}
void SciIndicatorClearRange(int gadget, int pos, int length) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    int start = ClampPos(*d, pos), end = ClampPos(*d, pos + std::max(0, length));
    if (d->Indicators.empty())
        return;
    for (int p = start; p < end; ++p)
        d->Indicators[size_t(p)] &= ~(1u << d->CurrentIndicator);
}
int SciIndicatorValueAt(int gadget, int indicator, int pos) {
    SciDoc* d = Doc(gadget);
    if (!d || pos < 0 || pos >= Length(*d) || indicator < 0 || indicator > 31 ||
        d->Indicators.empty())
        return 0;
    return (d->Indicators[size_t(pos)] >> indicator) & 1u;
}
int SciIndicatorEnd(int gadget, int indicator, int pos) {
    SciDoc* d = Doc(gadget);
    if (!d || indicator < 0 || indicator > 31)
        return 0;
    pos = ClampPos(*d, pos);
    // Walks on while the value equals the one at pos, so it finds the end of a gap as well as of a
    // filled run. With no indicators at all that is the text's end.
    int value = SciIndicatorValueAt(gadget, indicator, pos);
    while (pos < Length(*d) && SciIndicatorValueAt(gadget, indicator, pos) == value)
        ++pos;
    return pos;
}

// ---------------------------------------------------------------------------------------
// Folding

void SciSetFoldLevel(int gadget, int line, int level) {
    SciDoc* d = Doc(gadget);
    if (d && line >= 0 && line < LineCount(*d))
        d->Levels[size_t(line)] = level;
}
int SciGetFoldLevel(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return SciFoldLevelBase;
    return d->Levels[size_t(line)];
}
void SciSetFoldFlags(int gadget, int flags) {
    if (SciDoc* d = Doc(gadget))
        d->FoldFlags = flags;
}
void SciSetAutomaticFold(int gadget, int flags) {
    if (SciDoc* d = Doc(gadget))
        d->AutomaticFold = flags;
}
void SciFoldAll(int gadget, int action) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    bool contract = action == SciFoldActionContract;
    if (action == SciFoldActionToggle) {
        // As Scintilla does: the first header decides which way every block goes.
        for (int l = 0; l < LineCount(*d); ++l)
            if (HeaderLine(*d, l)) {
                // An expanded first header means that all are to be contracted. Without any header
                // the choice stays at expand.
                contract = !d->Contracted[size_t(l)];
                break;
            }
    }
    // Lines that are not headers are set to 0, so a contracted flag left on a line that has lost
    // its header flag is cleared too.
    for (int l = 0; l < LineCount(*d); ++l)
        d->Contracted[size_t(l)] = contract && HeaderLine(*d, l) ? 1 : 0;
}
bool SciGetLineVisible(int gadget, int line) {
    SciDoc* d = Doc(gadget);
    if (!d || line < 0 || line >= LineCount(*d))
        return false;
    // Hidden when a contracted header above it holds it (a lower level opens before it).
    int level = d->Levels[size_t(line)] & SciFoldLevelNumberMask;
    for (int l = line - 1; l >= 0; --l) {
        int lv = d->Levels[size_t(l)];
        int n = lv & SciFoldLevelNumberMask;
        // A contracted header hides the lines of greater depth below it, not itself. When the
        // nearest enclosing header is open, the search goes on with that header's depth, since one
        // further out may still be contracted.
        if ((lv & SciFoldLevelHeaderFlag) && n < level) {
            if (d->Contracted[size_t(l)])
                return false;
            level = n;
        }
        if (level <= SciFoldLevelBase)
            break;
    }
    return true;
}
void SciSetFoldMarginColour(int gadget, int rgb) {
    if (SciDoc* d = Doc(gadget))
        d->FoldMarginColour = rgb;
}

// ---------------------------------------------------------------------------------------
// Undo

void SciBeginUndoAction(int gadget) {
    SciDoc* d = Doc(gadget);
    // Groups nest, but only the outermost call takes a number, so everything until its matching
    // end is undone as one. Each call needs its SciEndUndoAction, or later edits keep joining the
    // group.
    if (d && d->GroupDepth++ == 0)
        d->CurrentGroup = d->NextGroup++;
}
void SciEndUndoAction(int gadget) {
    SciDoc* d = Doc(gadget);
    if (d && d->GroupDepth > 0)
        --d->GroupDepth;
}

void SciUndo(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly || d->UndoPos == 0)
        return;
    int group = d->Undo[d->UndoPos - 1].Group;
    // The document is fetched anew on each round because the edit below notifies. The step is
    // copied for the same reason: a callback might change the list.
    while ((d = Doc(gadget)) && d->UndoPos > 0 && d->Undo[d->UndoPos - 1].Group == group) {
        UndoStep step = d->Undo[d->UndoPos - 1];
        // Moved before the edit, because the edit ends with UpdateSavePoint, which must compare
        // the position that will then be true.
        --d->UndoPos;
        d->InUndo = true;
        if (step.Insert)
            DeleteBytes(gadget, step.Pos, int(step.Bytes.size()), SciPerformedUndo);
        else
            InsertBytes(gadget, step.Pos, step.Bytes, SciPerformedUndo);
        if ((d = Doc(gadget))) {
            d->InUndo = false;
            // The caret goes to where undone text stood, or behind text that was put back.
            d->Caret = d->Anchor = step.Pos + (step.Insert ? 0 : int(step.Bytes.size()));
        }
    }
    UpdateSavePoint(gadget);
}

void SciRedo(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly || d->UndoPos >= d->Undo.size())
        return;
    // Plays the group forwards from its first step, the reverse of the order in SciUndo; positions
    // in later steps count on the earlier ones being applied.
    int group = d->Undo[d->UndoPos].Group;
    while ((d = Doc(gadget)) && d->UndoPos < d->Undo.size() && d->Undo[d->UndoPos].Group == group) {
        UndoStep step = d->Undo[d->UndoPos];
        ++d->UndoPos;
        d->InUndo = true;
        if (step.Insert)
            InsertBytes(gadget, step.Pos, step.Bytes, SciPerformedRedo);
        else
            DeleteBytes(gadget, step.Pos, int(step.Bytes.size()), SciPerformedRedo);
        if ((d = Doc(gadget))) {
            d->InUndo = false;
            d->Caret = d->Anchor = step.Pos + (step.Insert ? int(step.Bytes.size()) : 0);
        }
    }
    UpdateSavePoint(gadget);
}

bool SciCanUndo(int gadget) {
    SciDoc* d = Doc(gadget);
    return d && !d->ReadOnly && d->UndoPos > 0;
}
bool SciCanRedo(int gadget) {
    SciDoc* d = Doc(gadget);
    return d && !d->ReadOnly && d->UndoPos < d->Undo.size();
}
void SciEmptyUndoBuffer(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    // The text as it stands becomes the save point. The modified flag is cleared directly, so no
    // SavePointReached is sent.
    d->Undo.clear();
    d->UndoPos = 0;
    d->SavePoint = 0;
    d->Modified = false;
}
void SciSetSavePoint(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d)
        return;
    d->SavePoint = long(d->UndoPos);
    UpdateSavePoint(gadget);
}
bool SciGetModify(int gadget) {
    SciDoc* d = Doc(gadget);
    // Worked out from the positions rather than from Modified, which holds only what was last
    // reported.
    return d && long(d->UndoPos) != d->SavePoint;
}

// ---------------------------------------------------------------------------------------
// Clipboard

void SciCut(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly)
        return;
    // Copied before the selection is deleted. With nothing selected, the clipboard and the text
    // both stay as they are.
    SciCopy(gadget);
    SciReplaceSelection(gadget, "");
}
void SciCopy(int gadget) {
    std::string selected = SciGetSelectedText(gadget);
    if (!selected.empty())
        SetClipboardText(Utf8ToText(selected));
}
void SciPaste(int gadget) {
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly)
        return;
    SciReplaceSelection(gadget, TextToUtf8(GetClipboardText()));
}
bool SciCanPaste(int gadget) {
    SciDoc* d = Doc(gadget);
    return d && !d->ReadOnly;
}

// ---------------------------------------------------------------------------------------
// Search

void SciSetTargetStart(int gadget, int pos) {
    if (SciDoc* d = Doc(gadget))
        d->TargetStart = ClampPos(*d, pos);
}
void SciSetTargetEnd(int gadget, int pos) {
    if (SciDoc* d = Doc(gadget))
        d->TargetEnd = ClampPos(*d, pos);
}
int SciGetTargetStart(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->TargetStart : 0;
}
int SciGetTargetEnd(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->TargetEnd : 0;
}
void SciSetSearchFlags(int gadget, int flags) {
    if (SciDoc* d = Doc(gadget))
        d->SearchFlags = flags;
}
int SciSearchInTarget(int gadget, std::string_view utf8) {
    SciDoc* d = Doc(gadget);
    if (!d || utf8.empty())
        return -1;
    std::string needle(utf8);
    int len = int(needle.size());
    if (d->TargetStart <= d->TargetEnd) {
        // The whole match must lie inside the target, so the last position tried is TargetEnd -
        // len.
        for (int p = d->TargetStart; p + len <= d->TargetEnd; ++p)
            if (MatchAt(*d, p, needle)) {
                // A hit narrows the target to the match, ready for SciReplaceTarget; a miss leaves
                // it unchanged. To search on, the caller must set the target again.
                d->TargetStart = p;
                d->TargetEnd = p + len;
                return p;
            }
    } else { // a backwards search: from the end of the target towards its start
        // In "abcabc" with the target from 6 down to 0, "abc" is tried at 3 first and found there,
        // leaving the target at 3 to 6.
        for (int p = d->TargetStart - len; p >= d->TargetEnd; --p)
            if (MatchAt(*d, p, needle)) {
                d->TargetStart = p;
                d->TargetEnd = p + len;
                return p;
            }
    }
    return -1;
}
int SciReplaceTarget(int gadget, std::string_view utf8) {
    SciDoc* d = Doc(gadget);
    if (!d || d->ReadOnly)
        return 0;
    // The target may still be reversed from a backwards search, so its ends are put in order
    // first.
    int start = std::min(d->TargetStart, d->TargetEnd);
    int end = std::max(d->TargetStart, d->TargetEnd);
    bool grouped = d->GroupDepth == 0;
    if (grouped)
        SciBeginUndoAction(gadget);
    if (end > start)
        DeleteBytes(gadget, start, end - start, SciPerformedUser);
    InsertBytes(gadget, start, std::string(utf8), SciPerformedUser);
    if ((d = Doc(gadget))) {
        // The target then covers the new text, so its end is where a replace-all can go on without
        // matching inside its own replacement. An empty replacement deletes the target and leaves
        // it empty at start.
        d->TargetStart = start;
        d->TargetEnd = start + int(utf8.size());
        if (grouped)
            SciEndUndoAction(gadget);
    }
    return int(utf8.size());
}

// ---------------------------------------------------------------------------------------
// Call tips

void SciCallTipShow(int gadget, int pos, std::string_view utf8) {
    if (SciDoc* d = Doc(gadget))
        d->CallTip = std::string(utf8);
}
void SciCallTipCancel(int gadget) {
    if (SciDoc* d = Doc(gadget))
        d->CallTip.clear();
}
bool SciCallTipActive(int gadget) {
    SciDoc* d = Doc(gadget);
    // The text itself is the state: showing an empty tip is the same as having none.
    return d && !d->CallTip.empty();
}
std::string SciCallTipText(int gadget) {
    SciDoc* d = Doc(gadget);
    return d ? d->CallTip : std::string();
}
void SciCallTipSetFore(int gadget, int rgb) {
    if (SciDoc* d = Doc(gadget))
        d->CallTipFore = rgb;
}
void SciCallTipSetBack(int gadget, int rgb) {
    if (SciDoc* d = Doc(gadget))
        d->CallTipBack = rgb;
}

} // namespace tav
