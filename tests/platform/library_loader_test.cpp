// Libraries opened on first use: a later file name stands in for a missing one, and a
// missing library or function turns the feature off with its reason, never half a table.
#include "platform/loader/library_loader.h"

#include <math.h>

#include <gtest/gtest.h>

using namespace tav;

namespace {

struct {
    TAV_FUNCTION_POINTER(j0)
    TAV_FUNCTION_POINTER(j1)
} Bessel;

TEST(LibraryLoader, OpensTheFirstNameThatLoadsAndFillsTheTable) {
    OptionalLibrary maths{"Bessel functions",
                          {"libtav-missing.so.9", "libm.so.6"},
                          {TAV_FUNCTION_ENTRY(Bessel, j0), TAV_FUNCTION_ENTRY(Bessel, j1)}};
    ASSERT_TRUE(LoadOptionalLibrary(maths));
    EXPECT_EQ(maths.State, 1);
    EXPECT_TRUE(maths.Error.empty());
    ASSERT_NE(Bessel.j0, nullptr);
    EXPECT_DOUBLE_EQ(Bessel.j0(0.0), 1.0);
    EXPECT_DOUBLE_EQ(Bessel.j1(0.0), 0.0);
    EXPECT_TRUE(LoadOptionalLibrary(maths));
}

TEST(LibraryLoader, AMissingLibraryOrFunctionLeavesTheTableEmptyWithTheReason) {
    struct Case {
        std::vector<const char*> files;
        const char* missing; // a function the library lacks, or nullptr
        const char* reason;  // in the error
    } cases[] = {
        {{"libtav-missing.so.9"}, nullptr, "libtav-missing.so.9"},
        {{"libm.so.6"}, "tav_no_such_function", "tav_no_such_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        void* j0 = nullptr;
        void* extra = nullptr;
        OptionalLibrary library{"a test feature", c.files, {{"j0", &j0}}};
        if (c.missing)
            library.Functions.push_back({c.missing, &extra});
        EXPECT_FALSE(LoadOptionalLibrary(library));
        EXPECT_EQ(library.State, -1);
        EXPECT_NE(library.Error.find(c.reason), std::string::npos) << library.Error;
        EXPECT_EQ(j0, nullptr);
        // Asked again, it answers without trying again.
        library.FileNames = {"libm.so.6"};
        library.Functions.resize(1);
        EXPECT_FALSE(LoadOptionalLibrary(library));
        EXPECT_EQ(j0, nullptr);
    }
}

} // namespace
