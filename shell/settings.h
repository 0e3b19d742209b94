// The settings file Tavrino.ini: every preference and remembered state, read once at
// start (LoadSettings) and written whole at exit (SaveSettings).
//
// The values live here, grouped by the part of the program that uses them; each group
// is named after its owner and its fields after the owner's globals. Start-up and the
// owners read them after LoadSettings and put their live state back before
// SaveSettings. Keys Tavrino does not know (newer versions, groups whose owner reads
// them itself) are kept as read and written back, so a load and save never loses one.
#pragma once
#include "core/ini_file.h"
#include "core/settings_record.h"
#include "core/text.h"

#include <array>
#include <string>
#include <vector>

namespace tav {

// The file as last read (its unknown keys and the groups that other parts read
// themselves, such as I2CDevices, are written back from it).
struct SettingsFileState {
    std::string Path;   // full path of Tavrino.ini, remembered for SaveSettings
    bool Found = false; // a settings file was read
    IniFile Kept;       // the file as read
    // A file that was there but could not be read whole (too big, unreadable) is never
    // written over: it is moved aside to SetAside. When it cannot be moved, NoWrite keeps
    // SaveSettings from writing at all.
    std::string SetAside;
    bool NoWrite = false;
    Text Notice; // what start-up says about it (empty: nothing)
};
extern SettingsFileState SettingsFile;
// At start, once the windows are shown: where a settings file that could not be read went
// (status bar and Activity log).
void ReportSettingsFileSetAside();

// Steps other parts hook in: the I2C device list reads and writes its own group;
// before saving, the windows, the Break On columns and Find and Replace take their live
// state into Settings. An unset hook leaves its group as read.
struct SettingsHooks {
    void (*LoadI2cDeviceSettings)(const IniFile &file, bool fileFound) = nullptr;
    void (*SaveI2cDeviceSettings)(IniFile &file) = nullptr;
    void (*BeforeSave)() = nullptr;
};
extern SettingsHooks SettingsHookTable;

// Resets Settings, creates the settings folder, reads Tavrino.ini into Settings with
// the read checks. A missing or unreadable file leaves the start values.
void LoadSettings();
// Writes Settings (and the kept keys) to Tavrino.ini, atomically, mode 0600. A file
// that cannot be written is left as it was; nothing is reported.
void SaveSettings();

// The same two steps on an IniFile, for tests and for callers that hold one.
void ReadSettingsFrom(const IniFile &file, bool fileFound, SettingsRecord &settings);
IniFile WriteSettingsTo(const SettingsRecord &settings, const IniFile &kept);

} // namespace tav
