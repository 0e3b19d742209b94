/*
 * Turns colour numbers, palette indexes and names into 0xRRGGBB values; only DisplayColour depends
 * on the display state, through DisplayMonochrome.
 */
#include "display/display.h"

namespace tav {

namespace {

// Looked up as "|" + name + "=", so no name matches the tail of another.
constexpr std::u16string_view ColourNames =
    u"|WHITE=FFFFFF|YELLOW=FFFF00|LILAC=FF80FF|BROWN=FF8000|FUCHSIA=FF40FF|RUST=FF4000"
    u"|MAGENTA=FF00FF|RED=FF0000|CYAN=00FFFF|GREEN=00FF00|CERULEAN=0080FF|MIDGREEN=008000"
    u"|COBALT=0040FF|MYRTLE=004000|BLUE=0000FF|BLACK=000000|GRAY=808080|GREY=808080"
    u"|LIGHTGRAY=C0C0C0|LIGHTGREY=C0C0C0|ORANGE=FFA500|PINK=FFA0AB|GOLD=FFD700|SALMON=FA8072"
    u"|BEIGE=F5F5DC|";

constexpr int64_t Palette[16] = {0x000000, 0x0000FF, 0x004000, 0x0040FF, 0x008000, 0x0080FF,
                                 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFF4000, 0xFF40FF,
                                 0xFF8000, 0xFF80FF, 0xFFFF00, 0xFFFFFF};

} // namespace

uint32_t DisplayColour(int64_t colour) {
    const uint32_t rgb = uint32_t(colour) & 0xFFFFFFu;
    // Any non-zero colour, even 0x000001, is drawn white.
    if (DisplayMonochrome)
        return rgb ? 0xFFFFFFu : 0u;
    return rgb;
}

// 15 gives white, but 16 stays 0x000010, a very dark blue.
int64_t PaletteColour(int64_t n) { return (n >= 0 && n <= 15) ? Palette[n] : n; }

int64_t ColourByName(std::u16string_view name) {
    if (name.empty())
        return -1;
    Text key = u"|";
    key += name;
    key += u"=";
    const size_t at = ColourNames.find(key);
    if (at == std::u16string_view::npos)
        return -1;
    int64_t value = 0;
    // Relies on six upper-case hex digits in each entry; a shorter one would read into the next
    // name.
    for (size_t i = at + key.size(); i < at + key.size() + 6; ++i) {
        const char16_t c = ColourNames[i];
        // For RED the digits FF0000 build up 15, 255, 4080 and so on to 0xFF0000.
        value = value * 16 + (c <= u'9' ? c - u'0' : c - u'A' + 10);
    }
    return value;
}

} // namespace tav
