/*
 * Splits the list, sorts it and wraps it; the sort must come before the repeat check, which
 * compares neighbours only.
 */
#include "core/word_list.h"

#include <algorithm>
#include <vector>

namespace tav {

Text FormatWordList(std::u16string_view words) {
    std::vector<Text> list;
    size_t start = 0;
    // With start equal to the size one more turn runs on an empty piece, which the empty test
    // drops.
    while (start <= words.size()) {
        size_t bar = words.find(u'|', start);
        if (bar == std::u16string_view::npos)
            bar = words.size();
        const std::u16string_view word = TrimSpaces(words.substr(start, bar - start));
        if (!word.empty() && !EqualsNoCase(word, u"REM"))
            list.emplace_back(word);
        start = bar + 1;
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Text &a, const Text &b) { return LowerText(a) < LowerText(b); });
    Text result, line;
    const Text *previous = nullptr;
    for (const Text &word : list) {
        if (previous && *previous == word)
            continue;
        previous = &word;
        // The 2 counts the comma and blank: 62 characters take a word of 6 (70 in all), but a word
        // of 7 starts a new line.
        if (line.size() + 2 + word.size() > 70) {
            result += u"    " + line + u"\r\n";
            line.clear();
        }
        if (!line.empty())
            line += u", ";
        line += word;
    }
    if (!line.empty())
        result += u"    " + line + u"\r\n";
    return result;
}

} // namespace tav
