// SPRITE LOAD's files: a header line "width, count [, height]" and then, for each sprite,
// one line per pixel row, each character a palette colour in hexadecimal; anything else
// (a blank, a short line) is the transparent colour. Lines starting with "'" are comments.
#include "core/parse_state.h"
#include "display/display.h"
#include "display/display_internal.h"

#include <fstream>
#include <string>

namespace tav {

namespace {

// A whole number as the header writes it: leading blanks, an optional sign, "$" hex or "%"
// binary digits, else decimal; reading stops at the first character that does not belong.
// No digits give 0; values saturate far beyond any valid size.
int64_t HeaderNumber(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    int base = 10;
    if (i < field.size() && field[i] == '$') {
        base = 16;
        ++i;
    } else if (i < field.size() && field[i] == '%') {
        base = 2;
        ++i;
    }
    int64_t value = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || digit >= base)
            break;
        value = value > (int64_t(1) << 40) ? value : value * base + digit;
    }
    return negative ? -value : value;
}

// Tabs become blanks and the blanks at the end go.
void PrepareLine(std::string &line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    for (char &c : line)
        if (c == '\t')
            c = ' ';
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
}

bool IsComment(const std::string &line) {
    const size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && line[first] == '\'';
}

} // namespace

void LoadSpriteFile(const Text &pcPath, const Text &name, int first) {
    std::ifstream in(TextToUtf8(pcPath), std::ios::binary);
    if (!in) {
        RaiseError(u"SPRITE LOAD: Tavrino can't read " + name);
        return;
    }
    bool haveHeader = false;
    int64_t width = 0, height = 0, count = 0;
    int current = 0;
    int64_t row = 0, complete = 0;
    const uint32_t transparent = uint32_t(SpriteTransparentColour);
    auto startSprite = [&](int n) {
        current = n;
        row = 0;
        FreeSprite(n);
        SpriteTable[n].width = width;
        SpriteTable[n].height = height;
        SpriteTable[n].pixels.assign(size_t(width) * size_t(height), 0);
    };
    std::string line;
    while (!ErrorPending && std::getline(in, line)) {
        PrepareLine(line);
        if (IsComment(line))
            continue;
        if (!haveHeader) {
            if (line.find_first_not_of(' ') == std::string::npos)
                continue;
            std::vector<std::string_view> fields;
            std::string_view rest = line;
            for (;;) {
                const size_t comma = rest.find(',');
                fields.push_back(rest.substr(0, comma));
                if (comma == std::string_view::npos)
                    break;
                rest.remove_prefix(comma + 1);
            }
            width = HeaderNumber(fields[0]);
            count = fields.size() > 1 ? HeaderNumber(fields[1]) : 0;
            height = fields.size() > 2 ? HeaderNumber(fields[2]) : width;
            if (width < 1 || height < 1 || count < 1 || width > MaxSpriteSide ||
                height > MaxSpriteSide) {
                RaiseError(u"SPRITE LOAD: the first line of " + name +
                           u" must be width, count [, height]");
                return;
            }
            if (first + count - 1 > SpriteCount) {
                RaiseError(u"SPRITE LOAD: " + DecimalText(count) + u" sprites from " +
                           DecimalText(first) + u" goes past 64");
                return;
            }
            haveHeader = true;
            startSprite(first);
            continue;
        }
        if (complete >= count)
            break;
        uint32_t *out = SpriteTable[current].pixels.data() + size_t(row) * size_t(width);
        for (int64_t k = 0; k < width; ++k) {
            const int digit = size_t(k) < line.size() ? HexDigitValue(line[size_t(k)]) : -1;
            out[k] = digit >= 0 ? uint32_t(PaletteColour(digit)) : transparent;
        }
        if (++row == height) {
            ++complete;
            if (complete < count)
                startSprite(current + 1);
        }
    }
    if (!ErrorPending && haveHeader && complete < count) {
        const int64_t loaded = complete + (row > 0 ? 1 : 0);
        WriteDisplayConsoleLine(u"(SPRITE LOAD: " + name + u" has " + DecimalText(loaded) +
                                u" of " + DecimalText(count) + u" sprites)");
    }
}

} // namespace tav
