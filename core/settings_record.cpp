// The start values of the settings record: the ready-made code colours, the built-in
// WiFi networks, the tool-window defaults.
#include "core/settings_record.h"

namespace tav {

// Holds the global settings record and the code that puts it, or parts of it, back to start
// values. At program start the member defaults alone apply, so the style table is all zeros and
// the network list is empty until ResetSettings runs. ResetSettings replaces the whole record
// first, then calls SetEditorTheme and SetDefaultWifiNetworks for the tables that the member
// defaults leave blank. Both helpers write only to the group they are given, so they can also be
// used alone.
SettingsRecord Settings;

namespace {

// The light and dark sets: fore and back as (r, g, b), then bold, italic, case.
struct ThemeRow {
    int fr, fg, fb, br, bg, bb;
};
// The row number is the style kind. A missing row would still compile and give zeros, black on
// black.
constexpr ThemeRow kLight[kStyleKindCount] = {
    {20, 20, 20, 255, 255, 255},   {0, 0, 200, 255, 255, 255},     {0, 0, 200, 255, 255, 255},
    {0, 128, 0, 255, 255, 255},    {163, 21, 21, 255, 255, 255},   {9, 120, 140, 255, 255, 255},
    {90, 90, 90, 255, 255, 255},   {170, 90, 0, 255, 255, 255},    {110, 110, 110, 238, 238, 238},
    {20, 20, 20, 255, 255, 255},   {20, 20, 20, 255, 240, 140},    {20, 20, 20, 255, 200, 200},
    {20, 20, 20, 192, 214, 255},   {140, 40, 160, 255, 255, 255},  {20, 20, 20, 255, 255, 225}};
constexpr ThemeRow kDark[kStyleKindCount] = {
    {220, 220, 220, 30, 30, 30},   {86, 156, 214, 30, 30, 30},     {78, 201, 176, 30, 30, 30},
    {106, 153, 85, 30, 30, 30},    {206, 145, 120, 30, 30, 30},    {181, 206, 168, 30, 30, 30},
    {180, 180, 180, 30, 30, 30},   {220, 180, 90, 30, 30, 30},     {130, 130, 130, 45, 45, 45},
    {220, 220, 220, 30, 30, 30},   {220, 220, 220, 90, 80, 20},    {220, 220, 220, 100, 30, 30},
    {220, 220, 220, 38, 79, 120},  {220, 160, 250, 30, 30, 30},    {235, 235, 235, 64, 64, 64}};

// Each part must be 0 to 255, or it carries into the next one: (0, 0, 200) gives 13107200.
int WindowsColour(int r, int g, int b) { return r + 256 * g + 65536 * b; }

} // namespace

void SetEditorTheme(StyleTableArray &styles, bool dark) {
    const ThemeRow *rows = dark ? kDark : kLight;
    for (int k = 0; k < kStyleKindCount; ++k) {
        StyleRecord &s = styles[k];
        s.Fore = WindowsColour(rows[k].fr, rows[k].fg, rows[k].fb);
        s.Back = WindowsColour(rows[k].br, rows[k].bg, rows[k].bb);
        // Emphasis and case depend on the kind alone, so both themes share them.
        s.Bold = (k == 1 || k == 7) ? 1 : 0;
        s.Italic = k == 3 ? 1 : 0;
        s.Case = (k == 1 || k == 2) ? 1 : 0;
        // Choosing a theme also drops a kind's own font.
        s.FontName.clear();
    }
}

void SetDefaultWifiNetworks(WifiSettings &wifi) {
    struct Network {
        const char16_t *name, *password;
        int channel;
        bool secured;
        int signal;
    };
    static const Network builtIn[3] = {{u"Tavrino", u"quelbat", 6, true, -42},
                                       {u"Neighbours WiFi", u"dobray", 11, true, -71},
                                       {u"Guest", u"", 1, false, -80}};
    for (int m = 0; m < kMaxWifiNetworks; ++m) {
        // Guards each read of builtIn, which has three entries; slots 3 to 7 are blanked, so
        // nothing of an earlier list remains.
        bool used = m < 3;
        wifi.WifiNetworkNames[m] = used ? builtIn[m].name : u"";
        wifi.WifiNetworkPasswords[m] = used ? builtIn[m].password : u"";
        wifi.WifiNetworkChannels[m] = used ? builtIn[m].channel : 0;
        wifi.WifiNetworkSecured[m] = used && builtIn[m].secured;
        wifi.WifiNetworkSignals[m] = used ? builtIn[m].signal : 0;
    }
    wifi.WifiNetworkCount = 3;
}

void ResetSettings(SettingsRecord &settings) {
    // Must come first, as it would wipe the values filled in below.
    settings = SettingsRecord{};
    SetEditorTheme(settings.Editor.StyleTable, false);
    SetDefaultWifiNetworks(settings.Wifi);
    auto &p = settings.Program;
    for (int i = 1; i <= kToolWindowCount; ++i) {
        p.ToolWindowFontName[i] = u"Consolas";
        p.ToolWindowFontSize[i] = 10;
        // Zero, the member default, would be a real screen position.
        p.ToolWindowX[i] = -1;
        p.ToolWindowY[i] = -1;
    }
}

} // namespace tav
