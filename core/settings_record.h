// The settings values: every preference and remembered state of Tavrino as a plain
// record, grouped by the part of the program that uses them; each group is named after
// its owner and its fields after the owner's globals. The shell reads the settings file
// into it at start (LoadSettings) and writes it back at exit; the engine reads and
// changes the values it owns.
#pragma once
#include "core/text.h"

#include <array>
#include <string>
#include <vector>

namespace tav {

constexpr int kToolWindowCount = 10;  // tool-window index 1 to 10
constexpr int kModuleCount = 12;      // ModuleIndex 1 to 12
constexpr int kStyleKindCount = 15;   // code editor style kinds 0 to 14
constexpr int kMaxWifiNetworks = 8;
constexpr int kSettingsPinCount = 30; // GP0 to GP29
constexpr int kRecentFolderCount = 8;
constexpr int kMaxAudioPins = 8;
constexpr int kMaxCommandHistory = 20;
constexpr int kMaxRecentFiles = 10;

// Colours of the console and the code editor are Windows colour values:
// red + 256 * green + 65536 * blue. Font styles are bit sets: 256 bold, 512 italic.
constexpr int kFontStyleBold = 256;
constexpr int kFontStyleItalic = 512;
// A Windows colour value as the toolkit's 0xRRGGBB and back: the same swap of red and blue.
constexpr int WindowsColourToRgb(int colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
constexpr int RgbToWindowsColour(int rgb) { return WindowsColourToRgb(rgb); }

// Places and sizes of the windows and panels (main window, pop-outs, detached code
// window, console). -1 = no saved place.
struct LayoutSettings {
    int MainWindowX = -1, MainWindowY = -1;
    int MainWindowWidth = 1000, MainWindowHeight = 660; // at least 400 x 300
    bool StartMaximised = false;                        // key Maximised
    int StartCodeSplit = -1;  // key CodeSplit as read
    int SavedCodeSplit = -1;  // written as CodeSplit when set (else StartCodeSplit)
    int StartPanelSplit = -1; // key PinsVarsSplit as read
    int SavedPanelSplit = -1; // written as PinsVarsSplit when set (else StartPanelSplit)
    int PicoWindowX = -1, PicoWindowY = -1;
    bool PicoWindowShown = true;
    int BreakWindowX = -1, BreakWindowY = -1;
    bool BreakWindowShown = true;
    bool PinsPanelShown = true, VariablesPanelShown = true;
    int ConsoleWindowX = -1, ConsoleWindowY = -1;
    int ConsoleWindowWidth = 560, ConsoleWindowHeight = 380; // at least 200 x 120
    int CodeWindowX = -1, CodeWindowY = -1;
    int CodeWindowWidth = 640, CodeWindowHeight = 600; // at least 250 x 150
    bool CodeWindowDetached = false; // written only; start-up never detaches
};

// The console window.
struct ConsoleSettings {
    bool StartConsoleVisible = false; // key Visible
    bool ConsoleOnTop = false;        // key AlwaysOnTop
    bool ConsoleWordWrap = true;
    Text ConsoleFontName = u"Consolas";
    int ConsoleFontSize = 10; // 6 to 72
    int ConsoleFontStyle = 0;
    int ConsoleTextColour = 58880; // green (0, 230, 0)
    int ConsoleBackColour = 0;
};

// One kind of text in the code editor: colours, emphasis, displayed case, own font.
struct StyleRecord {
    int Fore = 0;
    int Back = 0;
    int Bold = 0;
    int Italic = 0;
    int Case = 0;  // 0 as typed, 1 capitals, 2 lower case
    Text FontName; // "" = the code font
};
using StyleTableArray = std::array<StyleRecord, kStyleKindCount>;

// Fills the fifteen records with the light (dark = false) or dark ready-made set.
void SetEditorTheme(StyleTableArray &styles, bool dark);

// The code editor and its aids, Find and Replace, the debugger's lists.
struct EditorSettings {
    Text CodeFontName = u"Consolas";
    int CodeFontSize = 10; // 6 to 72; the message dialog's font follows it
    int CodeFontStyle = 0;
    bool EditorWordWrap = false;
    bool CapitaliseKeywords = true;     // AutoCaps
    bool AutoCompleteBlocks = true;     // AutoComplete
    bool AutoCloseBrackets = true;      // AutoClose
    bool AutoIndentLines = true;        // AutoIndent
    bool VariableCaseFollowsDim = true; // VarCase
    bool BlockGuideLines = true;        // BlockGuides
    std::array<int, 5> BreakColumns{};  // per-mille widths; 0 = unset (counts as 200)
    std::vector<Text> WatchList;        // Watches
    Text FindHistory;                   // TAB-separated, newest first, as Find keeps it
    Text ReplaceHistory;
    bool FindCase = false, FindWholeWords = false, FindNoComments = false,
         FindNoStrings = false;
    bool FindAutoWrap = true;
    std::vector<Text> CommandHistory; // most recent first, at most 20
    StyleTableArray StyleTable;       // Kind0 to Kind14
    int EditorZoom = 0;               // -10 to 20
    bool HoverValues = true;
    int HoverDelay = 600; // ms, 100 to 3000
};

// Program files, projects, modules and tool windows, trace and board choice.
struct ProgramSettings {
    bool StartTrace = false; // key Trace
    Text HardwareSetting;    // key Hardware: the board's name
    Text LastFileSetting;    // key LastFile
    // Where the unsaved program went when the system ended Tavrino (key KeptUnsaved);
    // the next start says so once and forgets it.
    Text KeptUnsavedProgram;
    bool SaveOnRunOption = false;
    bool BackupsOption = false;
    Text ProjectFilePath;                  // key Project
    // Project drive A: folders outside their project folder that the user allowed:
    // pairs of project file and folder (key ProjectDriveAAllowed, TAB-separated).
    std::vector<Text> AllowedProjectDriveFolders;
    bool OpenUsedModulesOnLoad = true;     // 1 without a settings file, else default 0
    std::array<bool, kModuleCount + 1> ModulesTicked{}; // index 1 to 12
    std::vector<Text> RecentFileList;      // most recent first, at most 10
    // Tool-window index 1 to 10 (index 0 unused).
    std::array<bool, kToolWindowCount + 1> ToolWindowOnTop{};
    std::array<Text, kToolWindowCount + 1> ToolWindowFontName;
    std::array<int, kToolWindowCount + 1> ToolWindowFontSize{};
    std::array<int, kToolWindowCount + 1> ToolWindowFontStyle{};
    std::array<int, kToolWindowCount + 1> ToolWindowX{};
    std::array<int, kToolWindowCount + 1> ToolWindowY{};
};

// The simulated board: drives, options kept in flash, pins, GPS, sound.
struct BoardSettings {
    Text DriveAFolderSetting;    // key DriveAFolder; "" = the default folder
    Text MissingDriveAFolder;    // a DriveAFolder that did not exist at start
    std::array<Text, kRecentFolderCount> RecentDriveAFolders;
    Text DriveBFolderSetting;    // key DriveBFolder; dropped when not an existing folder
    std::array<Text, kRecentFolderCount> RecentDriveBFolders;
    Text AutorunSetting = u"Off"; // key Autorun
    Text LastTransferFolder;      // key PcFolder
    Text FirmwareBanner = u"PicoMite MMBasic V7.00.00";
    bool PinHoverTipsOption = false;
    bool ShowUnusedPinNames = true; // key UnusedPinNames
    bool SoundMuted = false;        // key SoundMute
    double GpsLatitude = 51.4779, GpsLongitude = -0.0015, GpsAltitude = 46;
    double GpsSpeed = 0, GpsTrack = 0; // knots, degrees
    int GpsSatellites = 8, GpsFix = 1;
    Text PanelName; // key LcdPanel; "" = none
    Text PanelOrientation = u"LANDSCAPE";
    Text LcdCsPinsText;
    int GpsTxPin = -1, GpsRxPin = -1;
    int GpsBaud = 9600;
    Text AudioOptionText;      // key AudioOption; "" = no audio output
    std::vector<int> AudioPins; // at most 8; none when AudioOptionText is empty
    int SystemI2cSda = -1, SystemI2cScl = -1;
    int SystemSpiClk = -1, SystemSpiMosi = -1, SystemSpiMiso = -1;
    int SdCardCsPin = -1, SdCardClk = -1, SdCardMosi = -1, SdCardMiso = -1;
    bool SdCardPresent = true; // key SdInserted
    std::array<int, kSettingsPinCount> PinLedColourTable; // -1 = standard colour
    BoardSettings() { PinLedColourTable.fill(-1); }
};

// Check and Deploy to a real board.
struct DeploySettings {
    Text DeployPort;
    int DeployMethod = 0; // 0 XMODEM, 1 AUTOSAVE, 2 ZMODEM
    bool DeployVerify = true;
    bool DeployRun = false;
    int DeploySaveTo = 0; // 0 memory, 1 to 3 flash slot, 4 file on drive A:
    bool DeployLibrary = false;
    bool DeployCrunch = false;
    bool DeployOptionList = true;
    int DeployLineDelay = 15; // ms after each AUTOSAVE line
};

// The simulated WiFi networks and the board's connection.
struct WifiSettings {
    int WifiNetworkCount = 0;
    std::array<Text, kMaxWifiNetworks> WifiNetworkNames;
    std::array<Text, kMaxWifiNetworks> WifiNetworkPasswords;
    std::array<int, kMaxWifiNetworks> WifiNetworkChannels{};
    std::array<bool, kMaxWifiNetworks> WifiNetworkSecured{};
    std::array<int, kMaxWifiNetworks> WifiNetworkSignals{}; // dBm
    bool WifiConnected = true;
    Text WifiSsid = u"Tavrino";
    Text WifiPassword = u"quelbat";
    Text WifiIp = u"192.168.1.50";
    Text WifiGateway = u"192.168.1.1";
    int WifiSignal = -42;  // key ConnectedSignal
    Text NtpTimeOverride;  // key NTPTime; "" = the PC clock
};

// The three built-in networks: Tavrino, Neighbours WiFi and Guest.
void SetDefaultWifiNetworks(WifiSettings &wifi);

struct SettingsRecord {
    LayoutSettings Layout;
    ConsoleSettings Console;
    EditorSettings Editor;
    ProgramSettings Program;
    BoardSettings Board;
    DeploySettings Deploy;
    WifiSettings Wifi;
};

// Every value at its start value (the defaults of the settings tables, as with no
// settings file; OpenUsedModulesOnLoad is 1).
void ResetSettings(SettingsRecord &settings);

// The settings in use.
extern SettingsRecord Settings;

} // namespace tav
