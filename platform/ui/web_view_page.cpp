/*
 * Builds the address and the document text of a page held in memory, and decides which navigations
 * may proceed. The functions share no state, so the navigation check knows the current page only
 * from the address passed in.
 */
#include "platform/ui/web_view_page.h"

namespace tav {

namespace {

bool IsWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == 0xFEFF;
}

} // namespace

Text WebViewPageAddress(int gadget, int serial) {
    return Text(kWebViewScheme) + u":page/" + Utf8ToText(std::to_string(gadget)) + u"/" +
           Utf8ToText(std::to_string(serial));
}

std::u16string_view WebViewPolicyElement() {
    return u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           u"img-src data:; style-src 'unsafe-inline'\">"
           u"<meta http-equiv=\"x-dns-prefetch-control\" content=\"off\">";
}

Text WebViewDocument(const Text& html) {
    size_t start = 0;
    while (start < html.size() && IsWhiteSpace(html[start]))
        ++start;
    // A doctype is no element and loads nothing; keeping it first keeps the page's mode.
    size_t doctypeEnd = 0;
    // For empty or all-blank html, start equals the size, which substr still accepts, giving an
    // empty view.
    if (StartsWithNoCase(std::u16string_view(html).substr(start), u"<!doctype")) {
        const size_t close = html.find(u'>', start);
        // An unclosed doctype leaves doctypeEnd at 0, so the policy goes before all of html.
        if (close != Text::npos)
            doctypeEnd = close + 1;
    }
    Text out;
    out.reserve(html.size() + 200);
    out.append(html, 0, doctypeEnd);
    out += WebViewPolicyElement();
    out.append(html, doctypeEnd, Text::npos);
    return out;
}

bool WebViewNavigationAllowed(std::u16string_view url, std::u16string_view pageAddress) {
    if (url.empty() || StartsWithNoCase(url, u"about:"))
        return true;
    // The match is exact: with page/3/8 current, page/3/7 is refused.
    return !pageAddress.empty() && url == pageAddress;
}

} // namespace tav
