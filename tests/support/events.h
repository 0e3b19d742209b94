// Window events as the toolkit would deliver them, for tests that drive HandleEvent.
#pragma once
#include "core/ids.h"
#include "core/text.h"
#include "platform/ui/ui.h"

namespace tav::test {

// A menu item or keyboard shortcut of a window (the main window unless told).
inline WindowEvent MenuEvent(int id, int window = WindowMain) {
    WindowEvent e;
    e.Kind = EventKind::Menu;
    e.Window = window;
    e.MenuId = id;
    return e;
}

// The close box of a window.
inline WindowEvent CloseEvent(int window) {
    WindowEvent e;
    e.Kind = EventKind::Close;
    e.Window = window;
    return e;
}

// A gadget event of the given type (a button press is a left click).
inline WindowEvent GadgetEvent(int gadget, EventType type = EventType::LeftClick) {
    WindowEvent e;
    e.Kind = EventKind::Gadget;
    e.Window = GadgetWindow(gadget);
    e.Gadget = gadget;
    e.Type = type;
    return e;
}

// Text typed into a gadget: its new text, then the change event.
inline WindowEvent TypedEvent(int gadget, const Text& text) {
    SetGadgetText(gadget, text);
    return GadgetEvent(gadget, EventType::Change);
}

} // namespace tav::test
