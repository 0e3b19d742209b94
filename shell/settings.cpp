/*
 * Turns the settings INI file into a SettingsRecord and back, one reader and one writer function
 * per group. Loading parses the file, resets the record, reads it group by group, then checks
 * ranges and fits windows to the monitors. Saving builds a new IniFile from the record and adds
 * whatever the last known file holds that the writers do not produce. SettingsFile links the two:
 * it carries the path, the kept file content and the write block from LoadSettings to
 * SaveSettings, so loading comes first if unknown keys are to survive. The I2C device group
 * belongs to other code, reached through hooks.
 */
#include "shell/settings.h"

#include "core/app_paths.h"
#include "core/wifi_mask.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"
#include "shell/wifi_passwords.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

namespace tav {

// Shared by LoadSettings, SaveSettings and ReportSettingsFileSetAside. Kept is the content last
// read or successfully written, and NoWrite holds until the next LoadSettings.
SettingsFileState SettingsFile;
// The hooks are optional: each one used here is tested before the call, so loading and saving also
// work with none set.
SettingsHooks SettingsHookTable;

namespace {

// Groups in the order SaveSettings writes them.
constexpr const char16_t *kMain = u"Main";
constexpr const char16_t *kOptions = u"Options";
constexpr const char16_t *kConsole = u"Console";
constexpr const char16_t *kCodeWindow = u"CodeWindow";
constexpr const char16_t *kAppearance = u"Appearance";
constexpr const char16_t *kI2cDevices = u"I2CDevices";
constexpr const char16_t *kWifiSim = u"WiFiSim";
constexpr const char16_t *kModules = u"Modules";
constexpr const char16_t *kPinColours = u"PinColours";

// INI integers are read as 64 bits. Limiting them instead of casting keeps the sign and size
// sensible: 3000000000 becomes 2147483647, where a plain cast would give a negative number.
int ClampToInt(int64_t v) {
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// Builds the name of a repeated key, so word GP and number 7 give GP7. When a new repeated key can
// disappear between saves, its word also belongs in the table of IsNumberedFamily, or the old key
// comes back.
Text Numbered(std::u16string_view word, int n) { return Text(word) + DecimalText(n); }

// Both ends belong to the range.
bool InRange(int v, int low, int high) { return v >= low && v <= high; }

// stat follows links, so a link to a folder counts as one. A path that cannot be examined, for
// whatever reason, counts as no folder.
bool IsExistingFolder(const Text &path) {
    struct stat st {};
    return ::stat(TextToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empty parts are kept, and there is at least one part even for empty text: "a,,b" gives three
// parts and "a," gives two. Callers rely on the number of parts being the number of separators
// plus one.
std::vector<Text> SplitText(std::u16string_view text, char16_t separator) {
    std::vector<Text> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos)
            break;
        // After a trailing separator start equals the text's length. find then reports nothing and
        // substr gives an empty view, so the last empty part is added without leaving the text.
        start = end + 1;
    }
    return parts;
}

// Only spaces and tabs count as blank, and empty text is blank too.
bool IsBlankEntry(std::u16string_view s) {
    for (char16_t c : s)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// A list kept in one value: blank entries skipped, at most limit kept (0 = no limit).
std::vector<Text> ReadList(const Text &value, char16_t separator, size_t limit) {
    std::vector<Text> list;
    if (value.empty())
        return list;
    for (auto &entry : SplitText(value, separator)) {
        // Blank entries are passed over before the limit is tested, so they do not use up places.
        // A kept entry is stored as it stands, with its outer blanks.
        if (IsBlankEntry(entry))
            continue;
        if (limit && list.size() >= limit)
            break;
        list.push_back(entry);
    }
    return list;
}

// The counterpart of ReadList. Entries are not escaped, so each list needs a separator that its
// entries do not contain: a tab for watches and command lines, "|" for recent files.
Text JoinList(const std::vector<Text> &list, char16_t separator) {
    Text out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out.push_back(separator);
        out += list[i];
    }
    return out;
}

// The result is a view into the caller's text and is valid only as long as that text lives.
std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return s;
}

// Typed reads of one group.
struct GroupReader {
    // Only refers to the file, so a reader must not outlive it. ReadSettingsFrom makes one for
    // each group and drops it after the call.
    const IniFile &file;
    const char16_t *group;
    int Int(std::u16string_view key, int def) const {
        return ClampToInt(ReadIniInteger(file, group, key, def));
    }
    bool Flag(std::u16string_view key, bool def) const {
        // Any number other than 0 reads as true, not just 1.
        return ReadIniInteger(file, group, key, def ? 1 : 0) != 0;
    }
    Text Str(std::u16string_view key, std::u16string_view def) const {
        return ReadIniString(file, group, key, def);
    }
    double Double(std::u16string_view key, double def) const {
        return ReadIniDouble(file, group, key, def);
    }
    // Null when the key is missing, which lets a caller tell a missing key from one that merely
    // holds the default value.
    const Text *Raw(std::u16string_view key) const { return FindIniValue(file, group, key); }
};

// Typed writes of one group.
struct GroupWriter {
    // Refers to the file being built, so what one writer adds is visible to KeepUnknownKeys
    // straight afterwards.
    IniFile &file;
    const char16_t *group;
    void Int(std::u16string_view key, int64_t v) const { WriteIniInteger(file, group, key, v); }
    void Flag(std::u16string_view key, bool v) const { WriteIniInteger(file, group, key, v); }
    void Str(std::u16string_view key, std::u16string_view v) const {
        WriteIniString(file, group, key, v);
    }
    void Double(std::u16string_view key, double v) const { WriteIniDouble(file, group, key, v); }
};


// Keys a known group writes under a numbered name: old ones of these families are
// not carried over (a pin colour set back to -1 must lose its key).
bool IsNumberedFamily(std::u16string_view group, std::u16string_view key) {
    // Words are listed by group because the same word can be a plain key elsewhere: FontName is
    // one setting in Options but a numbered family in Modules.
    static const std::vector<std::pair<const char16_t *, std::vector<const char16_t *>>>
        families = {
            {kAppearance, {u"Kind"}},
            {kWifiSim, {u"Name", u"Password", u"Channel", u"Security", u"Signal"}},
            {kModules, {u"OnTop", u"FontName", u"FontSize", u"FontStyle", u"X", u"Y"}},
            {kPinColours, {u"GP"}},
            {kOptions, {u"DriveARecent"}},
            {kWifiSim, {u"DriveBRecent"}},
        };
    // The search goes on when the words of a matching entry fail, because WiFiSim has two entries
    // in the table.
    for (const auto &[g, words] : families) {
        if (!EqualsNoCase(group, g))
            continue;
        for (const char16_t *word : words) {
            std::u16string_view w(word);
            // The key must be longer than the word, so a bare Name is not a member of the family
            // Name.
            if (key.size() <= w.size() || !EqualsNoCase(key.substr(0, w.size()), w))
                continue;
            // All that follows the word must be digits: GP12 belongs to the family GP, while GPx
            // does not and is carried over like other unknown keys.
            bool digits = true;
            for (char16_t c : key.substr(w.size()))
                digits = digits && c >= u'0' && c <= u'9';
            if (digits)
                return true;
        }
    }
    return false;
}

// Appends the kept keys of a group that this version does not write itself.
void KeepUnknownKeys(IniFile &out, const IniFile &kept, const char16_t *group) {
    const IniGroup *old = FindIniGroup(kept, group);
    if (!old)
        return;
    IniGroup &g = EnsureIniGroup(out, group);
    // Runs after the group's writer, so a key already in out wins over the old one. The loop walks
    // kept while it appends to out, so the two must be different objects. A name that occurs twice
    // in the old group is carried over once, because the first copy is found when the second is
    // tested.
    for (const auto &key : old->Keys)
        if (!FindIniValue(out, group, key.Name) && !IsNumberedFamily(group, key.Name))
            g.Keys.push_back(key);
}

// Form of the value: fore, back, bold, italic, case, font name. For example "255,0,1,0,2,Consolas"
// gives Fore 255, Back 0, bold, not italic, Case 2 and the font Consolas.
void ReadStyle(const Text &value, StyleRecord &style) {
    auto fields = SplitText(value, u',');
    if (fields.size() < 6)
        return; // fewer than five commas: the theme's record stays
    style.Fore = ClampToInt(IniTextToInteger(fields[0]));
    style.Back = ClampToInt(IniTextToInteger(fields[1]));
    style.Bold = IniTextToInteger(fields[2]) != 0;
    style.Italic = IniTextToInteger(fields[3]) != 0;
    // A case value outside 0 to 2 becomes 0, so code that uses Case meets only these three values
    // from a file.
    int caseValue = ClampToInt(IniTextToInteger(fields[4]));
    style.Case = InRange(caseValue, 0, 2) ? caseValue : 0;
    // The font name is the rest of the value, so a name with a comma survives.
    size_t pos = 0;
    // Each turn moves pos just past the next comma. The field count above guarantees five commas,
    // so find cannot fail here; npos + 1 would wrap to 0 and take the whole value as the font
    // name.
    for (int i = 0; i < 5; ++i)
        pos = value.find(u',', pos) + 1;
    style.FontName = Text(TrimBlanks(std::u16string_view(value).substr(pos)));
}

// Must keep the field order of ReadStyle, with the font name last, as it is the only field that
// may contain a comma.
Text StyleText(const StyleRecord &s) {
    return DecimalText(s.Fore) + u"," + DecimalText(s.Back) + u"," + DecimalText(s.Bold) + u"," +
           DecimalText(s.Italic) + u"," + DecimalText(s.Case) + u"," + s.FontName;
}

// The second argument of each read is the value for a missing key. In the window places and splits
// -1 stands for "nothing saved", so it must pass through later checks unchanged.
void ReadMain(const GroupReader &r, SettingsRecord &s) {
    auto &l = s.Layout;
    l.MainWindowX = r.Int(u"X", -1);
    l.MainWindowY = r.Int(u"Y", -1);
    l.MainWindowWidth = r.Int(u"Width", 1000);
    l.MainWindowHeight = r.Int(u"Height", 660);
    l.StartMaximised = r.Flag(u"Maximised", false);
    l.StartCodeSplit = r.Int(u"CodeSplit", -1);
    l.StartPanelSplit = r.Int(u"PinsVarsSplit", -1);
    l.PicoWindowX = r.Int(u"PicoX", -1);
    l.PicoWindowY = r.Int(u"PicoY", -1);
    l.PicoWindowShown = r.Flag(u"PicoShown", true);
    l.BreakWindowX = r.Int(u"BreakX", -1);
    l.BreakWindowY = r.Int(u"BreakY", -1);
    l.BreakWindowShown = r.Flag(u"BreakShown", true);
    l.PinsPanelShown = r.Flag(u"ShowPins", true);
    l.VariablesPanelShown = r.Flag(u"ShowVars", true);
    s.Program.StartTrace = r.Flag(u"Trace", false);
    s.Program.HardwareSetting = r.Str(u"Hardware", u"");
    s.Program.LastFileSetting = r.Str(u"LastFile", u"");
    s.Program.KeptUnsavedProgram = r.Str(u"KeptUnsaved", u"");
}

// Few ranges are checked here: font sizes are left to ApplyFinalChecks, which also runs when there
// is no file. A key renamed here must be renamed in WriteOptions too, or the setting is lost at
// the next start.
void ReadOptions(const GroupReader &r, SettingsRecord &s) {
    auto &e = s.Editor;
    auto &p = s.Program;
    auto &b = s.Board;
    auto &d = s.Deploy;
    e.CodeFontName = r.Str(u"FontName", u"Consolas");
    e.CodeFontSize = r.Int(u"FontSize", 10);
    e.CodeFontStyle = r.Int(u"FontStyle", 0);
    e.EditorWordWrap = r.Flag(u"WordWrap", false);
    e.CapitaliseKeywords = r.Flag(u"AutoCaps", true);
    e.AutoCompleteBlocks = r.Flag(u"AutoComplete", true);
    e.AutoCloseBrackets = r.Flag(u"AutoClose", true);
    e.AutoIndentLines = r.Flag(u"AutoIndent", true);
    p.SaveOnRunOption = r.Flag(u"SaveOnRun", false);
    p.BackupsOption = r.Flag(u"Backups", false);
    e.VariableCaseFollowsDim = r.Flag(u"VarCase", true);
    e.BlockGuideLines = r.Flag(u"BlockGuides", true);
    if (const Text *v = r.Raw(u"BreakColumns")) {
        auto fields = SplitText(*v, u',');
        // The widths are taken only as a complete set of five. With any other number of fields the
        // array keeps what ResetSettings put there.
        if (fields.size() == 5)
            for (int i = 0; i < 5; ++i)
                e.BreakColumns[i] = ClampToInt(IniTextToInteger(fields[i]));
    }
    e.WatchList = ReadList(r.Str(u"Watches", u""), u'\t', 0);
    b.PinHoverTipsOption = r.Flag(u"PinHoverTips", false);
    b.ShowUnusedPinNames = r.Flag(u"UnusedPinNames", true);
    p.ProjectFilePath = r.Str(u"Project", u"");
    p.AllowedProjectDriveFolders = ReadList(r.Str(u"ProjectDriveAAllowed", u""), u'\t', 0);
    if (p.AllowedProjectDriveFolders.size() % 2)
        p.AllowedProjectDriveFolders.pop_back(); // a broken pair allows nothing
    p.OpenUsedModulesOnLoad = r.Flag(u"OpenUsedModules", false);
    Text ticked = r.Str(u"ModulesTicked", u"");
    // One character per module, "1" for ticked. Modules count from 1 and characters from 0, so
    // "101" ticks modules 1 and 3. Modules beyond the end of a shorter text are unticked.
    for (int m = 1; m <= kModuleCount; ++m)
        p.ModulesTicked[m] = m <= static_cast<int>(ticked.size()) && ticked[m - 1] == u'1';
    b.SoundMuted = r.Flag(u"SoundMute", false);
    s.Console.ConsoleFontName = r.Str(u"ConsoleFontName", u"Consolas");
    s.Console.ConsoleFontSize = r.Int(u"ConsoleFontSize", 10);
    s.Console.ConsoleFontStyle = r.Int(u"ConsoleFontStyle", 0);
    b.DriveAFolderSetting = r.Str(u"DriveAFolder", u"");
    // A folder that is gone is first copied to MissingDriveAFolder and only then cleared; the
    // other way round its path would be lost. WriteOptions writes DriveAFolderSetting alone, so
    // the missing path does not go back into the file by itself.
    if (!b.DriveAFolderSetting.empty() && !IsExistingFolder(b.DriveAFolderSetting)) {
        b.MissingDriveAFolder = b.DriveAFolderSetting;
        b.DriveAFolderSetting.clear();
    }
    // Keys count from 1 and the array from 0: DriveARecent1 is element 0. WriteOptions uses the
    // same shift.
    for (int i = 0; i < kRecentFolderCount; ++i)
        b.RecentDriveAFolders[i] = r.Str(Numbered(u"DriveARecent", i + 1), u"");
    b.AutorunSetting = r.Str(u"Autorun", u"Off");
    b.LastTransferFolder = r.Str(u"PcFolder", u"");
    b.FirmwareBanner = r.Str(u"Firmware", u"PicoMite MMBasic V7.00.00");
    d.DeployPort = r.Str(u"DeployPort", u"");
    d.DeployMethod = r.Int(u"DeployMethod", 0);
    d.DeployVerify = r.Flag(u"DeployVerify", true);
    d.DeployRun = r.Flag(u"DeployRun", false);
    d.DeploySaveTo = r.Int(u"DeploySaveTo", 0);
    if (!InRange(d.DeploySaveTo, 0, 4))
        d.DeploySaveTo = 0;
    d.DeployLibrary = r.Flag(u"DeployLibrary", false);
    d.DeployCrunch = r.Flag(u"DeployCrunch", false);
    d.DeployOptionList = r.Flag(u"DeployOptionList", true);
    b.GpsLatitude = r.Double(u"GpsLat", 51.4779);
    b.GpsLongitude = r.Double(u"GpsLon", -0.0015);
    b.GpsAltitude = r.Double(u"GpsAlt", 46);
    b.GpsSpeed = r.Double(u"GpsSpeed", 0);
    b.GpsTrack = r.Double(u"GpsTrack", 0);
    b.GpsSatellites = r.Int(u"GpsSats", 8);
    b.GpsFix = r.Int(u"GpsFix", 1);
    d.DeployLineDelay = r.Int(u"DeployLineDelay", 15);
}

void ReadConsole(const GroupReader &r, SettingsRecord &s) {
    auto &c = s.Console;
    c.StartConsoleVisible = r.Flag(u"Visible", false);
    c.ConsoleOnTop = r.Flag(u"AlwaysOnTop", false);
    c.ConsoleWordWrap = r.Flag(u"WordWrap", true);
    s.Layout.ConsoleWindowX = r.Int(u"X", -1);
    s.Layout.ConsoleWindowY = r.Int(u"Y", -1);
    s.Layout.ConsoleWindowWidth = r.Int(u"Width", 560);
    s.Layout.ConsoleWindowHeight = r.Int(u"Height", 380);
    c.ConsoleTextColour = r.Int(u"TextColour", 58880);
    c.ConsoleBackColour = r.Int(u"BackColour", 0);
}

void ReadPinColours(const GroupReader &r, SettingsRecord &s) {
    // A pin without a key gets -1, meaning no colour of its own. WritePinColours leaves such pins
    // out, so the two agree.
    for (int pin = 0; pin < kSettingsPinCount; ++pin)
        s.Board.PinLedColourTable[pin] = r.Int(Numbered(u"GP", pin), -1);
}

void ReadModules(const GroupReader &r, SettingsRecord &s) {
    auto &p = s.Program;
    // Tool windows count from 1, in the key names as in the arrays. Element 0 is neither read nor
    // written here.
    for (int i = 1; i <= kToolWindowCount; ++i) {
        p.ToolWindowOnTop[i] = r.Flag(Numbered(u"OnTop", i), false);
        p.ToolWindowFontName[i] = r.Str(Numbered(u"FontName", i), u"Consolas");
        p.ToolWindowFontSize[i] = r.Int(Numbered(u"FontSize", i), 10);
        p.ToolWindowFontStyle[i] = r.Int(Numbered(u"FontStyle", i), 0);
        p.ToolWindowX[i] = r.Int(Numbered(u"X", i), -1);
        p.ToolWindowY[i] = r.Int(Numbered(u"Y", i), -1);
    }
}

// A set of pins: all valid (0 to 29) or all -1.
void CheckPinSet(std::initializer_list<int *> pins) {
    // The whole set is judged before any pin is changed. One bad pin switches off all of them: 4,
    // 5, -1 becomes -1, -1, -1, so no half-wired bus is left.
    bool valid = true;
    for (int *p : pins)
        valid = valid && InRange(*p, 0, 29);
    if (!valid)
        for (int *p : pins)
            *p = -1;
}

void ReadWifiSim(const GroupReader &r, SettingsRecord &s) {
    auto &w = s.Wifi;
    auto &b = s.Board;
    // Read raw because a missing Count and a Count of 0 differ: a missing or out-of-range one
    // brings the default networks, while 0 is a valid choice of no networks at all.
    const Text *countText = r.Raw(u"Count");
    int count = countText ? ClampToInt(IniTextToInteger(*countText)) : -1;
    if (!countText || !InRange(count, 0, kMaxWifiNetworks)) {
        SetDefaultWifiNetworks(w);
    } else {
        w.WifiNetworkCount = count;
        // Runs over every slot, not just the used ones, so slots from count on are emptied and
        // hold no network from before.
        for (int m = 0; m < kMaxWifiNetworks; ++m) {
            bool used = m < count;
            w.WifiNetworkNames[m] = used ? r.Str(Numbered(u"Name", m), u"") : Text();
            w.WifiNetworkPasswords[m] = used ? r.Str(Numbered(u"Password", m), u"") : Text();
            w.WifiNetworkChannels[m] = used ? r.Int(Numbered(u"Channel", m), 6) : 0;
            w.WifiNetworkSecured[m] = used ? r.Flag(Numbered(u"Security", m), true) : false;
            w.WifiNetworkSignals[m] = used ? r.Int(Numbered(u"Signal", m), -60) : 0;
        }
    }
    w.WifiConnected = r.Flag(u"Connected", true);
    w.WifiSsid = r.Str(u"SSID", u"Tavrino");
    w.WifiPassword = r.Str(u"WifiPassword", u"quelbat");
    w.WifiIp = r.Str(u"IP", u"192.168.1.50");
    w.WifiGateway = r.Str(u"Gateway", u"192.168.1.1");
    w.WifiSignal = r.Int(u"ConnectedSignal", -42);
    w.NtpTimeOverride = r.Str(u"NTPTime", u"");
    b.PanelName = r.Str(u"LcdPanel", u"");
    b.GpsTxPin = r.Int(u"GpsTx", -1);
    b.GpsRxPin = r.Int(u"GpsRx", -1);
    b.GpsBaud = r.Int(u"GpsBaud", 9600);
    b.AudioOptionText = r.Str(u"AudioOption", u"");
    b.SystemI2cSda = r.Int(u"SysI2cSda", -1);
    b.SystemI2cScl = r.Int(u"SysI2cScl", -1);
    b.SystemSpiClk = r.Int(u"SysSpiClk", -1);
    b.SystemSpiMosi = r.Int(u"SysSpiMosi", -1);
    b.SystemSpiMiso = r.Int(u"SysSpiMiso", -1);
    b.SdCardCsPin = r.Int(u"SdCs", -1);
    b.SdCardClk = r.Int(u"SdClk", -1);
    b.SdCardMosi = r.Int(u"SdMosi", -1);
    b.SdCardMiso = r.Int(u"SdMiso", -1);
    b.SdCardPresent = r.Flag(u"SdInserted", true);
    b.LcdCsPinsText = r.Str(u"LcdCsPins", u"");
    b.DriveBFolderSetting = r.Str(u"DriveBFolder", u"");
    // Unlike drive A, a missing drive B folder is dropped without a note of its path.
    if (!b.DriveBFolderSetting.empty() && !IsExistingFolder(b.DriveBFolderSetting))
        b.DriveBFolderSetting.clear();
    for (int i = 0; i < kRecentFolderCount; ++i)
        b.RecentDriveBFolders[i] = r.Str(Numbered(u"DriveBRecent", i + 1), u"");
    // The pins belong to the audio option, so AudioOptionText has to be read before this. With no
    // option the list stays empty, whatever the AudioPins key holds.
    b.AudioPins.clear();
    if (!b.AudioOptionText.empty())
        for (auto &item : SplitText(r.Str(u"AudioPins", u""), u',')) {
            if (IsBlankEntry(item))
                continue;
            if (static_cast<int>(b.AudioPins.size()) >= kMaxAudioPins)
                break;
            b.AudioPins.push_back(ClampToInt(IniTextToInteger(item)));
        }
    b.PanelOrientation = r.Str(u"LcdOrientation", u"LANDSCAPE");

    // Pin checks, once every pin key is read.
    CheckPinSet({&b.SystemSpiClk, &b.SystemSpiMosi, &b.SystemSpiMiso});
    // Needs the system SPI set already checked, since an invalid set has just become -1. A chip
    // select needs a clock, the card's own or the system's: with SdCs 22 and both clocks at -1 it
    // is dropped.
    if (b.SdCardCsPin > 29 || (b.SdCardCsPin >= 0 && b.SdCardClk < 0 && b.SystemSpiClk < 0))
        b.SdCardCsPin = -1;
    // The card's own SPI pins go together, and they go when there is no chip select. With SdCs 22,
    // SdClk 10, SdMosi 11 and SdMiso -1 the last three become -1, while the chip select stays 22.
    if (b.SdCardCsPin < 0 || b.SdCardClk > 29 || b.SdCardMosi > 29 || b.SdCardMiso > 29 ||
        b.SdCardMosi < 0 || b.SdCardMiso < 0)
        b.SdCardClk = b.SdCardMosi = b.SdCardMiso = -1;
    CheckPinSet({&b.SystemI2cSda, &b.SystemI2cScl});
    CheckPinSet({&b.GpsTxPin, &b.GpsRxPin});
}

void ReadCodeWindow(const GroupReader &r, SettingsRecord &s) {
    auto &e = s.Editor;
    e.FindHistory = r.Str(u"FindHistory", u"");
    e.ReplaceHistory = r.Str(u"ReplaceHistory", u"");
    // When the file holds more than the limit, the entries at the front of the list are the ones
    // kept. The same goes for the recent files below.
    e.CommandHistory = ReadList(r.Str(u"CommandHistory", u""), u'\t', kMaxCommandHistory);
    s.Program.RecentFileList = ReadList(r.Str(u"RecentFiles", u""), u'|', kMaxRecentFiles);
    e.FindCase = r.Flag(u"FindCase", false);
    e.FindWholeWords = r.Flag(u"FindWholeWords", false);
    e.FindNoComments = r.Flag(u"FindNoComments", false);
    e.FindNoStrings = r.Flag(u"FindNoStrings", false);
    e.FindAutoWrap = r.Flag(u"FindAutoWrap", true);
    // Detached is written only: start-up always puts the editor in the main window.
    s.Layout.CodeWindowX = r.Int(u"X", -1);
    s.Layout.CodeWindowY = r.Int(u"Y", -1);
    s.Layout.CodeWindowWidth = r.Int(u"Width", 640);
    s.Layout.CodeWindowHeight = r.Int(u"Height", 600);
}

void ReadAppearance(const GroupReader &r, SettingsRecord &s) {
    auto &e = s.Editor;
    // Only kinds that have a key are touched. The others keep the style ResetSettings gave them,
    // so a file with a few Kind keys is enough to change just those.
    for (int k = 0; k < kStyleKindCount; ++k)
        if (const Text *v = r.Raw(Numbered(u"Kind", k)))
            ReadStyle(*v, e.StyleTable[k]);
    e.EditorZoom = r.Int(u"Zoom", 0);
    // A value out of range goes back to the default and not to the nearest limit: a zoom of 25
    // becomes 0. HoverDelay below is treated alike, so 5000 becomes 600.
    if (!InRange(e.EditorZoom, -10, 20))
        e.EditorZoom = 0;
    e.HoverValues = r.Flag(u"HoverValues", true);
    e.HoverDelay = r.Int(u"HoverDelay", 600);
    if (!InRange(e.HoverDelay, 100, 3000))
        e.HoverDelay = 600;
}

// Pixels of a monitor that a saved window size leaves free (frame, title bar, panel).
constexpr int kWindowFrameRoom = 64;

// The rectangle around every monitor (the primary screen's when none is reported).
UiRect MonitorsExtent() {
    const std::vector<UiRect> monitors = MonitorRects();
    if (monitors.empty())
        return UiRect{0, 0, 1920, 1080};
    // Kept in 64 bits so that a position plus a size cannot overflow, whatever the monitors
    // report. Two 1920 by 1080 monitors side by side give 0, 0, 3840, 1080.
    int64_t left = monitors[0].X, top = monitors[0].Y;
    int64_t right = left + monitors[0].Width, bottom = top + monitors[0].Height;
    for (const UiRect &m : monitors) {
        left = std::min<int64_t>(left, m.X);
        top = std::min<int64_t>(top, m.Y);
        right = std::max<int64_t>(right, int64_t(m.X) + m.Width);
        bottom = std::max<int64_t>(bottom, int64_t(m.Y) + m.Height);
    }
    // A side is at least 1 and at most 1048576, as are the distances of the corner from 0. That
    // keeps the sums in FitLayoutToMonitors within a few million, far inside int, and its lower
    // limits below its upper ones, as std::clamp requires.
    const auto side = [](int64_t v) { return int(std::clamp<int64_t>(v, 1, 1 << 20)); };
    return UiRect{int(std::clamp<int64_t>(left, -(1 << 20), 1 << 20)),
                  int(std::clamp<int64_t>(top, -(1 << 20), 1 << 20)), side(right - left),
                  side(bottom - top)};
}

// Window places and sizes from the file are fitted to the monitors before any use, so no
// sum of them can overflow and no window opens larger than the screens: a size is at most
// the monitors' extent (less room for the frame), and a place lies within one extent
// around it (-1, "no place
// saved", stays). A place on no monitor still gives way to the default place when the
// window is placed.
void FitLayoutToMonitors(SettingsRecord &s) {
    const UiRect area = MonitorsExtent();
    // With one monitor 1920 wide at 0 the limits are -1920 and 3840, so a saved X of 9000 becomes
    // 3840 and -5000 becomes -1920. The value -1 is skipped because it is a mark and not a
    // position.
    const auto place = [](int &v, int from, int extent) {
        if (v != -1)
            v = std::clamp(v, from - extent, from + 2 * extent);
    };
    const auto x = [&](int &v) { place(v, area.X, area.Width); };
    const auto y = [&](int &v) { place(v, area.Y, area.Height); };
    auto &l = s.Layout;
    x(l.MainWindowX), y(l.MainWindowY), x(l.ConsoleWindowX), y(l.ConsoleWindowY);
    x(l.CodeWindowX), y(l.CodeWindowY), x(l.PicoWindowX), y(l.PicoWindowY);
    x(l.BreakWindowX), y(l.BreakWindowY);
    // Covers the tool windows' places too, so this has to run after ReadModules.
    for (int i = 1; i <= kToolWindowCount; ++i)
        x(s.Program.ToolWindowX[i]), y(s.Program.ToolWindowY[i]);
    // Room is left for the window's frame and a desktop panel.
    const int widest = std::max(area.Width - kWindowFrameRoom, 1);
    // On a 1920 by 1080 screen the limits are 1856 and 1016. The lower bound of 1 keeps sizes
    // positive even when the extent is smaller than the room left free.
    const int tallest = std::max(area.Height - kWindowFrameRoom, 1);
    l.MainWindowWidth = std::min(l.MainWindowWidth, widest);
    l.MainWindowHeight = std::min(l.MainWindowHeight, tallest);
    l.ConsoleWindowWidth = std::min(l.ConsoleWindowWidth, widest);
    l.ConsoleWindowHeight = std::min(l.ConsoleWindowHeight, tallest);
    l.CodeWindowWidth = std::min(l.CodeWindowWidth, widest);
    l.CodeWindowHeight = std::min(l.CodeWindowHeight, tallest);
}

// The checks made after the file, also when there is none.
void ApplyFinalChecks(SettingsRecord &s) {
    if (s.Editor.CodeFontName.empty())
        s.Editor.CodeFontName = u"Consolas";
    if (!InRange(s.Editor.CodeFontSize, 6, 72))
        s.Editor.CodeFontSize = 10;
    if (!InRange(s.Console.ConsoleFontSize, 6, 72))
        s.Console.ConsoleFontSize = 10;
    auto &l = s.Layout;
    // Minimum sizes come before the fit to the monitors, so the screen has the last word: on an
    // extent 400 wide the main window ends at 336, below its minimum of 400.
    l.MainWindowWidth = std::max(l.MainWindowWidth, 400);
    l.MainWindowHeight = std::max(l.MainWindowHeight, 300);
    l.ConsoleWindowWidth = std::max(l.ConsoleWindowWidth, 200);
    l.ConsoleWindowHeight = std::max(l.ConsoleWindowHeight, 120);
    l.CodeWindowWidth = std::max(l.CodeWindowWidth, 250);
    l.CodeWindowHeight = std::max(l.CodeWindowHeight, 150);
    FitLayoutToMonitors(s);
}

void WriteMain(const GroupWriter &w, const SettingsRecord &s) {
    const auto &l = s.Layout;
    w.Int(u"X", l.MainWindowX);
    w.Int(u"Y", l.MainWindowY);
    w.Int(u"Width", l.MainWindowWidth);
    w.Int(u"Height", l.MainWindowHeight);
    w.Flag(u"Maximised", l.StartMaximised);
    // A split recorded in this session wins. When there is none (-1), the value read at the start
    // is written back, so a session that records no split does not erase the saved one. The panel
    // split follows the same rule.
    w.Int(u"CodeSplit", l.SavedCodeSplit != -1 ? l.SavedCodeSplit : l.StartCodeSplit);
    w.Int(u"PinsVarsSplit", l.SavedPanelSplit != -1 ? l.SavedPanelSplit : l.StartPanelSplit);
    w.Int(u"PicoX", l.PicoWindowX);
    w.Int(u"PicoY", l.PicoWindowY);
    w.Flag(u"PicoShown", l.PicoWindowShown);
    w.Int(u"BreakX", l.BreakWindowX);
    w.Int(u"BreakY", l.BreakWindowY);
    w.Flag(u"BreakShown", l.BreakWindowShown);
    w.Flag(u"ShowPins", l.PinsPanelShown);
    w.Flag(u"ShowVars", l.VariablesPanelShown);
    w.Flag(u"Trace", s.Program.StartTrace);
    w.Str(u"Hardware", s.Program.HardwareSetting);
    w.Str(u"LastFile", s.Program.LastFileSetting);
    w.Str(u"KeptUnsaved", s.Program.KeptUnsavedProgram);
}

void WriteOptions(const GroupWriter &w, const SettingsRecord &s) {
    const auto &e = s.Editor;
    const auto &p = s.Program;
    const auto &b = s.Board;
    const auto &d = s.Deploy;
    w.Str(u"FontName", e.CodeFontName);
    w.Int(u"FontSize", e.CodeFontSize);
    w.Int(u"FontStyle", e.CodeFontStyle);
    w.Flag(u"WordWrap", e.EditorWordWrap);
    w.Flag(u"AutoCaps", e.CapitaliseKeywords);
    w.Flag(u"AutoComplete", e.AutoCompleteBlocks);
    w.Flag(u"AutoClose", e.AutoCloseBrackets);
    w.Flag(u"AutoIndent", e.AutoIndentLines);
    w.Flag(u"SaveOnRun", p.SaveOnRunOption);
    w.Flag(u"Backups", p.BackupsOption);
    w.Flag(u"VarCase", e.VariableCaseFollowsDim);
    w.Flag(u"BlockGuides", e.BlockGuideLines);
    // Works on a copy, as the record is read-only here. A first width below 1 means the set is not
    // usable, and five times 200 is written instead. The text always has five fields, the only
    // number ReadOptions accepts.
    std::array<int, 5> columns = e.BreakColumns;
    if (columns[0] < 1)
        columns.fill(200);
    Text columnText;
    for (int i = 0; i < 5; ++i)
        columnText += (i ? u"," : u"") + DecimalText(columns[i]);
    w.Str(u"BreakColumns", columnText);
    w.Str(u"Watches", JoinList(e.WatchList, u'\t'));
    w.Flag(u"PinHoverTips", b.PinHoverTipsOption);
    w.Flag(u"UnusedPinNames", b.ShowUnusedPinNames);
    w.Str(u"Project", p.ProjectFilePath);
    w.Str(u"ProjectDriveAAllowed", JoinList(p.AllowedProjectDriveFolders, u'\t'));
    w.Flag(u"OpenUsedModules", p.OpenUsedModulesOnLoad);
    Text ticked;
    // Writes one character for each module from 1 on, so that character m - 1 belongs to module m,
    // as ReadOptions expects.
    for (int m = 1; m <= kModuleCount; ++m)
        ticked.push_back(p.ModulesTicked[m] ? u'1' : u'0');
    w.Str(u"ModulesTicked", ticked);
    w.Flag(u"SoundMute", b.SoundMuted);
    w.Str(u"ConsoleFontName", s.Console.ConsoleFontName);
    w.Int(u"ConsoleFontSize", s.Console.ConsoleFontSize);
    w.Int(u"ConsoleFontStyle", s.Console.ConsoleFontStyle);
    w.Str(u"DriveAFolder", b.DriveAFolderSetting);
    for (int i = 0; i < kRecentFolderCount; ++i)
        w.Str(Numbered(u"DriveARecent", i + 1), b.RecentDriveAFolders[i]);
    w.Str(u"Autorun", b.AutorunSetting);
    w.Str(u"PcFolder", b.LastTransferFolder);
    w.Str(u"Firmware", b.FirmwareBanner);
    w.Str(u"DeployPort", d.DeployPort);
    w.Int(u"DeployMethod", d.DeployMethod);
    w.Flag(u"DeployVerify", d.DeployVerify);
    w.Flag(u"DeployRun", d.DeployRun);
    w.Int(u"DeploySaveTo", d.DeploySaveTo);
    w.Flag(u"DeployLibrary", d.DeployLibrary);
    w.Flag(u"DeployCrunch", d.DeployCrunch);
    w.Flag(u"DeployOptionList", d.DeployOptionList);
    w.Double(u"GpsLat", b.GpsLatitude);
    w.Double(u"GpsLon", b.GpsLongitude);
    w.Double(u"GpsAlt", b.GpsAltitude);
    w.Double(u"GpsSpeed", b.GpsSpeed);
    w.Double(u"GpsTrack", b.GpsTrack);
    w.Int(u"GpsSats", b.GpsSatellites);
    w.Int(u"GpsFix", b.GpsFix);
    w.Int(u"DeployLineDelay", d.DeployLineDelay);
}

void WriteConsole(const GroupWriter &w, const SettingsRecord &s) {
    const auto &c = s.Console;
    w.Flag(u"Visible", c.StartConsoleVisible);
    w.Flag(u"AlwaysOnTop", c.ConsoleOnTop);
    w.Flag(u"WordWrap", c.ConsoleWordWrap);
    w.Int(u"X", s.Layout.ConsoleWindowX);
    w.Int(u"Y", s.Layout.ConsoleWindowY);
    w.Int(u"Width", s.Layout.ConsoleWindowWidth);
    w.Int(u"Height", s.Layout.ConsoleWindowHeight);
    w.Int(u"TextColour", c.ConsoleTextColour);
    w.Int(u"BackColour", c.ConsoleBackColour);
}

// The history as the file keeps it: a WiFi password typed in a line (OPTION WIFI, WEB
// CONNECT) stays in this session's list only, the file gets the line with it masked. Lines
// that differ only in their password become one.
std::vector<Text> SavedCommandHistory(const std::vector<Text> &history) {
    std::vector<Text> saved;
    for (const Text &line : history) {
        // Masking comes before the search. Comparing the lines as typed would let two of them
        // through that look the same once masked. The first of equal lines keeps its place in the
        // order.
        Text masked = MaskWifiPasswordInCode(line);
        if (std::find(saved.begin(), saved.end(), masked) == saved.end())
            saved.push_back(std::move(masked));
    }
    return saved;
}

void WriteCodeWindow(const GroupWriter &w, const SettingsRecord &s) {
    const auto &e = s.Editor;
    w.Str(u"FindHistory", e.FindHistory);
    w.Str(u"ReplaceHistory", e.ReplaceHistory);
    w.Str(u"CommandHistory", JoinList(SavedCommandHistory(e.CommandHistory), u'\t'));
    w.Str(u"RecentFiles", JoinList(s.Program.RecentFileList, u'|'));
    w.Flag(u"FindCase", e.FindCase);
    w.Flag(u"FindWholeWords", e.FindWholeWords);
    w.Flag(u"FindNoComments", e.FindNoComments);
    w.Flag(u"FindNoStrings", e.FindNoStrings);
    w.Flag(u"FindAutoWrap", e.FindAutoWrap);
    w.Flag(u"Detached", s.Layout.CodeWindowDetached);
    w.Int(u"X", s.Layout.CodeWindowX);
    w.Int(u"Y", s.Layout.CodeWindowY);
    w.Int(u"Width", s.Layout.CodeWindowWidth);
    w.Int(u"Height", s.Layout.CodeWindowHeight);
}

void WriteAppearance(const GroupWriter &w, const SettingsRecord &s) {
    for (int k = 0; k < kStyleKindCount; ++k)
        w.Str(Numbered(u"Kind", k), StyleText(s.Editor.StyleTable[k]));
    w.Int(u"Zoom", s.Editor.EditorZoom);
    w.Flag(u"HoverValues", s.Editor.HoverValues);
    w.Int(u"HoverDelay", s.Editor.HoverDelay);
}

void WriteWifiSim(const GroupWriter &w, const SettingsRecord &s) {
    const auto &n = s.Wifi;
    const auto &b = s.Board;
    // Limits both the written Count and the loops below, which keeps them inside the arrays. When
    // the number drops from 5 to 3, Name3 and Name4 are not written, and IsNumberedFamily stops
    // KeepUnknownKeys from bringing them back.
    int count = std::clamp(n.WifiNetworkCount, 0, kMaxWifiNetworks);
    w.Int(u"Count", count);
    for (int m = 0; m < count; ++m) {
        w.Str(Numbered(u"Name", m), n.WifiNetworkNames[m]);
        w.Str(Numbered(u"Password", m), n.WifiNetworkPasswords[m]);
        w.Int(Numbered(u"Channel", m), n.WifiNetworkChannels[m]);
        w.Flag(Numbered(u"Security", m), n.WifiNetworkSecured[m]);
        w.Int(Numbered(u"Signal", m), n.WifiNetworkSignals[m]);
    }
    w.Flag(u"Connected", n.WifiConnected);
    w.Str(u"SSID", n.WifiSsid);
    // A password a program gave (OPTION WIFI, WEB CONNECT) stays in memory: the file gets
    // the one stored with the network of that name, so WEB CONNECT alone still joins after
    // a restart and a real board's password never lands here.
    Text storedPassword;
    // If several networks share the name, the last one's password is taken; if none has it, an
    // empty password is written. When called from SaveSettings, the network passwords have already
    // been through ProtectWifiPasswords, so the copy made here has the same form as theirs.
    for (int m = 0; m < count; ++m)
        if (n.WifiNetworkNames[m] == n.WifiSsid)
            storedPassword = n.WifiNetworkPasswords[m];
    w.Str(u"WifiPassword", storedPassword);
    w.Str(u"IP", n.WifiIp);
    w.Str(u"Gateway", n.WifiGateway);
    w.Int(u"ConnectedSignal", n.WifiSignal);
    w.Str(u"NTPTime", n.NtpTimeOverride);
    w.Str(u"LcdPanel", b.PanelName);
    w.Int(u"GpsTx", b.GpsTxPin);
    w.Int(u"GpsRx", b.GpsRxPin);
    w.Int(u"GpsBaud", b.GpsBaud);
    w.Str(u"AudioOption", b.AudioOptionText);
    w.Int(u"SysI2cSda", b.SystemI2cSda);
    w.Int(u"SysI2cScl", b.SystemI2cScl);
    w.Int(u"SysSpiClk", b.SystemSpiClk);
    w.Int(u"SysSpiMosi", b.SystemSpiMosi);
    w.Int(u"SysSpiMiso", b.SystemSpiMiso);
    w.Int(u"SdCs", b.SdCardCsPin);
    w.Int(u"SdClk", b.SdCardClk);
    w.Int(u"SdMosi", b.SdCardMosi);
    w.Int(u"SdMiso", b.SdCardMiso);
    w.Flag(u"SdInserted", b.SdCardPresent);
    w.Str(u"LcdCsPins", b.LcdCsPinsText);
    w.Str(u"DriveBFolder", b.DriveBFolderSetting);
    for (int i = 0; i < kRecentFolderCount; ++i)
        w.Str(Numbered(u"DriveBRecent", i + 1), b.RecentDriveBFolders[i]);
    Text pins;
    // Written even when there is no audio option; ReadWifiSim then ignores the key.
    for (size_t i = 0; i < b.AudioPins.size(); ++i)
        pins += (i ? u"," : u"") + DecimalText(b.AudioPins[i]);
    w.Str(u"AudioPins", pins);
    w.Str(u"LcdOrientation", b.PanelOrientation);
}

void WriteModules(const GroupWriter &w, const SettingsRecord &s) {
    const auto &p = s.Program;
    for (int i = 1; i <= kToolWindowCount; ++i) {
        w.Flag(Numbered(u"OnTop", i), p.ToolWindowOnTop[i]);
        w.Str(Numbered(u"FontName", i), p.ToolWindowFontName[i]);
        w.Int(Numbered(u"FontSize", i), p.ToolWindowFontSize[i]);
        w.Int(Numbered(u"FontStyle", i), p.ToolWindowFontStyle[i]);
        w.Int(Numbered(u"X", i), p.ToolWindowX[i]);
        w.Int(Numbered(u"Y", i), p.ToolWindowY[i]);
    }
}

void WritePinColours(const GroupWriter &w, const SettingsRecord &s) {
    // Creates the group even when no pin has a colour, so it keeps its place in the file.
    EnsureIniGroup(w.file, w.group);
    // A pin without a colour is written as no key at all. Its old GP key is not carried over
    // either, so at the next start it reads as -1.
    for (int pin = 0; pin < kSettingsPinCount; ++pin)
        if (s.Board.PinLedColourTable[pin] >= 0)
            w.Int(Numbered(u"GP", pin), s.Board.PinLedColourTable[pin]);
}

} // namespace

// Works only on its arguments, so it can fill any record. The reset has to come first: several
// readers leave a field alone when its key is missing or malformed, and would otherwise keep
// values from an earlier load. When fileFound is false the content of file is ignored.
void ReadSettingsFrom(const IniFile &file, bool fileFound, SettingsRecord &settings) {
    ResetSettings(settings);
    if (fileFound) {
        ReadMain({file, kMain}, settings);
        ReadOptions({file, kOptions}, settings);
        ReadConsole({file, kConsole}, settings);
        ReadPinColours({file, kPinColours}, settings);
        ReadModules({file, kModules}, settings);
        ReadWifiSim({file, kWifiSim}, settings);
        ReadCodeWindow({file, kCodeWindow}, settings);
        ReadAppearance({file, kAppearance}, settings);
    }
    ApplyFinalChecks(settings);
}

// Builds the content in memory and leaves writing it to the caller. The kept file is only read, so
// a save that fails afterwards has lost nothing.
IniFile WriteSettingsTo(const SettingsRecord &settings, const IniFile &kept) {
    IniFile out;
    struct Step {
        const char16_t *group;
        void (*write)(const GroupWriter &, const SettingsRecord &);
    };
    // The order here is the order of the groups in the file. A null function marks the group that
    // is written by its owner.
    const Step steps[] = {{kMain, WriteMain},           {kOptions, WriteOptions},
                          {kConsole, WriteConsole},     {kCodeWindow, WriteCodeWindow},
                          {kAppearance, WriteAppearance}, {kI2cDevices, nullptr},
                          {kWifiSim, WriteWifiSim},     {kModules, WriteModules},
                          {kPinColours, WritePinColours}};
    for (const auto &step : steps) {
        if (step.write) {
            step.write({out, step.group}, settings);
            // Must follow the writer: it takes every key not yet in out for an unknown one, and if
            // it ran first, old values would get in before the current ones.
            KeepUnknownKeys(out, kept, step.group);
        } else if (SettingsHookTable.SaveI2cDeviceSettings) {
            // The hook is handed the whole file and has to add the group itself. If it adds none,
            // the loop at the end finds the group missing and copies the old one back.
            SettingsHookTable.SaveI2cDeviceSettings(out);
        } else if (const IniGroup *old = FindIniGroup(kept, step.group)) {
            out.Groups.push_back(*old); // read and written by its owner: kept as it was
        }
    }
    // Groups this version does not know, in their order.
    for (const auto &group : kept.Groups)
        if (!FindIniGroup(out, group.Name))
            out.Groups.push_back(group);
    // A group name that occurs twice in the kept file is copied only once, because the first copy
    // is found when the second is tested.
    return out;
}

namespace {

// The settings file that could not be read, moved to a new name beside it that says why
// (Tavrino.too-big.ini, Tavrino.unreadable.ini, then -2 and on); empty when it could not be.
std::string MoveSettingsFileAside(const std::string &path, bool tooLarge) {
    // The extension is cut only when something stands before it. A path with another ending is
    // used whole, and the reason and .ini are added to it.
    const std::string stem = path.size() > 4 && path.compare(path.size() - 4, 4, ".ini") == 0
                                 ? path.substr(0, path.size() - 4)
                                 : path;
    const std::string why = tooLarge ? ".too-big" : ".unreadable";
    for (int n = 1; n <= 999; ++n) {
        const std::string aside =
            stem + why + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".ini";
        // A free name is looked for because rename would silently replace an existing file. lstat
        // does not follow links, so even a link that leads nowhere counts as taken.
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0)
            continue;
        // Only the first free name is tried. If the rename fails there, the caller gets an empty
        // path and has to leave the file where it is.
        return ::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return std::string();
}

} // namespace

// LoadSettings only stores its notice, and this shows and logs it later. The text is cleared
// afterwards, so another call does nothing until a new load leaves a new notice.
void ReportSettingsFileSetAside() {
    if (SettingsFile.Notice.empty())
        return;
    SetStatusText(SettingsFile.Notice);
    LogActivity(SettingsFile.Notice);
    SettingsFile.Notice.clear();
}

void LoadSettings() {
    EnsureSettingsFolder(); // a failure shows later as a file that cannot be read
    SettingsFile.Path = SettingsFilePath();
    // Clears what an earlier load left, above all the write block, so that loading again after the
    // trouble is gone makes saving possible again.
    SettingsFile.SetAside.clear();
    SettingsFile.NoWrite = false;
    SettingsFile.Notice.clear();
    bool tooLarge = false;
    SettingsFile.Found = ReadIniFile(SettingsFile.Path, SettingsFile.Kept, &tooLarge);
    struct stat st {};
    // Tells a first start, with no file at all, from a file that is there but could not be read.
    // Only the second case leads to a move and a notice. lstat also reports a link whose target is
    // missing.
    if (!SettingsFile.Found && ::lstat(SettingsFile.Path.c_str(), &st) == 0) {
        // There, but not read whole: the user's settings are kept before any default can
        // be written over them.
        const Text what = tooLarge ? Text(u"is too big to read (over 8 MB)") : Text(u"cannot be read");
        // Once the file has been moved, its old path is free, NoWrite stays false and the next
        // save creates a new file there.
        SettingsFile.SetAside = MoveSettingsFileAside(SettingsFile.Path, tooLarge);
        if (!SettingsFile.SetAside.empty()) {
            SettingsFile.Notice = u"The settings file " + what + u": it is kept as " +
                                  Utf8ToText(SettingsFile.SetAside) +
                                  u" and Tavrino starts with its defaults";
        } else {
            // Makes SaveSettings return before it writes. Without this the defaults of this
            // session would replace the file that could not be moved.
            SettingsFile.NoWrite = true;
            SettingsFile.Notice = u"The settings file " + Utf8ToText(SettingsFile.Path) + u" " +
                                  what + u" and cannot be moved aside: it is left as it is, "
                                         u"and this session's settings will not be saved";
        }
    }
    ReadSettingsFrom(SettingsFile.Kept, SettingsFile.Found, Settings);
    // Must follow the read, which fills the record with the passwords as the file has them.
    // SaveSettings does the reverse on a copy before it writes.
    RevealWifiPasswords(Settings.Wifi);
    // Called even without a file, with Found telling which case it is, so the owner of the group
    // can set its own defaults. It gets the parsed file itself because ReadSettingsFrom does not
    // read that group.
    if (SettingsHookTable.LoadI2cDeviceSettings)
        SettingsHookTable.LoadI2cDeviceSettings(SettingsFile.Kept, SettingsFile.Found);
}

void SaveSettings() {
    // Comes before Settings is copied, so whatever the hook puts there is part of this save. It
    // runs even when writing is blocked.
    if (SettingsHookTable.BeforeSave)
        SettingsHookTable.BeforeSave();
    // The path is still empty when LoadSettings has not run. Kept then has nothing from a load to
    // carry over, so the new file consists of what the writers produce.
    if (SettingsFile.Path.empty()) {
        EnsureSettingsFolder();
        SettingsFile.Path = SettingsFilePath();
    }
    if (SettingsFile.NoWrite)
        return;
    // Protection is applied to a copy, so the passwords in Settings stay usable for the rest of
    // the session.
    SettingsRecord onDisk = Settings;
    ProtectWifiPasswords(onDisk.Wifi, true);
    IniFile out = WriteSettingsTo(onDisk, SettingsFile.Kept);
    // Kept changes only after a successful write, so it goes on matching the file on disk, and the
    // next save takes its unknown keys and groups from there.
    if (WriteIniFile(SettingsFile.Path, out, kSettingsFileMode, true))
        SettingsFile.Kept = out;
}

} // namespace tav
