/*
 * Answers the MM. names and the items of MM.INFO, mostly by copying state that other subsystems
 * keep in globals, along with some fixed figures. There are two ways in: FuncMmValue finds a whole
 * name in a lookup map and tells whether it knew it, while FuncMmInfo reads a bracketed item at
 * the parse cursor and hands it to InfoItem. The helpers behind InfoItem take further words from
 * the same cursor, so the order of reads follows the BASIC text. Failures are raised as errors and
 * noticed through ErrorPending.
 */
#include "language/mm_values.h"

#include "audio/audio.h"
#include "core/board_commands.h"
#include "core/text.h"
#include "core/clock.h"
#include "core/console_state.h"
#include "core/host.h"
#include "core/name_map.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "display/display.h"
#include "hardware/hardware.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "interpreter/trace_sync.h"
#include "interpreter/variables.h"
#include "language/assignment.h"
#include "language/drives.h"
#include "language/file_numbers.h"

#include <filesystem>
#include <string>

namespace tav {

namespace {

namespace fs = std::filesystem;

// The console's size in characters and the supply voltage of the simulated board.
constexpr double kConsoleWidth = 80;
constexpr double kConsoleHeight = 24;
constexpr double kSupplyVolts = 5.0;
constexpr int kCellPixels = 8; // MM.HPOS counts 8-pixel character cells

// The simulated flash address of slot 1; the slots lie 128 KB apart.
constexpr int64_t kFlashSlotBase = 269484032;
constexpr int64_t kFlashSlotSpacing = 131072;

// Built-in font cell sizes, fonts 1 to 8.
constexpr int kFontWidths[8] = {8, 12, 16, 10, 24, 32, 6, 4};
// Indexed by font number minus 1, in step with kFontWidths: font 2 is 12 x 20 and font 8 is 4 x 6.
constexpr int kFontHeights[8] = {12, 20, 24, 16, 32, 50, 8, 6};

// A new name needs three entries: here, in the table of MmNames and in the switch of FuncMmValue.
// Without its case FuncMmValue would still return 1 while leaving result unset.
enum class MmName {
    Ver, Device, Message, Topic, Address, ErrLine, CmdLine, Supply, Width, Height, Hpos,
    Watchdog, Hres, Vres, Display, FontWidth, FontHeight, Flags, Onewire, Persistent
};

// The map is built on the first call and kept, as a function-local static is initialised once.
// Keys of names that give text include their $ suffix.
const NameMap<MmName>& MmNames() {
    static const NameMap<MmName> map = [] {
        NameMap<MmName> m;
        const std::pair<const char16_t*, MmName> names[] = {
            {u"MM.VER", MmName::Ver},           {u"MM.DEVICE$", MmName::Device},
            {u"MM.MESSAGE$", MmName::Message},  {u"MM.TOPIC$", MmName::Topic},
            {u"MM.ADDRESS$", MmName::Address},  {u"MM.ERRLINE", MmName::ErrLine},
            {u"MM.CMDLINE$", MmName::CmdLine},  {u"MM.SUPPLY", MmName::Supply},
            {u"MM.WIDTH", MmName::Width},       {u"MM.HEIGHT", MmName::Height},
            {u"MM.HPOS", MmName::Hpos},         {u"MM.WATCHDOG", MmName::Watchdog},
            {u"MM.HRES", MmName::Hres},         {u"MM.VRES", MmName::Vres},
            {u"MM.DISPLAY", MmName::Display},   {u"MM.FONTWIDTH", MmName::FontWidth},
            {u"MM.FONTHEIGHT", MmName::FontHeight}, {u"MM.FLAGS", MmName::Flags},
            {u"MM.ONEWIRE", MmName::Onewire},   {u"MM.PERSISTENT", MmName::Persistent},
        };
        for (const auto& [name, id] : names)
            m.Insert(name) = id;
        return m;
    }();
    return map;
}


// The current font's cell width or height (height when tall) times the font scale.
double FontCellSize(bool tall) {
    // A defined font slot overrides the built-in size, and slots reach to 16 where built-in cells
    // end at 8; a number with neither gives 0. Font 2 at scale 2 with an empty slot is 20 x 2 = 40
    // high.
    const int f = CurrentFont;
    int size = f >= 1 && f <= 8 ? (tall ? kFontHeights[f - 1] : kFontWidths[f - 1]) : 0;
    if (f >= 1 && f <= 16 && FontSlots[f].width > 0)
        size = tall ? FontSlots[f].height : FontSlots[f].width;
    return double(size) * FontScale;
}

// Derived from the characters held in PendingConsoleOutput: 10 of them put the cursor at pixel 80.
// MM.HPOS and MM.INFO(HPOS) share it.
double CursorPixelColumn() { return double(kCellPixels) * double(PendingConsoleOutput.size()); }


} // namespace

// Gives 1 with result set when the map holds name, and 0 with result untouched when it does not,
// so a caller can tell an unknown name from a value of 0.
int FuncMmValue(std::u16string_view name, Value& result) {
    const MmName* id = MmNames().Find(name);
    if (!id)
        return 0;
    switch (*id) {
    case MmName::Ver: InitValue(result, kFirmwareVersion); break;
    case MmName::Device: StringValue(result, DeviceNameForBoard()); break;
    case MmName::Message: StringValue(result, MmMessage); break;
    case MmName::Topic: StringValue(result, MmTopic); break;
    case MmName::Address: StringValue(result, MmAddress); break;
    case MmName::ErrLine: InitValue(result, double(MmErrLine)); break;
    case MmName::CmdLine: StringValue(result, MmCmdLine); break;
    case MmName::Supply: InitValue(result, kSupplyVolts); break;
    case MmName::Width: InitValue(result, kConsoleWidth); break;
    case MmName::Height: InitValue(result, kConsoleHeight); break;
    case MmName::Hpos: InitValue(result, CursorPixelColumn()); break;
    case MmName::Watchdog: InitValue(result, double(WatchdogCausedLastReset())); break;
    case MmName::Hres: InitValue(result, double(DisplayWidth)); break;
    case MmName::Vres: InitValue(result, double(DisplayHeight)); break;
    case MmName::Display: InitValue(result, DisplayWidth > 0 ? 1 : 0); break;
    case MmName::FontWidth: InitValue(result, FontCellSize(false)); break;
    case MmName::FontHeight: InitValue(result, FontCellSize(true)); break;
    // The bits go out as an integer because a double holds whole numbers exactly up to 2^53 and
    // could lose low bits of a larger pattern.
    case MmName::Flags: IntegerValue(result, FlagBits); break;
    case MmName::Onewire: InitValue(result, double(MmOnewire)); break;
    case MmName::Persistent: IntegerValue(result, PersistentValue); break;
    }
    return 1;
}

namespace {

// The size of what a Pico path names: a file's length, -2 for a folder, -1 when nothing
// of that name exists; 0 after an error was raised.
int64_t PathSize(const Text& name) {
    const Text path = PicoPathToPcPath(name);
    if (ErrorPending)
        return 0;
    std::error_code ec;
    const fs::path p(TextToUtf8(path));
    // The error-code form of status keeps a missing path from throwing. The folder test comes
    // first because exists is also true for a folder.
    const fs::file_status st = fs::status(p, ec);
    if (fs::is_directory(st))
        return -2;
    if (!fs::exists(st))
        return -1;
    const uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : int64_t(size);
}

// EXISTS FILE name$ | EXISTS DIR name$ | FILESIZE name$
void ExistsOrFileSize(const Text& item, Value& result) {
    const Text word = item == u"EXISTS" ? ParseIdentifier() : Text();
    const Text name = EvaluateString();
    if (ErrorPending)
        return;
    const int64_t size = PathSize(name);
    if (ErrorPending)
        return;
    // FILESIZE passes PathSize's codes through, so a program sees -1 for nothing there and -2 for
    // a folder. EXISTS FILE tests size >= 0, which lets an empty file count and shuts folders out.
    if (item == u"FILESIZE")
        InitValue(result, double(size));
    else if (word == u"FILE")
        InitValue(result, size >= 0 ? 1 : 0);
    else if (word == u"DIR")
        InitValue(result, size == -2 ? 1 : 0);
    else
        RaiseError(u"Use MM.INFO(EXISTS FILE name$) or MM.INFO(EXISTS DIR name$)");
}

// PINNO GPn, or a string holding such a name: the pin's physical number.
void PhysicalPinNumber(Value& result) {
    SkipBlanks();
    // The bare form GP5 is tried first. When the word does not start with GP and a digit, the
    // cursor goes back and the same text is evaluated as a string, in either case of letters.
    const int64_t start = ParsePosition;
    Text t = ParseIdentifier();
    if (!(t.size() >= 3 && t[0] == u'G' && t[1] == u'P' && IsDigitChar(t[2]))) {
        ParsePosition = start;
        t = UpperText(TrimSpaces(EvaluateString()));
        if (ErrorPending)
            return;
    }
    int g = -1;
    // One or two digits are demanded after GP, so stoi gets plain digits that fit an int: GP15
    // gives 15, while GP100 leaves g at -1 and is refused below.
    if ((t.size() == 3 || t.size() == 4) && t[0] == u'G' && t[1] == u'P' && IsDigitChar(t[2]) &&
        (t.size() == 3 || IsDigitChar(t[3])))
        g = std::stoi(TextToUtf8(t.substr(2)));
    // The range tests stand first so that PhysicalPinOf is not asked about a number outside 0 to
    // kPinCount - 1; a result below 1 from it is refused as well.
    if (g < 0 || g >= kPinCount || PhysicalPinOf(g) < 1) {
        RaiseError(u"Invalid pin " + t);
        return;
    }
    InitValue(result, double(PhysicalPinOf(g)));
}

// BASE gives a number and the other known words give text. For DEFAULT a setting other than 1 or 2
// reads as Float.
void OptionValue(Value& result) {
    const Text word = ParseIdentifier();
    if (word == u"BASE")
        InitValue(result, double(OptionBase));
    else if (word == u"EXPLICIT")
        StringValue(result, OptionExplicit ? u"On" : u"Off");
    else if (word == u"DEFAULT")
        StringValue(result, OptionDefault == 1 ? u"Integer" : OptionDefault == 2 ? u"String" : u"Float");
    else if (word == u"ANGLE")
        StringValue(result, OptionAngleDegrees ? u"DEGREES" : u"RADIANS");
    else if (word == u"AUTORUN")
        StringValue(result, Settings.Board.AutorunSetting);
    else
        RaiseError(u"MM.INFO(OPTION " + word + u") is not simulated yet");
}

// Drive 0 needs no card. On the other drive a failed CheckSdCard leaves result at the 0 that
// FuncMmInfo put there.
void FreeSpace(Value& result) {
    // Files put into the drive's folder from the PC may hold more than the drive's size:
    // the drive is then full, not below empty.
    if (CurrentDrive == 0 || CheckSdCard())
        InitValue(result, double(DriveFreeSpace(CurrentDrive)));
}

// A number at the cursor rounded half away from zero into n; false after an error,
// and with message raised when n lies outside lo to hi.
bool ReadNumberInRange(int64_t lo, int64_t hi, const char16_t* message, int64_t& n) {
    // Rounding comes before the range test, so with limits 1 to 4 a 4.4 is taken as 4 and a 4.5
    // becomes 5 and is refused. An evaluation error returns first and keeps its own message.
    n = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return false;
    if (n < lo || n > hi) {
        RaiseError(message);
        return false;
    }
    return true;
}

// USB n: 1 a keyboard, 2 a mouse, 3 and 4 the gamepads' types (0 when unplugged).
void UsbChannel(Value& result) {
    int64_t n = 0;
    if (!ReadNumberInRange(1, 4, u"MM.INFO(USB n): n is 1 to 4", n))
        return;
    // The range was checked before this, so a bad n is an error on boards without USB too; a good
    // one gives 0 there.
    if (!IsUsbBoard()) {
        InitValue(result, 0);
        return;
    }
    if (n <= 2) {
        InitValue(result, double(n));
        return;
    }
    // Asking for channel 3 or 4 also brings up the gamepad window. The product below turns the
    // type into 0 when GamepadPluggedIn is 0; n indexes both arrays directly.
    ShowGamepadWindow();
    InitValue(result, double(GamepadPluggedIn[n] * GamepadPadType[n]));
}

void FlashAddress(Value& result) {
    int64_t n = 0;
    if (!ReadNumberInRange(1, 3, u"Flash slot must be 1 to 3", n))
        return;
    // Slot 1 is the base itself, and slot 3 is 269484032 + 2 x 131072 = 269746176.
    InitValue(result, double(kFlashSlotBase + (n - 1) * kFlashSlotSpacing));
}

// Keeps what follows the last slash or backslash: games/snake.bas gives snake.bas. A name without
// a separator is returned whole, and an empty one gives NONE.
Text CurrentProgramName() {
    const Text file = Host.CurrentProgramFile();
    if (file.empty())
        return u"NONE";
    const size_t slash = file.find_last_of(u"/\\");
    return slash == Text::npos ? file : file.substr(slash + 1);
}

Text CurrentLineText() {
    // The tests keep CurrentLine within 1 to ProgramLineCount before it indexes ProgramLines; the
    // answer is that entry's sourceLine, not the index.
    if (RunState == kStopped || CurrentLine < 1 || CurrentLine > ProgramLineCount)
        return u"UNKNOWN";
    return DecimalText(ProgramLines[size_t(CurrentLine)].sourceLine);
}

// Scalars and whole arrays of the global scope (array elements are not counted).
int64_t GlobalVariableCount() {
    int64_t count = 0;
    Scopes[0].variables.ForEach([&](const Text& key, const Variable&) {
        // A key without a bracket is a scalar, and one ending in exactly () a whole array: A and
        // A() count, A(3) does not. MemoryReport counts every key of this scope, so its figure may
        // be higher.
        const size_t bracket = key.find(u'(');
        if (bracket == Text::npos || key.compare(bracket, Text::npos, u"()") == 0)
            ++count;
    });
    return count;
}

// The second word of an item: true when it is word, else false with usage raised.
bool SecondWord(std::u16string_view word, const char16_t* usage) {
    if (ParseIdentifier() == word)
        return true;
    RaiseError(usage);
    return false;
}

// One item of MM.INFO; the cursor after the item's first word.
void InfoItem(const Text& item, Value& result) {
    // Items made of several words read the rest here and leave the closing bracket to FuncMmInfo.
    // A word that matches no branch falls to the last else and raises an error.
    if (item == u"VERSION")
        InitValue(result, kFirmwareVersion);
    else if (item == u"CPUSPEED")
        StringValue(result, IsRp2350Board ? u"150000000" : u"200000000");
    else if (item == u"IP") {
        const WifiSettings& w = Settings.Wifi;
        if (ParseIdentifier() != u"ADDRESS" || !IsWebMiteBoard)
            RaiseError(u"MM.INFO(IP ADDRESS) is only on the WebMite");
        else
            StringValue(result, w.WifiConnected ? w.WifiIp : Text(u"0.0.0.0"));
    } else if (item == u"ADC")
        InitValue(result, double(AdcBufferFilled));
    else if (item == u"DEVICE")
        StringValue(result, DeviceNameForBoard());
    else if (item == u"PLATFORM")
        StringValue(result, u"");
    else if (item == u"CURRENT")
        StringValue(result, CurrentProgramName());
    else if (item == u"PATH")
        StringValue(result, CurrentDirectoryText());
    else if (item == u"DRIVE")
        StringValue(result, CurrentDrive == 1 ? u"B:" : u"A:");
    else if (item == u"SDCARD") {
        const BoardSettings& b = Settings.Board;
        // A negative SdCardCsPin gives DISABLED whatever SdCardPresent holds.
        StringValue(result, b.SdCardCsPin < 0 ? u"DISABLED" : b.SdCardPresent ? u"READY" : u"NOT PRESENT");
    } else if (item == u"BOOT")
        StringValue(result, ResetCause.empty() ? Text(u"Power On") : ResetCause);
    else if (item == u"SOUND")
        StringValue(result, AudioPaused ? Text(u"PAUSED") : AudioMode);
    else if (item == u"TOUCH")
        StringValue(result, u"Disabled");
    else if (item == u"UPTIME")
        InitValue(result, (double(NowMs()) - double(TimerBase)) / 1000.0); // as TIMER counts
    else if (item == u"HPOS")
        InitValue(result, CursorPixelColumn());
    else if (item == u"LINE")
        StringValue(result, CurrentLineText());
    else if (item == u"VARCNT")
        InitValue(result, double(GlobalVariableCount()));
    else if (item == u"EXISTS" || item == u"FILESIZE")
        ExistsOrFileSize(item, result);
    else if (item == u"PIN") {
        const int gp = ParsePinArgument();
        if (!ErrorPending)
            StringValue(result, PinModeName(gp));
    } else if (item == u"PINNO")
        PhysicalPinNumber(result);
    else if (item == u"MAX") {
        const Text word = ParseIdentifier();
        // Pins count from 0, so the highest is one below kPinCount.
        if (word == u"GP")
            InitValue(result, kPinCount - 1);
        else if (word == u"CONNECTIONS")
            InitValue(result, 4);
        else
            RaiseError(u"Use MM.INFO(MAX GP) or MM.INFO(MAX CONNECTIONS)");
    } else if (item == u"PWM") {
        if (SecondWord(u"COUNT", u"Use MM.INFO(PWM COUNT)"))
            InitValue(result, 8);
    } else if (item == u"OPTION")
        OptionValue(result);
    else if (item == u"ID")
        StringValue(result, u"E6614103E7516D2A");
    else if (item == u"HEAP")
        InitValue(result, 133120);
    else if (item == u"STACK")
        InitValue(result, 4048);
    else if (item == u"FREE") {
        if (SecondWord(u"SPACE", u"Use MM.INFO(FREE SPACE)"))
            FreeSpace(result);
    } else if (item == u"DISK") {
        if (SecondWord(u"SIZE", u"Use MM.INFO(DISK SIZE)"))
            InitValue(result, double(DriveSizeBytes(CurrentDrive)));
    } else if (item == u"LCDPANEL")
        StringValue(result, PanelName);
    else if (item == u"PS2")
        InitValue(result, 0);
    else if (item == u"USB")
        UsbChannel(result);
    else if (item == u"FLASH") {
        if (SecondWord(u"ADDRESS", u"Use MM.INFO(FLASH ADDRESS n)"))
            FlashAddress(result);
    } else if (item == u"SYSTEM") {
        if (SecondWord(u"I2C", u"Use MM.INFO$(SYSTEM I2C)"))
            StringValue(result, SystemI2cBusName());
    } else
        RaiseError(u"MM.INFO(" + item + u") is not simulated yet");
}

} // namespace

// MM.INFO( item ) | MM.INFO$( item )
void FuncMmInfo(Value& result) {
    // Starting from 0 gives the early return, and items that set nothing, a defined number.
    InitValue(result, 0);
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    const Text item = ParseIdentifier();
    InfoItem(item, result);
    // An error wipes what a branch had set, and returning here skips the bracket test, so a second
    // error does not cover the first.
    if (ErrorPending) {
        InitValue(result, 0);
        return;
    }
    if (!AcceptToken(")"))
        RaiseError(u"Expected )");
}

} // namespace tav
