/*
 * Chooses the simulated LCD panel and handles several panels that share one bus. SetLcdPanel looks
 * a name up in a text table, sets size, zoom and colour mode, and rebuilds the pictures that
 * depend on them. With CS pins set, each panel has a stored picture, while drawing goes to the
 * single picture ImageDisplayPanel. SyncSelectedPanel swaps contents between them when the CS
 * levels change, saving the old selection before loading the new one.
 */
#include "core/board_commands.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/images.h"
#include "display/raster.h"
#include "core/settings_record.h"

namespace tav {


namespace {
// The table as a view, so no reading of it measures its length again.
constexpr std::u16string_view kPanelTable =
    u"|ILI9341=320x240|ILI9488=480x320|ILI9481=480x320|ILI9486=480x320|ILI9163=128x128"
    u"|ST7735=160x128|ST7735S=160x80|ST7789=240x240|ST7789_135=240x135|ST7789_320=320x240"
    u"|GC9A01=240x240|SSD1306I2C=128x64M|SSD1306I2C32=128x32M|SSD1306SPI=128x64M"
    u"|ST7920=128x64M|N5110=84x48M|SSD1963_4=480x272|SSD1963_5=800x480|SSD1963_7=800x480"
    u"|VIRTUAL_C=320x240|VIRTUAL_M=320x240M|VGA_1=640x480M|VGA_2=320x240|VGA_3=640x480"
    u"|VGA_4=320x240|VGA_5=320x240|";
} // namespace

const char16_t* const PanelTable = kPanelTable.data();

namespace {

// Position just after "|name=" in the table, npos when the name is not there.
size_t PanelEntry(std::u16string_view name) {
    if (name.empty())
        return std::u16string_view::npos;
    // The bar and the equals sign make the match exact, so ST7735 does not find ST7735S.
    Text key = u"|";
    key += name;
    key += u"=";
    const std::u16string_view table = kPanelTable;
    const size_t at = table.find(key);
    return at == std::u16string_view::npos ? at : at + key.size();
}

// Stops at the first character that is not a digit: "64M" gives 64, and text without leading
// digits gives 0.
int64_t LeadingNumber(std::u16string_view s) {
    int64_t v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9')
            break;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Any word starting with L or P is shortened to its plain form, and an empty one means landscape.
// RL and RP are spelled out; anything else, such as RPORTRAIT, passes through in upper case.
Text NormaliseOrientation(std::u16string_view word) {
    Text o = UpperText(TrimSpaces(word));
    if (o.empty())
        return u"LANDSCAPE";
    if (o[0] == u'L')
        return u"LANDSCAPE";
    if (o[0] == u'P')
        return u"PORTRAIT";
    if (o == u"RL")
        return u"RLANDSCAPE";
    if (o == u"RP")
        return u"RPORTRAIT";
    return o;
}

} // namespace

// Walks bar by bar to entry i, counted from 0, so 1 gives ILI9488. A negative i, or one past the
// last entry, gives an empty text.
Text PanelTableName(int i) {
    const std::u16string_view table = kPanelTable;
    size_t pos = 0;
    for (int k = 0; k <= i; ++k) {
        const size_t bar = table.find(u'|', pos);
        if (bar == std::u16string_view::npos || bar + 1 >= table.size())
            return Text();
        pos = bar + 1;
        if (k == i) {
            const size_t eq = table.find(u'=', pos);
            return Text(table.substr(pos, eq - pos));
        }
    }
    return Text();
}

std::vector<Text> PanelTableNames() {
    std::vector<Text> names;
    names.reserve(PanelTableCount);
    const std::u16string_view table = kPanelTable;
    // The table ends with a bar that starts no entry; the size test stops the loop there.
    for (size_t bar = table.find(u'|'); bar != std::u16string_view::npos && bar + 1 < table.size();
         bar = table.find(u'|', bar + 1)) {
        const size_t eq = table.find(u'=', bar + 1);
        names.emplace_back(table.substr(bar + 1, eq - (bar + 1)));
    }
    return names;
}

int PanelInTable(std::u16string_view name) {
    return PanelEntry(name) != std::u16string_view::npos ? 1 : 0;
}

void SetLcdPanel(std::u16string_view panel, std::u16string_view orientation) {
    const Text o = NormaliseOrientation(orientation);
    const Text name = UpperText(TrimSpaces(panel));
    PanelName.clear();
    // The old panel is cleared before the lookup, so an unknown name leaves a width of 0, which
    // the rest of the code takes as no display.
    DisplayWidth = DisplayHeight = 0;
    DisplayMonochrome = 0;
    const size_t at = PanelEntry(name);
    if (at != std::u16string_view::npos) {
        const std::u16string_view table = kPanelTable;
        const size_t bar = table.find(u'|', at);
        const std::u16string_view size = table.substr(at, bar - at);
        // A trailing M marks a monochrome panel: "128x64M" gives 128, 64 and the flag.
        DisplayMonochrome = (!size.empty() && size.back() == u'M') ? 1 : 0;
        const size_t x = size.find(u'x');
        int64_t w = LeadingNumber(size.substr(0, x));
        int64_t h = LeadingNumber(size.substr(x + 1));
        // The table holds landscape sizes; searching for the word inside the orientation covers
        // RPORTRAIT as well.
        if (o.find(u"PORTRAIT") != Text::npos)
            std::swap(w, h);
        PanelName = name;
        DisplayWidth = w;
        DisplayHeight = h;
    }
    PanelOrientation = o;
    // Frame buffer and layer have the old panel's size: a panel change closes them.
    CloseFramebuffers(u"");
    if (DisplayWidth >= 1) {
        // Small panels are enlarged more, then one step less if the result is taller than 720: a
        // 240x320 portrait panel starts at 3, would be 960 high, and gets 2.
        int zoom = DisplayWidth <= 160 ? 4 : DisplayWidth <= 240 ? 3 : DisplayWidth <= 480 ? 2 : 1;
        if (DisplayHeight * zoom > 720 && zoom > 1)
            --zoom;
        DisplayZoom = zoom;
        DrawTarget = ImageDisplayPanel;
        TouchTestMode = 0;
        // This replaces the panel picture, so an Image pointer taken before the call is no longer
        // valid.
        CreateImage(ImageDisplayPanel, int(DisplayWidth), int(DisplayHeight), 0);
        ForgetSpriteTargets(ImageDisplayPanel);
    }
    // The stored pictures have the old size and must be remade before a selection is loaded from
    // them.
    if (PanelCount != 0) {
        RecreatePanelImages();
        SyncSelectedPanel();
    }
    SyncDisplayChoosers();
    UpdatePanelInfoText();
    Settings.Board.PanelName = PanelName;
    Settings.Board.PanelOrientation = PanelOrientation;
    DisplayChanged = 1;
}

// Parses a CS pin list; on success fills pins, count and touch and gives "", else the message.
Text ParseCsPinList(std::u16string_view list, int pins[MaxPanels], int& count, int& touch,
                    Text& normalised) {
    Text s;
    for (char16_t c : TrimSpaces(list))
        if (c != u' ' && c != u'\t')
            s.push_back(UpperAscii(c));
    // Blanks are gone and letters are upper case, so "20, gp21t" becomes "20,GP21T". An empty list
    // is accepted and means a single panel without CS pins.
    normalised = s;
    count = 0;
    touch = 0;
    if (s.empty())
        return Text();
    size_t start = 0;
    for (int i = 0;; ++i) {
        const size_t comma = s.find(u',', start);
        Text field = s.substr(start, comma == Text::npos ? Text::npos : comma - start);
        // Tested before the pin is stored, so the pins array is not written past its end.
        if (i >= MaxPanels)
            return u"CS pins: 8 panels at most";
        // A final T marks the panel that has the touch. Without one it is the first panel; with
        // several the last one wins.
        if (!field.empty() && field.back() == u'T') {
            field.pop_back();
            touch = i;
        }
        if (field.size() >= 2 && field[0] == u'G' && field[1] == u'P')
            field.erase(0, 2);
        bool digits = !field.empty() && field.size() <= 2;
        for (char16_t c : field)
            digits = digits && c >= u'0' && c <= u'9';
        const int64_t n = digits ? LeadingNumber(field) : -1;
        // The number written back must equal the field: GP07 and GP7A are refused.
        if (!digits || n > 29 || Utf8ToText(std::to_string(n)) != field)
            return u"CS pins: GP numbers, e.g. GP20, GP21";
        pins[count++] = int(n);
        if (comma == Text::npos)
            break;
        start = comma + 1;
    }
    if (count < 2)
        return u"CS pins: give 2 or more (one panel needs none)";
    return Text();
}

void SetDisplayCsPins(std::u16string_view list) {
    int pins[MaxPanels] = {};
    int count = 0, touch = 0;
    Text normalised;
    const Text message = ParseCsPinList(list, pins, count, touch, normalised);
    if (!message.empty()) {
        ShowDisplayMessage(message);
        return;
    }
    // Reached only after the whole list has parsed, so a bad list leaves the current pins and
    // panels as they were.
    PanelCount = count;
    TouchPanelIndex = touch;
    LcdCsPinsText = normalised;
    Settings.Board.LcdCsPinsText = normalised;
    for (int i = 0; i < MaxPanels; ++i)
        PanelCsPins[i] = i < count ? pins[i] : 0;
    RecreatePanelImages();
    SyncSelectedPanel();
    DisplayChanged = 1;
    if (count == 0)
        ShowDisplayStatus(u"One panel");
    else
        ShowDisplayStatus(Utf8ToText(std::to_string(count)) +
                          u" panels on one SPI bus: PIN(CS) = 0 picks a panel, 1 lets it go. "
                          u"The touch is on GP" +
                          Utf8ToText(std::to_string(pins[touch])) + u"'s panel");
}

void SelectDefaultVideoPanel() {
    // Acts only while no panel is set, so a panel already chosen is kept.
    if (IsVideoBoard && DisplayWidth == 0)
        SetLcdPanel(u"VGA_1", u"LANDSCAPE");
}

void RecreatePanelImages() {
    // Goes through all the slots, not just PanelCount, because the count may have shrunk since the
    // pictures were made.
    for (int i = 0; i < MaxPanels; ++i) {
        if (PanelImages[i])
            FreeImage(PanelImages[i]);
        PanelImages[i] = 0;
    }
    // The new pictures are blank and none is loaded yet. With the mask at 0, the next
    // SyncSelectedPanel saves nothing into them and loads afresh if a CS pin is low.
    SelectedPanelMask = 0;
    if (DisplayWidth < 1)
        return;
    for (int i = 0; i < PanelCount && i < MaxPanels; ++i)
        PanelImages[i] = CreateNewImage(int(DisplayWidth), int(DisplayHeight), 0);
}

// Bit i stands for panel i: with the first and third CS pins low the mask is 1 + 4 = 5. While the
// pin test is not installed the result is 0.
uint32_t PanelCsLowMask() {
    uint32_t mask = 0;
    for (int i = 0; i < PanelCount && i < MaxPanels; ++i)
        if (PanelCsPinIsLowOutput && PanelCsPinIsLowOutput(PanelCsPins[i]))
            mask |= 1u << i;
    return mask;
}

// Copies the shared picture into every selected panel, so panels whose CS pins were low together
// end up with the same drawing.
void SaveSelectedPanels() {
    const Image* panel = FindImage(ImageDisplayPanel);
    if (SelectedPanelMask == 0 || !panel)
        return;
    for (int i = 0; i < PanelCount && i < MaxPanels; ++i) {
        if (!(SelectedPanelMask & (1u << i)))
            continue;
        if (Image* stored = FindImage(PanelImages[i]))
            RasterBlit(*stored, *panel, 0, 0);
    }
}

void SyncSelectedPanel() {
    if (PanelCount == 0 || DisplayWidth <= 0)
        return;
    const uint32_t mask = PanelCsLowMask();
    if (mask == SelectedPanelMask)
        return;
    // The save relies on the old mask and must run before the new one is stored, or the drawing
    // would go to the wrong panel.
    SaveSelectedPanels();
    SelectedPanelMask = mask;
    for (int i = 0; i < PanelCount && i < MaxPanels; ++i) {
        if (!(mask & (1u << i)))
            continue;
        Image* panel = FindImage(ImageDisplayPanel);
        const Image* stored = FindImage(PanelImages[i]);
        if (panel && stored)
            RasterBlit(*panel, *stored, 0, 0);
        // One picture can show only one panel's contents, so the lowest-numbered selected panel is
        // loaded. With none selected the picture stays as it is.
        break;
    }
    DisplayChanged = 1;
}

int MapPointToTouchPanel(int& x, int& y) {
    if (PanelCount == 0)
        return 1;
    const int64_t w = DisplayWidth * DisplayZoom, h = DisplayHeight * DisplayZoom;
    // Panels lie side by side with 8 pixels between them, below an 18-pixel strip. For panel 1 at
    // width 320 and zoom 2, the point (700, 30) becomes (52, 12). x and y are changed even when
    // the result is 0.
    x = int(x - TouchPanelIndex * (w + 8));
    y -= 18;
    return (x >= 0 && x < w && y >= 0 && y < h) ? 1 : 0;
}

int RequireColourDisplay(std::u16string_view what) {
    // The draw target is checked too, since it may name a picture that has been freed. The error
    // is raised here, so a caller getting 0 only has to stop.
    if (DisplayWidth == 0 || !ImageExists(DrawTarget)) {
        RaiseError(Text(what) +
                   u" needs a display: choose a panel in View > Display, or use OPTION LCDPANEL");
        return 0;
    }
    if (DisplayMonochrome) {
        RaiseError(Text(what) + u" needs a colour display (RGB565 or better), not a monochrome panel");
        return 0;
    }
    return 1;
}

} // namespace tav
