#include "core/value.h"

#include "core/parse_state.h"

namespace tav {

int ExpectNumber(const Value& v) {
    if (v.type != ValueString)
        return 1;
    RaiseError(u"Expected a number");
    return 0;
}

int ExpectString(const Value& v) {
    if (v.type == ValueString)
        return 1;
    RaiseError(u"Expected a string");
    return 0;
}

int CompareText(std::u16string_view a, std::u16string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareValues(const Value& a, const Value& b) {
    if ((a.type == ValueString) != (b.type == ValueString)) {
        RaiseError(u"Cannot compare a string with a number");
        return 0;
    }
    if (a.type == ValueString)
        return CompareText(a.text, b.text);
    if (a.type == ValueInteger && b.type == ValueInteger)
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    if (a.number < b.number)
        return -1;
    if (a.number > b.number)
        return 1;
    return 0;
}

} // namespace tav
