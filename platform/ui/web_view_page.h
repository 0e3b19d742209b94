// What a web view gadget serves and lets through, shared by both toolkit back ends.
//
// A page is never handed to the browser engine as text with a network base: it is served
// from memory under its own address of the "tavrino:" scheme, as a document whose very
// first element is a content-security policy that lets nothing load (no script, frame,
// style sheet, font or picture from anywhere but data: pictures and inline styles). The
// only navigations the engine may carry out are to that address and to about: pages; any
// other is refused and reported to the program as a WebNavigate event, and a request for
// any other tavrino: address is answered with nothing.
#pragma once
#include <string_view>

#include "core/text.h"

namespace tav {

// The scheme of the addresses a web view serves its pages under.
constexpr std::u16string_view kWebViewScheme = u"tavrino";

// The address of a gadget's page number serial: "tavrino:page/<gadget>/<serial>". Every
// page shown gets a new serial, so the engine never shows an old page from its cache.
Text WebViewPageAddress(int gadget, int serial);
// The document served for html: a leading <!DOCTYPE ...> (kept first, as it loads nothing),
// then the policy, then the rest of html.
Text WebViewDocument(const Text& html);
// The policy element that WebViewDocument puts in front.
std::u16string_view WebViewPolicyElement();
// Whether the engine may carry out a navigation to url while pageAddress is the page the
// gadget is loading: only that address, about: pages and the empty address.
bool WebViewNavigationAllowed(std::u16string_view url, std::u16string_view pageAddress);

} // namespace tav
