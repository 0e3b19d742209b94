// wx back end: the web view gadget. Pages are served from memory under tavrino: addresses
// (platform/ui/web_view_page.h); the engine may load nothing else, and every navigation it
// is asked for is refused and reported as a WebNavigate event.
#include "platform/ui/web_view_page.h"
#include "platform/ui/wx/wx_internal.h"

#include <wx/filesys.h>
#include <wx/html/htmlwin.h>
#include <wx/mstream.h>
#include <wx/webview.h>

#include <dlfcn.h>

#include <map>

namespace tav {

using namespace wxui;

namespace {

// What each web view gadget shows: its page's address and the document served there.
struct ServedPage {
    Text Address;
    std::string Document; // UTF-8
};
std::map<int, ServedPage> ServedPages;
int PageSerial = 0;

void ReportNavigation(int gadget, const wxString& url) {
    WindowEvent e = GadgetEvent(gadget, EventType::None);
    e.Kind = EventKind::WebNavigate;
    e.Data = FromWx(url);
    Push(e);
}

// Answers the engine's requests for tavrino: addresses: a gadget's current page, or an
// empty text for anything else (a picture or frame the page names there).
class PageSchemeHandler : public wxWebViewHandler {
public:
    PageSchemeHandler() : wxWebViewHandler(ToWx(Text(kWebViewScheme))) {}
    wxFSFile* GetFile(const wxString& uri) override {
        const Text address = FromWx(uri);
        wxMemoryOutputStream out;
        wxString mime = "text/plain";
        for (const auto& [gadget, page] : ServedPages) {
            if (page.Address == address) {
                out.Write(page.Document.data(), page.Document.size());
                mime = "text/html";
                break;
            }
        }
        return new wxFSFile(new wxMemoryInputStream(out), uri, mime, wxEmptyString,
                            wxDateTime::Now());
    }
};

// The browser engine answers a scheme through the view that first registered it, for as
// long as the process lives, so that view must never go: one hidden view, made with the
// first web view gadget, registers the handler and stays until the toolkit closes. The
// pages of every shown view are served from ServedPages through it.
wxFrame* AnchorFrame = nullptr;

void EnsurePageScheme() {
    if (AnchorFrame)
        return;
    AnchorFrame = new wxFrame(nullptr, wxID_ANY, "Tavrino pages", wxDefaultPosition,
                              wxSize(16, 16), wxFRAME_NO_TASKBAR);
    AnchorFrame->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& ev) {
        if (ev.GetEventObject() == AnchorFrame)
            AnchorFrame = nullptr;
        ev.Skip();
    });
    wxWebView* anchor = wxWebView::New(AnchorFrame, wxID_ANY, "about:blank");
    anchor->RegisterHandler(wxSharedPtr<wxWebViewHandler>(new PageSchemeHandler));
}

// The engine's own switches, for what a page could do beyond showing itself: scripts
// (the policy forbids them too), DNS prefetching and link pings. Reached through the
// symbols the web view library already loaded, so the build needs no engine headers.
void SwitchOffEngineExtras(wxWebView* view) {
    using SettingsOf = void* (*)(void*);
    using SetFlag = void (*)(void*, int);
    auto settingsOf = reinterpret_cast<SettingsOf>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
    void* native = view->GetNativeBackend();
    if (!settingsOf || !native)
        return;
    void* settings = settingsOf(native);
    if (!settings)
        return;
    for (const char* name : {"webkit_settings_set_enable_javascript",
                             "webkit_settings_set_enable_dns_prefetching",
                             "webkit_settings_set_enable_plugins",
                             "webkit_settings_set_enable_java"}) {
        if (auto set = reinterpret_cast<SetFlag>(dlsym(RTLD_DEFAULT, name)))
            set(settings, 0);
    }
}

// The plain HTML view used when no browser engine is available: it loads nothing at all.
class PlainHtmlView : public wxHtmlWindow {
public:
    PlainHtmlView(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxHtmlWindow(parent, wxID_ANY, pos, size) {}
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const override {
        return wxHTML_BLOCK;
    }
};

// The browser engine's view made inside its own view: a process of the engine starts
// with it and a view on the screen holds tens of megabytes, so a web view gadget is made
// as a plain panel and gets its engine view when the panel is first drawn (its window
// shown). The page set before then is loaded as soon as the view exists.
class WebViewHost : public wxPanel {
public:
    WebViewHost(int gadget, wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxPanel(parent, wxID_ANY, pos, size), Gadget(gadget) {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            // Made after the paint, not inside it: a new native child in a drawing pass
            // would be drawn half made.
            if (!View && !MakeAsked) {
                MakeAsked = true;
                CallAfter([this] { MakeView(); });
            }
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent& ev) {
            if (View)
                View->SetSize(GetClientSize());
            ev.Skip();
        });
    }
    wxWebView* EngineView() const { return View; }
    void MakeView() {
        if (View)
            return;
        EnsurePageScheme();
        View = wxWebView::New(this, wxID_ANY, "about:blank", wxPoint(0, 0), GetClientSize());
        View->EnableContextMenu(false);
        SwitchOffEngineExtras(View);
        const int gadget = Gadget;
        View->Bind(wxEVT_WEBVIEW_NAVIGATING, [gadget](wxWebViewEvent& ev) {
            auto page = ServedPages.find(gadget);
            const Text address = page == ServedPages.end() ? Text() : page->second.Address;
            if (WebViewNavigationAllowed(FromWx(ev.GetURL()), address))
                return;
            ev.Veto();
            ReportNavigation(gadget, ev.GetURL());
        });
        // No new windows: the address asked for is reported like any other navigation.
        View->Bind(wxEVT_WEBVIEW_NEWWINDOW,
                   [gadget](wxWebViewEvent& ev) { ReportNavigation(gadget, ev.GetURL()); });
        auto page = ServedPages.find(gadget);
        if (page != ServedPages.end())
            View->LoadURL(ToWx(page->second.Address));
    }

private:
    int Gadget;
    wxWebView* View = nullptr;
    bool MakeAsked = false;
};

} // namespace

namespace wxui {

wxWindow* CreateWebViewCtrl(int gadget, wxWindow* parent, const wxPoint& pos,
                            const wxSize& size) {
    ServedPages.erase(gadget);
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
        auto* hw = new PlainHtmlView(parent, pos, size);
        hw->Bind(wxEVT_HTML_LINK_CLICKED, [gadget](wxHtmlLinkEvent& ev) {
            ReportNavigation(gadget, ev.GetLinkInfo().GetHref());
        });
        return hw;
    }
    return new WebViewHost(gadget, parent, pos, size);
}

void ShowWebViewPage(int gadget, wxWindow* ctrl, const Text& html) {
    if (auto* host = dynamic_cast<WebViewHost*>(ctrl)) {
        ServedPage& page = ServedPages[gadget];
        page.Address = WebViewPageAddress(gadget, ++PageSerial);
        page.Document = TextToUtf8(WebViewDocument(html));
        if (wxWebView* wv = host->EngineView())
            wv->LoadURL(ToWx(page.Address));
    } else if (auto* hw = dynamic_cast<wxHtmlWindow*>(ctrl)) {
        hw->SetPage(ToWx(html));
    }
}

void ForgetWebViewPage(int gadget) { ServedPages.erase(gadget); }

void NavigateWebView(int gadget, wxWindow* ctrl, const Text& url) {
    if (auto* host = dynamic_cast<WebViewHost*>(ctrl)) {
        if (wxWebView* wv = host->EngineView())
            wv->LoadURL(ToWx(url)); // the navigation handler refuses and reports it
        else if (!WebViewNavigationAllowed(url, Text()))
            ReportNavigation(gadget, ToWx(url)); // refused as the view would refuse it
    } else {
        wxHtmlLinkInfo info(ToWx(url));
        wxHtmlLinkEvent ev(ctrl->GetId(), info);
        ev.SetEventObject(ctrl);
        ctrl->GetEventHandler()->ProcessEvent(ev);
    }
}

} // namespace wxui
} // namespace tav
