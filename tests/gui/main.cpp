// GUI tests: the real wx back end (run under Xvfb). The toolkit is started once for all tests.
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) // listing the tests needs no display
        return RUN_ALL_TESTS();
    if (!tav::InitToolkit(argc, argv)) {
        std::fprintf(stderr, "test_gui: the window toolkit cannot start (no display?)\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    tav::ShutdownToolkit();
    return result;
}
