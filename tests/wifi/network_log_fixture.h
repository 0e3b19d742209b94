// A running program with the Network Messages window open, the network state and the
// settings fresh, and the window's log read back without its millisecond figures.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "interpreter/interrupt_sources.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/windows.h"
#include "wifi/wifi.h"

namespace tav::test {

class NetworkLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessResetUi();
        ResetSettings(Settings);
        BuildToolWindow(WindowNetworkMessages);
        ASSERT_TRUE(GadgetExists(GadgetNetworkLog));
        PrepareMore();
        ResetInterruptSources();
        ResetNetworkRunState();
        NetworkLogLinesDropped = 0; // the window's log is new
        RunState = kRunning; // messages reach a running program only
    }
    void TearDown() override {
        RunState = kStopped;
        WifiPacketLoss = 0;
        ResetInterruptSources();
        ResetNetworkRunState();
        ResetSettings(Settings);
        HeadlessResetUi();
    }
    // What a fixture adds once the Network Messages window stands, before the network
    // state is reset.
    virtual void PrepareMore() {}
    // The Network Messages log's lines without their millisecond figures.
    static std::vector<Text> NetworkLog() {
        std::vector<Text> lines;
        for (int i = 0; i < CountGadgetItems(GadgetNetworkLog); ++i) {
            const Text line = GetGadgetItemText(GadgetNetworkLog, i);
            lines.push_back(line.substr(line.find(u' ') + 1));
        }
        return lines;
    }
};

} // namespace tav::test
