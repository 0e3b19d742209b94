// The toolkit's assertions, whichever back end reports them: written, kept, passed on.
#include "platform/ui/ui.h"

#include <cstdio>
#include <mutex>

namespace tav {
namespace {

std::mutex AssertionsMutex;
std::vector<Text> AssertionsSeen;
ToolkitAssertionHook AssertionHook;
bool InHook = false; // a hook that asserts again is not called again

} // namespace

void SetToolkitAssertionHook(ToolkitAssertionHook hook) { AssertionHook = std::move(hook); }

std::vector<Text> ToolkitAssertions() {
    const std::lock_guard<std::mutex> lock(AssertionsMutex);
    return AssertionsSeen;
}

void ReportToolkitAssertion(const Text& what, bool onMainThread) {
    std::fprintf(stderr, "Tavrino: the window toolkit's check failed: %s\n",
                 TextToUtf8(what).c_str());
    {
        const std::lock_guard<std::mutex> lock(AssertionsMutex);
        // A check that fails on every mouse move must not fill the memory.
        if (AssertionsSeen.size() < 1000)
            AssertionsSeen.push_back(what);
    }
    if (!onMainThread || InHook || !AssertionHook)
        return;
    InHook = true;
    AssertionHook(what);
    InHook = false;
}

} // namespace tav
