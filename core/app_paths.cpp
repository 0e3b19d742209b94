/*
 * Works out the settings, documents and executable folders from the environment, the password
 * database, user-dirs.dirs and /proc/self/exe. HomeFolder is the base: ConfigHome falls back to
 * it, the settings paths build on ConfigHome, and DocumentsFolder tries the environment, then
 * user-dirs.dirs, then the home folder. Apart from the executable's folder nothing is cached, so a
 * changed variable counts at the next call. Only EnsureSettingsFolder changes anything on disk.
 */
#include "core/app_paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

std::string EnvValue(const char *name) {
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string ConfigHome() {
    std::string xdg = EnvValue("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') // the basedir rules ignore relative paths
        return WithSlash(xdg);
    return HomeFolder() + ".config/";
}

bool IsFolder(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each missing folder of path with the given mode.
bool MakeFolders(const std::string &path, mode_t mode) {
    // Starts at 1 to pass over a leading slash and runs to size() so that the last part counts
    // too: "/a/b" tries "/a", then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (IsFolder(part))
            continue;
        // EEXIST is no failure, as another process may have made the folder since the test; the
        // last IsFolder turns down a plain file of that name.
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    return IsFolder(path);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs.
std::string DocumentsFromUserDirs() {
    std::FILE *f = std::fopen((ConfigHome() + "user-dirs.dirs").c_str(), "r");
    if (!f)
        return {};
    std::string found;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (s.compare(0, key.size(), key) != 0)
            continue;
        s = s.substr(key.size());
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
            s = s.substr(1, s.size() - 2);
        // HomeFolder ends in a slash, so the one after $HOME is dropped: "$HOME/Docs" with home
        // "/home/u/" gives "/home/u/Docs".
        if (s.compare(0, 5, "$HOME") == 0)
            s = HomeFolder() + s.substr(s.size() > 5 && s[5] == '/' ? 6 : 5);
        // A relative path is passed over; of several usable lines the last wins.
        if (!s.empty() && s.front() == '/')
            found = s;
    }
    std::fclose(f);
    return found;
}

} // namespace

std::string HomeFolder() {
    std::string home = EnvValue("HOME");
    if (home.empty()) {
        if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    if (home.empty())
        home = "/tmp";
    return WithSlash(home);
}

std::string SettingsFolder() { return ConfigHome() + "Tavrino/"; }

bool EnsureSettingsFolder() {
    std::string folder = SettingsFolder();
    folder.pop_back();
    // Only folders made here get mode 0700; existing ones keep theirs.
    return MakeFolders(folder, 0700);
}

std::string SettingsFilePath() { return SettingsFolder() + "Tavrino.ini"; }

std::string DocumentsFolder() {
    std::string docs = EnvValue("XDG_DOCUMENTS_DIR");
    if (docs.empty() || docs.front() != '/')
        docs = DocumentsFromUserDirs();
    if (docs.empty())
        docs = HomeFolder() + "Documents";
    return WithSlash(docs);
}

std::string ExecutableFolder() {
    // The running program's file does not change while it runs: asked of the system once.
    static const std::string folder = [] {
        char buffer[4096];
        // readlink ends the path with no null character, so n alone gives its length.
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0)
            return std::string();
        std::string exe(buffer, static_cast<size_t>(n));
        size_t slash = exe.find_last_of('/');
        if (slash == std::string::npos)
            return std::string();
        return exe.substr(0, slash + 1);
    }();
    return folder;
}

} // namespace tav
