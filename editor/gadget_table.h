// A window's gadgets as a table, in the form the window tables of the editor's windows
// take: kind, number, place, text and flags, made one after the other.
#pragma once
#include <cstdint>
#include <span>

#include "platform/ui/ui.h"

namespace tav {

struct GadgetSpec {
    GadgetKind Kind;
    int Number;
    int X, Y, Width, Height;
    const char16_t *Text;
    uint32_t Flags;
};

inline void CreateGadgets(int window, std::span<const GadgetSpec> gadgets) {
    for (const GadgetSpec &g : gadgets)
        CreateGadget(g.Kind, g.Number, GadgetParent(window), g.X, g.Y, g.Width, g.Height, g.Text,
                     g.Flags);
}

} // namespace tav
