// The facade's event queue and requester answers, shared by both toolkit back ends.
#pragma once
#include "platform/ui/ui.h"

namespace tav {

// Appends an event unless the coalescing rules drop it (one tick per timer, one Size and
// one Move per window). Returns true when it was queued.
bool UiQueuePush(const WindowEvent& event);
// Once the system asked the program to end (a quit signal), every wait hands out the Quit
// event before anything else, so a nested loop (a message dialog, a paused FUNCTION)
// ends as well as the main loop. False while no quit signal came.
bool UiQuitEvent(WindowEvent& event);
// Takes the oldest event; false when the queue is empty.
bool UiQueuePop(WindowEvent& event);
bool UiQueueEmpty();
// Drops the queued events of a window that was closed, or of a freed gadget.
void UiQueueDropWindow(int window);
void UiQueueDropGadget(int gadget);
// Remembers the event WaitWindowEvent returns (CurrentEvent).
void UiSetCurrentEvent(const WindowEvent& event);
// The queued answer for the next requester of that kind, if a test queued one.
// Once a quit signal has come, every requester is answered as cancelled.
bool UiTakeRequesterAnswer(RequesterKind kind, RequesterAnswer& answer);
// Drops the queued answers (tests).
void UiForgetRequesterAnswers();
// Calls the hook of SetWindowShowHook, when one is set.
void UiBeforeWindowShown(int window);

} // namespace tav
