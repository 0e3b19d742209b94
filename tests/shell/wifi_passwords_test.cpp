// The WiFi Sim passwords through start-up, the WiFi Sim window and the exit: with a real
// Secret Service (gnome-keyring on a bus of the test's own) the settings file holds only
// references and the passwords come back at the next start; without one a password lives
// for the run only, the Activity log says so, and the file never holds it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/main_loop.h"
#include "core/ids.h"
#include "core/settings_record.h"
#include "platform/secret/secret_store.h"
#include "shell/event_dispatch.h"
#include "shell/started_fixture.h"
#include "shell/wifi_passwords.h"
#include "support/events.h"

extern char **environ;

namespace tav {

namespace {

constexpr const char *kPassword = "pa55-w0rd!Home";

// Runs a program with extra environment; its pid, or -1.
pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv,
            int stdinFd) {
    std::vector<std::string> env = extraEnv;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string &x : extraEnv)
            replaced =
                replaced || entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
        if (!replaced)
            env.push_back(entry);
    }
    std::vector<char *> args, envp;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a condition, polling, at most seconds.
template <class F> bool WaitFor(F done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        usleep(20000);
    }
    return true;
}

std::string ReadWhole(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

class WifiPasswordsNeverInTheClear : public FreshSettingsTest {
public:
    // One session bus and one unlocked gnome-keyring for the test program, as a desktop
    // session has; the bus knows no other service, so nothing else starts on it. Both
    // suites share them: libsecret keeps its connection to the first bus for the process.
    static void SetUpTestSuite() {
        if (BusPid > 0 || !Trouble.empty())
            return;
        ::testing::AddGlobalTestEnvironment(new StopKeyring);
        Dir = std::filesystem::path(::testing::TempDir()) /
              ("tav_secret_service_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        for (const char *sub : {"run", "data", "home"}) {
            std::filesystem::create_directories(Dir / sub);
            ::chmod((Dir / sub).c_str(), 0700);
        }
        const std::string socket = (Dir / "bus").string();
        std::ofstream(Dir / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << socket
            << "</listen><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
               "</busconfig>\n";
        BusPid = Spawn({"dbus-daemon", "--config-file=" + (Dir / "bus.conf").string(), "--nofork",
                        "--nopidfile"},
                       {}, -1);
        if (BusPid < 0 || !WaitFor([&] { return std::filesystem::exists(socket); }, 20)) {
            Trouble = "the test's session bus did not start (is dbus-daemon installed?)";
            return;
        }
        BusAddress = "unix:path=" + socket;
        // gnome-keyring creates and unlocks its login keyring with the password on its
        // standard input; the starting process ends once the daemon runs.
        int in[2]; // only the daemon's standard input holds the reading end
        if (::pipe2(in, O_CLOEXEC) != 0) {
            Trouble = "no pipe";
            return;
        }
        const pid_t keyring = Spawn(
            {"gnome-keyring-daemon", "--unlock", "--daemonize", "--components=secrets"},
            {"DBUS_SESSION_BUS_ADDRESS=" + BusAddress, "XDG_RUNTIME_DIR=" + (Dir / "run").string(),
             "XDG_DATA_HOME=" + (Dir / "data").string(), "HOME=" + (Dir / "home").string()},
            in[0]);
        ::close(in[0]);
        (void)!::write(in[1], "test keyring", 12);
        ::close(in[1]);
        int status = 0;
        if (keyring < 0 ||
            !WaitFor([&] { return ::waitpid(keyring, &status, WNOHANG) == keyring; }, 30)) {
            if (keyring > 0) {
                ::kill(keyring, SIGTERM);
                ::waitpid(keyring, &status, 0);
            }
            Trouble = "gnome-keyring-daemon did not start (is gnome-keyring installed?)";
            return;
        }
        // Ready when the store answers (an empty keyring: no such item).
        UseService(true);
        std::string value;
        if (!WaitFor(
                [&] {
                    ResetSecretStore();
                    return LookUpSecret("probe", value).Status == SecretStatus::NotFound;
                },
                30))
            Trouble = "the Secret Service never answered on the test's bus";
    }
    // Once every suite has run. The keyring daemon ends with its bus.
    struct StopKeyring : ::testing::Environment {
        void TearDown() override {
            if (BusPid > 0) {
                ::kill(BusPid, SIGTERM);
                int status = 0;
                ::waitpid(BusPid, &status, 0);
            }
            BusPid = -1;
            std::filesystem::remove_all(Dir);
        }
    };

protected:
    WifiPasswordsNeverInTheClear() : FreshSettingsTest("tav_wifi_pw_") {}

    static void UseService(bool on) {
        if (on) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", BusAddress.c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            ::setenv("XDG_RUNTIME_DIR", (Dir / "home").c_str(), 1); // no bus socket there
        }
    }
    void Start() {
        SetMessageDialogPolicy(MessageDialogPolicy{true, DialogAnswerChoice::FirstButton});
        StartOptions options;
        options.Headless = true;
        options.OpenNoProgram = true;
        ASSERT_EQ(StartTavrino(options), 0);
    }
    // Closes Tavrino as the user would and starts it again on the same settings.
    void Restart() {
        RunExitSequence();
        HeadlessResetUi();
        HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
        Start();
    }
    std::filesystem::path IniPath() const { return Folder / "config" / "Tavrino" / "Tavrino.ini"; }
    std::string Ini() const { return ReadWhole(IniPath()); }
    void WriteIni(const std::string &wifiSim) const {
        std::filesystem::create_directories(IniPath().parent_path());
        std::ofstream(IniPath(), std::ios::binary) << "[WiFiSim]\r\n" << wifiSim;
    }
    // Adds a network in the WiFi Sim window, as typed there.
    static void AddNetwork(const Text &name, const Text &password) {
        HandleEvent(test::TypedEvent(GadgetWifiName, name));
        HandleEvent(test::TypedEvent(GadgetWifiPassword, password));
        HandleEvent(test::TypedEvent(GadgetWifiChannel, u"3"));
        HandleEvent(test::GadgetEvent(GadgetWifiAddUpdate));
    }
    static int Row(const Text &name) {
        for (int m = 0; m < Settings.Wifi.WifiNetworkCount; ++m)
            if (Settings.Wifi.WifiNetworkNames[m] == name)
                return m;
        return -1;
    }
    // The Password field after the row is chosen in the window's list.
    static Text ShownPassword(const Text &name) {
        SetGadgetState(GadgetWifiNetworkList, Row(name));
        HandleEvent(test::GadgetEvent(GadgetWifiNetworkList));
        return GetGadgetText(GadgetWifiPassword);
    }
    static Text ActivityLog() {
        Text all;
        for (int i = 0; i < CountGadgetItems(GadgetActivityLog); ++i)
            all += GetGadgetItemText(GadgetActivityLog, i) + u"\n";
        return all;
    }
    // The reference a Password key holds ("" when the key is empty or missing).
    std::string Reference(int row) const {
        const std::string ini = Ini();
        const std::string key = "Password" + std::to_string(row) + " = ";
        const size_t at = ini.find(key);
        if (at == std::string::npos)
            return {};
        const size_t start = at + key.size();
        return ini.substr(start, ini.find("\r\n", start) - start);
    }
    void SetUp() override {
        FreshSettingsTest::SetUp();
        UseService(true);
        ResetWifiPasswordStore();
    }
    void TearDown() override {
        RunExitSequence();
        FreshSettingsTest::TearDown();
    }

    static inline std::filesystem::path Dir;
    static inline pid_t BusPid = -1;
    static inline std::string BusAddress;
    static inline std::string Trouble;
};

TEST_F(WifiPasswordsNeverInTheClear, KeptInTheKeyringAndBackAfterARestart) {
    ASSERT_EQ(Trouble, "");
    Start();
    AddNetwork(u"Home Net", Utf8ToText(kPassword));
    EXPECT_EQ(ActivityLog().find(u"not saved"), Text::npos) << TextToUtf8(ActivityLog());
    const int row = Row(u"Home Net");
    ASSERT_EQ(row, 3);

    Restart();
    const std::string ini = Ini();
    EXPECT_EQ(ini.find(kPassword), std::string::npos) << ini;
    EXPECT_EQ(ini.find("quelbat"), std::string::npos) << ini; // the built-in ones as well
    EXPECT_EQ(ini.find("dobray"), std::string::npos) << ini;
    const std::string reference = Reference(row);
    EXPECT_EQ(reference.rfind("tavrino-secret:", 0), 0u) << ini;
    EXPECT_EQ(Reference(0), "tavrino-secret:built-in");
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[row], Utf8ToText(kPassword));
    EXPECT_EQ(ShownPassword(u"Home Net"), Utf8ToText(kPassword));
    EXPECT_EQ(ShownPassword(u"Tavrino"), u"quelbat");
    EXPECT_EQ(ActivityLog().find(u"WiFi Sim"), Text::npos) << TextToUtf8(ActivityLog());

    // Unchanged, the password keeps its item; removed, its item goes with it.
    Restart();
    EXPECT_EQ(Reference(row), reference);
    std::string value;
    const std::string key = reference.substr(std::string("tavrino-secret:").size());
    ASSERT_EQ(LookUpSecret(key, value).Status, SecretStatus::Done);
    EXPECT_EQ(value, kPassword);
    SetGadgetState(GadgetWifiNetworkList, row);
    HandleEvent(test::GadgetEvent(GadgetWifiNetworkList));
    HandleEvent(test::GadgetEvent(GadgetWifiRemove));
    Restart();
    EXPECT_EQ(LookUpSecret(key, value).Status, SecretStatus::NotFound);
    EXPECT_EQ(Row(u"Home Net"), -1);
}

TEST_F(WifiPasswordsNeverInTheClear, AnOldPlainValueIsStillRead) {
    ASSERT_EQ(Trouble, "");
    WriteIni("Count = 1\r\nName0 = Old Net\r\nPassword0 = plain old secret\r\nSecurity0 = 1\r\n"
             "SSID = Old Net\r\nWifiPassword = plain old secret\r\n");
    Start();
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[0], u"plain old secret");
    EXPECT_EQ(Settings.Wifi.WifiPassword, u"plain old secret");
    EXPECT_EQ(ShownPassword(u"Old Net"), u"plain old secret");

    // The next save moves it to the keyring.
    Restart();
    EXPECT_EQ(Ini().find("plain old secret"), std::string::npos) << Ini();
    EXPECT_EQ(Reference(0).rfind("tavrino-secret:", 0), 0u) << Ini();
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[0], u"plain old secret");
    EXPECT_EQ(Settings.Wifi.WifiPassword, u"plain old secret");
}

// Without a Secret Service: the password works for this run, the Activity log says it
// was not saved, and neither the file nor the next start has it. A reference written
// while a service was there is kept as it stands, for when the service is back, and so
// is a plain value an older Tavrino wrote.
TEST_F(WifiPasswordsNeverInTheClear, WithoutAServiceOnlyForThisRun) {
    UseService(false);
    WriteIni("Count = 2\r\nName0 = Kept Net\r\nPassword0 = tavrino-secret:0123456789abcdef\r\n"
             "Name1 = Old Net\r\nPassword1 = plain old secret\r\n");
    Start();
    EXPECT_NE(ActivityLog().find(u"WiFi Sim: the saved password of Kept Net could not be read: "
                                 u"no Secret Service answered: there is no session bus"),
              Text::npos)
        << TextToUtf8(ActivityLog());
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[0], u"");
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[1], u"plain old secret");

    AddNetwork(u"Home Net", Utf8ToText(kPassword));
    const Text told = u"WiFi Sim: the password of Home Net was not saved (no Secret Service "
                      u"answered: there is no session bus); it is kept until Tavrino closes";
    EXPECT_NE(ActivityLog().find(told), Text::npos) << TextToUtf8(ActivityLog());
    EXPECT_EQ(ActivityLog().find(Utf8ToText(kPassword)), Text::npos);
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[Row(u"Home Net")], Utf8ToText(kPassword));

    Restart();
    const std::string ini = Ini();
    EXPECT_EQ(ini.find(kPassword), std::string::npos) << ini;
    EXPECT_EQ(Reference(0), "tavrino-secret:0123456789abcdef");
    EXPECT_EQ(Reference(1), "plain old secret");
    EXPECT_EQ(Reference(Row(u"Home Net")), "");
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[Row(u"Home Net")], u"");
}

// The WiFi Sim window itself tells, at Add / Update, when a password is kept only until
// Tavrino closes, and lists a password that stands as plain text in the settings file as
// not protected; such a value survives saves until a keyring takes it.
class WifiSimSaysWhenAPasswordIsNotSaved : public WifiPasswordsNeverInTheClear {
protected:
    // The window's own log, one line each.
    static Text WindowLog() {
        Text all;
        for (int i = 0; i < CountGadgetItems(GadgetWifiActivity); ++i)
            all += GetGadgetItemText(GadgetWifiActivity, i) + u"\n";
        return all;
    }
    // The Password column of the network's row in the window's list.
    static Text ListedPassword(const Text &name) {
        return GetGadgetItemText(GadgetWifiNetworkList, Row(name), 1);
    }
    static inline const char *kOldIni =
        "Count = 2\r\nName0 = Old Net\r\nPassword0 = plain old secret\r\nSecurity0 = 1\r\n"
        "Name1 = Guest\r\nPassword1 = \r\nSecurity1 = 0\r\n"
        "SSID = Old Net\r\nWifiPassword = plain old secret\r\n";
};

TEST_F(WifiSimSaysWhenAPasswordIsNotSaved, WithoutAKeyring) {
    UseService(false);
    WriteIni(kOldIni);
    Start();
    // Listed as not protected from the start; the password itself still works.
    EXPECT_EQ(ListedPassword(u"Old Net"), u"not protected");
    EXPECT_EQ(ListedPassword(u"Guest"), u"");
    EXPECT_EQ(ShownPassword(u"Old Net"), u"plain old secret");
    EXPECT_NE(ActivityLog().find(u"WiFi Sim: the password of Old Net is not protected"), Text::npos)
        << TextToUtf8(ActivityLog());

    // A new password: the window says how long it is kept, in place of "saved" alone.
    AddNetwork(u"MyNet", Utf8ToText(kPassword));
    EXPECT_NE(WindowLog().find(u"  Network MyNet saved, but its password is kept only until "
                               u"Tavrino closes (no Secret Service answered: there is no "
                               u"session bus)\n"),
              Text::npos)
        << TextToUtf8(WindowLog());
    EXPECT_EQ(WindowLog().find(Utf8ToText(kPassword)), Text::npos);
    EXPECT_EQ(ListedPassword(u"MyNet"), u"********");
    // The old network saved again as it stands: still the file's plain value.
    ShownPassword(u"Old Net");
    HandleEvent(test::GadgetEvent(GadgetWifiAddUpdate));
    EXPECT_NE(WindowLog().find(u"  Network Old Net saved, but its password is not protected "
                               u"(no Secret Service answered: there is no session bus): it "
                               u"stays as plain text in the settings file until a keyring can "
                               u"take it\n"),
              Text::npos)
        << TextToUtf8(WindowLog());

    // Saved and started again: the old value is still there and still said to be
    // unprotected; the new password was never written.
    Restart();
    EXPECT_EQ(Reference(0), "plain old secret") << Ini();
    EXPECT_EQ(Ini().find(kPassword), std::string::npos) << Ini();
    EXPECT_EQ(Reference(Row(u"MyNet")), "");
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[0], u"plain old secret");
    EXPECT_EQ(Settings.Wifi.WifiPassword, u"plain old secret");
    EXPECT_EQ(ListedPassword(u"Old Net"), u"not protected");
    EXPECT_EQ(ListedPassword(u"MyNet"), u"");

    // Given a new password, it is a new one: kept for the run, never written in the clear.
    ShownPassword(u"Old Net");
    HandleEvent(test::TypedEvent(GadgetWifiPassword, u"brand new secret"));
    HandleEvent(test::GadgetEvent(GadgetWifiAddUpdate));
    EXPECT_NE(WindowLog().find(u"  Network Old Net saved, but its password is kept only until "
                               u"Tavrino closes"),
              Text::npos)
        << TextToUtf8(WindowLog());
    EXPECT_EQ(ListedPassword(u"Old Net"), u"********");
    // Not even the old value comes back by typing it again.
    HandleEvent(test::TypedEvent(GadgetWifiPassword, u"plain old secret"));
    HandleEvent(test::GadgetEvent(GadgetWifiAddUpdate));
    EXPECT_EQ(ListedPassword(u"Old Net"), u"********");
    Restart();
    EXPECT_EQ(Ini().find("secret"), std::string::npos) << Ini();
    EXPECT_EQ(Reference(0), "");
}

TEST_F(WifiSimSaysWhenAPasswordIsNotSaved, WithAKeyringTheOldValueMovesIntoIt) {
    ASSERT_EQ(Trouble, "");
    WriteIni(kOldIni);
    Start();
    EXPECT_EQ(ListedPassword(u"Old Net"), u"********");
    AddNetwork(u"MyNet", Utf8ToText(kPassword));
    EXPECT_NE(WindowLog().find(u"  Network MyNet saved\n"), Text::npos) << TextToUtf8(WindowLog());
    EXPECT_EQ(ActivityLog().find(u"WiFi Sim"), Text::npos) << TextToUtf8(ActivityLog());
    Restart();
    EXPECT_EQ(Ini().find("plain old secret"), std::string::npos) << Ini();
    EXPECT_EQ(Ini().find(kPassword), std::string::npos) << Ini();
    EXPECT_EQ(Reference(0).rfind("tavrino-secret:", 0), 0u) << Ini();
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[0], u"plain old secret");
    EXPECT_EQ(Settings.Wifi.WifiNetworkPasswords[Row(u"MyNet")], Utf8ToText(kPassword));
}

} // namespace tav
