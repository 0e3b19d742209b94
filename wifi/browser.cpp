// The Web Browser window (17): the address box, Go, the status line, the page and the
// raw request and reply. Its page gadget shows only what the program answered; a link
// the user follows comes back here and becomes the next request to the program.
#include "core/ids.h"
#include "core/settings_record.h"
#include "interpreter/interrupt_sources.h"
#include "platform/ui/ui.h"
#include "wifi/web_server.h"

namespace tav {

namespace {

// The position just after "<head" or "<head ...>" (not "<header>"); npos when none.
size_t AfterHeadTag(const Text& lower) {
    for (size_t at = lower.find(u"<head"); at != Text::npos; at = lower.find(u"<head", at + 1)) {
        const size_t next = at + 5;
        if (next >= lower.size())
            return Text::npos;
        const char16_t c = lower[next];
        if (c != u'>' && c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'/')
            continue;
        const size_t close = lower.find(u'>', next);
        return close == Text::npos ? Text::npos : close + 1;
    }
    return Text::npos;
}

} // namespace

int OnBrowserNavigate(const Text& url) {
    if (url.empty() || StartsWithNoCase(url, u"about:"))
        return 1;
    const Text& ip = Settings.Wifi.WifiIp;
    const Text board = u"http://" + ip;
    if (!ip.empty() && StartsWithNoCase(url, board)) {
        Text rest = url.substr(board.size());
        // Only the board itself: http://192.168.1.500/ is another host.
        if (rest.empty() || rest[0] == u'/' || rest[0] == u':' || rest[0] == u'?' ||
            rest[0] == u'#') {
            if (!rest.empty() && rest[0] == u':') {
                size_t slash = rest.find(u'/');
                rest = slash == Text::npos ? Text(u"/") : rest.substr(slash);
            }
            BrowserGet(rest.empty() ? Text(u"/") : rest);
            return 0;
        }
    }
    SetBrowserStatus(u"Tavrino's browser only reaches the WebMite (http://" + ip + u"), not " +
                     url);
    return 0;
}

void ShowWebBrowserWindow(int show) {
    if (!WindowExists(WindowWebBrowser))
        return;
    if (!show) {
        HideWindow(WindowWebBrowser, true);
        return;
    }
    if (GetWindowState(WindowWebBrowser) == WindowState::Minimized)
        SetWindowState(WindowWebBrowser, WindowState::Normal);
    HideWindow(WindowWebBrowser, false);
    ActivateWindow(WindowWebBrowser);
    SetGadgetText(GadgetBrowserHost, u"http://" + Settings.Wifi.WifiIp);
    UpdateBrowserHint();
}

void SetBrowserStatus(const Text& text) { SetGadgetText(GadgetBrowserHint, text); }

void UpdateBrowserHint() {
    if (!GadgetExists(GadgetBrowserHint))
        return;
    const Text shown = GetGadgetText(GadgetBrowserHint);
    if (!TcpInterruptSub.empty()) {
        // Whatever an earlier run's request got, this program's server now listens.
        if (shown != kBrowserReadyHint)
            SetBrowserStatus(kBrowserReadyHint);
    } else if (shown == kBrowserReadyHint) {
        SetBrowserStatus(kBrowserStartHint);
    }
}

void ShowBrowserRawText(const Text& text) {
    Text out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows becomes CR LF
        if (text[i] == u'\n')
            out += u'\r';
        out += text[i];
    }
    SetGadgetText(GadgetBrowserExchange, out);
}

Text WithBrowserBase(const Text& html, std::u16string_view ip) {
    const Text base = u"<base href=\"http://" + Text(ip) + u"/\">";
    const size_t at = AfterHeadTag(LowerText(html));
    if (at == Text::npos)
        return base + html;
    Text out = html;
    out.insert(at, base);
    return out;
}

void ShowBrowserPage(const Text& html) {
    SetWebViewHtml(GadgetBrowserView, WithBrowserBase(html, Settings.Wifi.WifiIp));
}

void BrowserGoPressed() { BrowserGet(GetGadgetText(GadgetBrowserAddress)); }

bool HandleWebBrowserGadget(int gadget, EventType type) {
    if (GadgetWindow(gadget) != WindowWebBrowser)
        return false;
    if (gadget == GadgetBrowserGo && type == EventType::LeftClick)
        BrowserGoPressed();
    // The address box, the tabs, the page and the raw box: read when Go is pressed.
    return true;
}

} // namespace tav
