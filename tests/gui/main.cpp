// GUI tests: the real wx back end (run under Xvfb). The toolkit is started once for all tests.
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A check of the toolkit that fails during a test fails the test: Tavrino goes on past it
// (a user sees nothing), so only this says that something asked the toolkit wrongly.
class ToolkitAssertionsFailTheTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { Before = tav::ToolkitAssertions().size(); }
    void OnTestEnd(const testing::TestInfo&) override {
        const std::vector<tav::Text> seen = tav::ToolkitAssertions();
        for (size_t i = Before; i < seen.size(); ++i)
            ADD_FAILURE() << "the window toolkit's check failed: " << tav::TextToUtf8(seen[i]);
    }

private:
    size_t Before = 0;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) // listing the tests needs no display
        return RUN_ALL_TESTS();
    if (!tav::InitToolkit(argc, argv)) {
        std::fprintf(stderr, "test_gui: the window toolkit cannot start (no display?)\n");
        return 1;
    }
    testing::UnitTest::GetInstance()->listeners().Append(new ToolkitAssertionsFailTheTest);
    int result = RUN_ALL_TESTS();
    tav::ShutdownToolkit();
    return result;
}
