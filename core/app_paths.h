// The folders Tavrino keeps its files in on this platform. Every folder is returned
// with a trailing "/", so a file name can be appended as it stands.
#pragma once
#include <string>

namespace tav {

// $XDG_CONFIG_HOME/Tavrino/ (an absolute XDG_CONFIG_HOME only), else
// $HOME/.config/Tavrino/. It holds Tavrino.ini, Flash/ and deploy_log.txt.
std::string SettingsFolder();
// Creates the settings folder (and its parents) with mode 0700 when missing. Returns
// false when it does not exist afterwards.
bool EnsureSettingsFolder();
// SettingsFolder() + "Tavrino.ini"; the file is written with mode 0600.
std::string SettingsFilePath();
constexpr unsigned kSettingsFileMode = 0600;

// The user's documents folder: XDG_DOCUMENTS_DIR from the environment or from
// user-dirs.dirs in the config folder, else $HOME/Documents/.
std::string DocumentsFolder();

// The folder of the running executable (/proc/self/exe), or "" when unknown.
std::string ExecutableFolder();

// The user's home folder ($HOME, else the password database), with a trailing "/".
std::string HomeFolder();

} // namespace tav
