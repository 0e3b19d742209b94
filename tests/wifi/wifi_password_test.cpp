// A password that a program gives (OPTION WIFI, WEB CONNECT) is used for this run of
// Tavrino only: the settings file keeps the one stored with the network, never the
// program's, and the status bar never shows it.
#include <gtest/gtest.h>

#include "core/board_commands.h"
#include "core/host.h"
#include "core/ini_file.h"
#include "core/settings_record.h"
#include "platform/ui/headless/headless_ui.h"
#include "shell/settings.h"
#include "support/statement.h"
#include "wifi/wifi.h"

using namespace tav;

namespace {

class WifiPassword : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessResetUi();
        ResetSettings(Settings);
        savedWebMite = IsWebMiteBoard;
        IsWebMiteBoard = 1;
    }
    void TearDown() override {
        IsWebMiteBoard = savedWebMite;
        ResetSettings(Settings);
    }
    static Text SavedPassword() {
        const IniFile ini = WriteSettingsTo(Settings, IniFile{});
        const Text *value = FindIniValue(ini, u"WiFiSim", u"WifiPassword");
        return value ? *value : u"<none>";
    }
    int savedWebMite = 0;
};

} // namespace

TEST_F(WifiPassword, TheProgramsPasswordStaysInMemory) {
    // An open network takes any password: the program's is used but not saved.
    EXPECT_EQ(test::StatementMessage(u"OPTION WIFI \"Guest\", \"board secret\""), u"");
    EXPECT_TRUE(Settings.Wifi.WifiConnected);
    EXPECT_EQ(Settings.Wifi.WifiPassword, u"board secret");
    EXPECT_EQ(SavedPassword(), u"");

    // A refused connection: the program goes on, the status bar tells without the password.
    EXPECT_EQ(test::StatementMessage(u"OPTION WIFI \"Tavrino\", \"board secret\""), u"");
    EXPECT_FALSE(Settings.Wifi.WifiConnected);
    EXPECT_EQ(Host.StatusText(),
              u"OPTION WIFI: could not connect to Tavrino (see the WiFi Sim window)");
    EXPECT_EQ(SavedPassword(), u"quelbat");

    // A name with no row stores no password at all.
    EXPECT_EQ(test::StatementMessage(u"OPTION WIFI \"Elsewhere\", \"board secret\""), u"");
    EXPECT_EQ(SavedPassword(), u"");
}

TEST_F(WifiPassword, OptionWifiOnlyOnTheWebMite) {
    IsWebMiteBoard = 0;
    EXPECT_EQ(test::StatementMessage(u"OPTION WIFI \"Guest\", \"x\""),
              u"OPTION WIFI is only on the WebMite");
    IsWebMiteBoard = 1;
    EXPECT_EQ(
        test::StatementMessage(u"OPTION WIFI \"Tavrino\", \"quelbat\", \"mite\", \"10.1.1.9\""),
        u"");
    EXPECT_TRUE(Settings.Wifi.WifiConnected);
    EXPECT_EQ(Settings.Wifi.WifiIp, u"10.1.1.9");
}
