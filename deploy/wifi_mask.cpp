/*
 * Hides the password in OPTION WIFI text: MaskWifiPassword finds the two words in any letter case
 * with FindNoCase, steps over the network name and then the password with SkipArgument, and
 * overwrites the password in a copy of the line.
 */
#include "deploy/wifi_mask.h"

#include "core/text.h"

namespace tav {

namespace {

size_t FindNoCase(const std::string &hay, const std::string &needle, size_t from) {
    if (needle.size() > hay.size())
        return std::string::npos;
    for (size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (EqualsNoCase(std::string_view(hay).substr(i, needle.size()), needle))
            return i;
    return std::string::npos;
}

// Skips one argument (a quoted string or anything up to a comma) from pos.
size_t SkipArgument(const std::string &s, size_t pos) {
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    if (pos < s.size() && s[pos] == '"') {
        // A quote with no partner takes the rest of the text, so a password cut off before its
        // closing quote is still masked.
        size_t close = s.find('"', pos + 1);
        return close == std::string::npos ? s.size() : close + 1;
    }
    while (pos < s.size() && s[pos] != ',')
        ++pos;
    return pos;
}

} // namespace

std::string MaskWifiPassword(const std::string &line) {
    std::string out = line;
    size_t at = 0;
    while ((at = FindNoCase(out, "OPTION", at)) != std::string::npos) {
        size_t p = at + 6;
        while (p < out.size() && out[p] == ' ')
            ++p;
        // The search may hit WIFI further along; only a hit exactly at p counts as this OPTION's
        // keyword.
        if (FindNoCase(out, "WIFI", p) != p) {
            at = p;
            continue;
        }
        p = SkipArgument(out, p + 4); // the network name
        while (p < out.size() && out[p] == ' ')
            ++p;
        if (p >= out.size() || out[p] != ',') {
            at = p;
            continue;
        }
        ++p;
        while (p < out.size() && out[p] == ' ')
            ++p;
        size_t end = SkipArgument(out, p);
        bool quoted = p < out.size() && out[p] == '"';
        // The mask has a fixed width, so "abc" and a longer password both show as "********".
        std::string mask = quoted ? "\"********\"" : "********";
        if (end > p)
            out.replace(p, end - p, mask);
        at = p + mask.size();
    }
    return out;
}

} // namespace tav
