/*
 * Holds the window events waiting to be handed out, the current event, the queued requester
 * answers and the show hook, all in file-level variables. UiQueuePush appends at the back and
 * UiQueuePop takes from the front, so events leave in arrival order. Events of a closed window or
 * freed gadget are erased in place, leaving the rest in order. A quit signal bypasses the queue:
 * UiQuitEvent builds its event afresh on each call, and requesters are answered as cancelled.
 */
#include "platform/ui/event_queue.h"

#include <deque>

#include "platform/ui/quit_signal.h"

namespace tav {

namespace {

std::deque<WindowEvent> Queue;
WindowEvent Current;
std::deque<RequesterAnswer> Answers;

// Only kind and window count for Size and Move, so a second Size is a duplicate even when its
// dimensions differ. Kinds other than these and Timer are never duplicates.
bool IsDuplicate(const WindowEvent& a, const WindowEvent& b) {
    if (a.Kind != b.Kind || a.Window != b.Window)
        return false;
    if (a.Kind == EventKind::Timer)
        return a.Timer == b.Timer;
    return a.Kind == EventKind::Size || a.Kind == EventKind::Move;
}

} // namespace

bool UiQueuePush(const WindowEvent& event) {
    if (event.Kind == EventKind::None)
        return false;
    if (event.Kind == EventKind::Timer || event.Kind == EventKind::Size ||
        event.Kind == EventKind::Move)
        for (const WindowEvent& queued : Queue)
            if (IsDuplicate(queued, event))
                return false;
    Queue.push_back(event);
    return true;
}

bool UiQuitEvent(WindowEvent& event) {
    if (QuitSignalNumber() == 0)
        return false;
    event = WindowEvent();
    event.Kind = EventKind::Quit;
    event.Window = 0;
    return true;
}

bool UiQueuePop(WindowEvent& event) {
    if (Queue.empty())
        return false;
    event = std::move(Queue.front());
    Queue.pop_front();
    return true;
}

bool UiQueueEmpty() { return Queue.empty(); }

void UiQueueDropWindow(int window) {
    std::erase_if(Queue, [window](const WindowEvent& e) { return e.Window == window; });
}

void UiQueueDropGadget(int gadget) {
    // Gadget is compared only for the four kinds listed; an event of another kind stays even if
    // its Gadget field holds the same number.
    std::erase_if(Queue, [gadget](const WindowEvent& e) {
        return e.Gadget == gadget &&
               (e.Kind == EventKind::Gadget || e.Kind == EventKind::Editor ||
                e.Kind == EventKind::WebNavigate || e.Kind == EventKind::Drop);
    });
}

void UiSetCurrentEvent(const WindowEvent& event) { Current = event; }

const WindowEvent& CurrentEvent() { return Current; }

void FlushEvents() { Queue.clear(); }

void QueueRequesterAnswer(const RequesterAnswer& answer) { Answers.push_back(answer); }

// Splits at line feeds and skips empty pieces: "a\n\nb\n" gives "a" and "b".
std::vector<Text> SplitRequesterPaths(const Text& value) {
    std::vector<Text> paths;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(u'\n', start);
        if (end == Text::npos)
            end = value.size();
        if (end > start)
            paths.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

void UiForgetRequesterAnswers() { Answers.clear(); }

bool UiTakeRequesterAnswer(RequesterKind kind, RequesterAnswer& answer) {
    // Once the system asked Tavrino to end, no requester opens: each is cancelled at once.
    if (QuitSignalNumber() != 0) {
        answer = RequesterAnswer();
        answer.Kind = kind;
        answer.Cancel = true;
        answer.Number = kind == RequesterKind::MessageBox ? 2 : -1; // Cancel; no colour
        return true;
    }
    // Takes the oldest answer of this kind; answers for other kinds keep their places.
    for (auto it = Answers.begin(); it != Answers.end(); ++it)
        if (it->Kind == kind) {
            answer = *it;
            Answers.erase(it);
            return true;
        }
    return false;
}

namespace {
WindowShowHook ShowHook;
bool InShowHook = false; // a hook that shows windows itself is not called again for them
} // namespace

void SetWindowShowHook(WindowShowHook hook) { ShowHook = std::move(hook); }

void UiBeforeWindowShown(int window) {
    if (!ShowHook || InShowHook)
        return;
    InShowHook = true;
    ShowHook(window);
    InShowHook = false;
}

} // namespace tav
