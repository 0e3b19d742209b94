// Tavrino on the headless toolkit with a fresh settings folder and one 1920 x 1080 desktop:
// FreshSettingsTest leaves the start to the test, StartedTavrinoTest starts it with no
// program; both end with the facilities shut.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "support/events.h"
#include "support/program_state.h"

namespace tav {

class FreshSettingsTest : public ::testing::Test {
protected:
    // The folder's name starts with prefix and goes on with the process and the test.
    explicit FreshSettingsTest(const char *prefix = "tav_started_") : Prefix(prefix) {}
    void SetUp() override {
        Folder = std::filesystem::path(::testing::TempDir()) /
                 (Prefix + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "config");
        ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        HeadlessResetUi();
        HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
        RunState = kStopped;
        Paused = 0;
        test::ForgetProgramFile();
    }
    void TearDown() override {
        SetMessageDialogPolicy(MessageDialogPolicy{});
        ShutdownFacilities();
        HeadlessResetUi();
        std::filesystem::remove_all(Folder);
    }
    std::string Prefix;
    std::filesystem::path Folder;
};

class StartedTavrinoTest : public FreshSettingsTest {
protected:
    void SetUp() override {
        FreshSettingsTest::SetUp();
        SetMessageDialogPolicy(MessageDialogPolicy{true, DialogAnswerChoice::FirstButton});
        StartOptions options;
        options.Headless = true;
        options.OpenNoProgram = true;
        ASSERT_EQ(StartTavrino(options), 0);
    }
    void TearDown() override {
        RunState = kStopped;
        FreshSettingsTest::TearDown();
    }
    static void Menu(int id, int window = WindowMain) { HandleEvent(test::MenuEvent(id, window)); }
    // A gadget event; x and y are the mouse's place on a canvas.
    static void Click(int gadget, EventType type = EventType::LeftClick, int x = 0, int y = 0) {
        WindowEvent e = test::GadgetEvent(gadget, type);
        e.X = x;
        e.Y = y;
        HandleEvent(e);
    }
    // Handles every queued event.
    static void Pump() {
        for (WindowEvent e = WaitWindowEvent(0); e.Kind != EventKind::None; e = WaitWindowEvent(0))
            HandleEvent(e);
    }
    // A program file in the test folder, opened as File > Open would.
    void OpenProgram(const std::string &name, const std::string &text) {
        const std::filesystem::path path = Folder / name;
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        OpenProgramFile(Utf8ToText(path.string()));
    }
};

} // namespace tav
