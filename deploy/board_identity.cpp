/*
 * Turns a board's device text into a name of the board list, and puts into words how that device
 * differs from the simulated board. Both functions work by substring tests on upper-case text, so
 * the order of the tests decides when several would fit.
 */
#include "deploy/board_identity.h"

#include "core/text.h"

namespace tav {

namespace {

// Blanks go as well as case, so "Pico 2" is found by the needle PICO2.
std::string Squeezed(const std::string &device) {
    std::string u;
    for (char c : UpperString(device))
        if (c != ' ')
            u.push_back(c);
    return u;
}

bool Has(const std::string &hay, const char *needle) { return hay.find(needle) != std::string::npos; }

} // namespace

int FindBoardForDevice(const std::string &device, const std::string &chipIn, const BoardListView &boards) {
    std::string u = Squeezed(device);
    std::string chip = chipIn;
    if (chip.empty())
        chip = (Has(u, "2350") || Has(u, "PICO2")) ? "RP2350" : "RP2040";
    std::string usb = Has(u, "USB") ? "USB" : "";
    std::string want;
    // The first hit wins. "PicoMiteVGA RP2350" gives PicoMiteRP2350VGA, while an HDMI name carries
    // no chip and a WebMite name no USB ending.
    if (Has(u, "WEBMITE") || Has(u, "WEB"))
        want = "WebMite" + chip;
    else if (Has(u, "HDMI"))
        want = "PicoMiteHDMI" + usb;
    else if (Has(u, "VGA"))
        want = "PicoMite" + chip + "VGA" + usb;
    else
        want = "PicoMite" + chip + usb;
    if (!boards.Names)
        return -1;
    for (size_t i = 0; i < boards.Names->size(); ++i) {
        // A board without command files, or beyond the end of that list, is passed over even if
        // its name fits.
        bool usable = boards.HasCommandFiles && i < boards.HasCommandFiles->size() &&
                      (*boards.HasCommandFiles)[i];
        if (usable && EqualsNoCase((*boards.Names)[i], want))
            return static_cast<int>(i);
    }
    return -1;
}

std::string DescribeBoardMismatch(const std::string &device, const std::string &simulatedBoard) {
    std::string p = Squeezed(device);
    std::string s = UpperString(simulatedBoard);
    // Returned at once because this sentence has no "; " at its end for the cut below.
    if (p.empty())
        return "the Pico didn't say what it is (PRINT MM.DEVICE$ gave nothing)";
    std::string reasons;
    if (Has(s, "WEBMITE")) {
        if (!Has(p, "WEBMITE"))
            reasons += "Tavrino is set to a WebMite; ";
    } else if (Has(s, "HDMI")) {
        if (!Has(p, "HDMI"))
            reasons += "Tavrino is set to an HDMI board; ";
    } else if (Has(s, "VGA")) {
        if (!Has(p, "VGA"))
            reasons += "Tavrino is set to a VGA board; ";
    } else if (Has(p, "WEBMITE") || Has(p, "VGA") || Has(p, "HDMI")) {
        // Reached only when the simulated board is none of the three kinds above; the device text
        // is quoted as the board gave it.
        reasons += "the Pico runs a different firmware (" + device + "); ";
    }
    if (Has(p, "2350") && Has(s, "2040"))
        reasons += "the Pico is an RP2350 but Tavrino is set to RP2040; ";
    if (!Has(p, "2350") && Has(s, "2350"))
        reasons += "the Pico is an RP2040 but Tavrino is set to RP2350; ";
    if (Has(p, "USB") && !Has(s, "USB"))
        reasons += "the Pico has the USB keyboard firmware; ";
    // Cuts the "; " after the last reason. An empty result means no difference was found.
    if (!reasons.empty())
        reasons.resize(reasons.size() - 2);
    return reasons;
}

} // namespace tav
