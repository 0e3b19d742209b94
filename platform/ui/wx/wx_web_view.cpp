// wx back end: the web view gadget. Pages are served from memory under tavrino: addresses
// (platform/ui/web_view_page.h); the engine may load nothing else, and every navigation it
// is asked for is refused and reported as a WebNavigate event.
#include "platform/ui/web_view_page.h"
#include "platform/ui/wx/wx_internal.h"
#include "platform/ui/wx/wx_web_engine.h"

#include <wx/html/htmlwin.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// What the engine library asks of the program: its pages and its navigation policy.
bool PageAt(const wxString& uri, std::string& document) {
    const Text address = FromWx(uri);
    for (const auto& [gadget, page] : ServedPages) {
        if (page.Address == address) {
            document = page.Document;
            return true;
        }
    }
    return false;
}

bool MayNavigate(int gadget, const wxString& url) {
    auto page = ServedPages.find(gadget);
    const Text address = page == ServedPages.end() ? Text() : page->second.Address;
    return WebViewNavigationAllowed(FromWx(url), address);
}

// The engine library, opened at the first web view shown and kept for the whole run;
// EngineFailure says why when it could not be used.
const WebEngine* Engine = nullptr;
bool EngineTried = false;
wxString EngineFailure;

const WebEngine* LoadWebEngine() {
    if (EngineTried)
        return Engine;
    EngineTried = true;
    static const WebEngineHost host = {ToWx(Text(kWebViewScheme)), PageAt, MayNavigate,
                                       ReportNavigation};
    // Beside the program as installed, else where the build tree made it.
    std::vector<std::string> places;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        places.push_back((self.parent_path() / kWebEngineLibraryName).string());
#ifdef TAV_WEB_ENGINE_BUILT_AT
    places.push_back(TAV_WEB_ENGINE_BUILT_AT);
#endif
    std::string why;
    for (const std::string& place : places) {
        if (!std::filesystem::exists(place, error))
            continue;
        void* library = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            const char* text = dlerror();
            why = text ? text : place + ": cannot be loaded";
            continue;
        }
        auto entry = reinterpret_cast<WebEngineEntry>(dlsym(library, kWebEngineEntryName));
        const WebEngine* engine = entry ? entry(&host) : nullptr;
        if (!engine) {
            why = place + ": not a web view library";
            continue;
        }
        if (!engine->Available()) {
            why = "wx has no browser engine on this system";
            continue;
        }
        Engine = engine;
        return Engine;
    }
    if (why.empty())
        why = std::string(kWebEngineLibraryName) + " is not beside the program";
    EngineFailure = wxString::FromUTF8(why.c_str());
    return nullptr;
}

// The plain HTML view used when the browser engine cannot be: it loads nothing at all.
class PlainHtmlView : public wxHtmlWindow {
public:
    PlainHtmlView(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxHtmlWindow(parent, wxID_ANY, pos, size) {}
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const override {
        return wxHTML_BLOCK;
    }
};

// A web view gadget is made as a plain panel and gets its browser view when the panel is
// first drawn (its window shown): the engine's library is loaded then, a process of the
// engine starts with the view and a view on the screen holds tens of megabytes. The page
// set before then is loaded as soon as the view exists. Without the engine the panel
// says why and shows the page in a plain HTML view.
class WebViewHost : public wxPanel {
public:
    WebViewHost(int gadget, wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxPanel(parent, wxID_ANY, pos, size), Gadget(gadget) {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            // Made after the paint, not inside it: a new native child in a drawing pass
            // would be drawn half made.
            if (!View && !Plain && !MakeAsked) {
                MakeAsked = true;
                CallAfter([this] { MakeView(); });
            }
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent& ev) {
            Arrange();
            ev.Skip();
        });
    }
    wxWindow* EngineView() const { return View; }
    PlainHtmlView* PlainView() const { return Plain; }
    void MakeView() {
        if (View || Plain)
            return;
        auto page = ServedPages.find(Gadget);
        if (const WebEngine* engine = LoadWebEngine()) {
            View = engine->MakeView(this, Gadget, GetClientSize());
            if (page != ServedPages.end())
                engine->Load(View, ToWx(page->second.Address));
            return;
        }
        Message = new wxStaticText(this, wxID_ANY,
                                   "The web page cannot be shown as a browser would show it ("
                                   + EngineFailure + "); a plain view shows it below.");
        Message->SetForegroundColour(*wxRED);
        Plain = new PlainHtmlView(this, wxPoint(0, 0), GetClientSize());
        const int gadget = Gadget;
        Plain->Bind(wxEVT_HTML_LINK_CLICKED, [gadget](wxHtmlLinkEvent& ev) {
            ReportNavigation(gadget, ev.GetLinkInfo().GetHref());
        });
        if (page != ServedPages.end())
            Plain->SetPage(wxString::FromUTF8(page->second.Document.c_str()));
        Arrange();
    }

private:
    void Arrange() {
        const wxSize size = GetClientSize();
        if (View)
            View->SetSize(size);
        if (Plain) {
            Message->Wrap(std::max(size.x - 8, 40));
            const int top = Message->GetBestSize().y + 8;
            Message->SetSize(4, 4, size.x - 8, top - 8);
            Plain->SetSize(0, top, size.x, std::max(size.y - top, 1));
        }
    }
    int Gadget;
    wxWindow* View = nullptr;
    PlainHtmlView* Plain = nullptr;
    wxStaticText* Message = nullptr;
    bool MakeAsked = false;
};

} // namespace

namespace wxui {

wxWindow* CreateWebViewCtrl(int gadget, wxWindow* parent, const wxPoint& pos,
                            const wxSize& size) {
    ServedPages.erase(gadget);
    return new WebViewHost(gadget, parent, pos, size);
}

void ShowWebViewPage(int gadget, wxWindow* ctrl, const Text& html) {
    auto* host = dynamic_cast<WebViewHost*>(ctrl);
    if (!host)
        return;
    ServedPage& page = ServedPages[gadget];
    page.Address = WebViewPageAddress(gadget, ++PageSerial);
    page.Document = TextToUtf8(WebViewDocument(html));
    if (wxWindow* view = host->EngineView())
        Engine->Load(view, ToWx(page.Address));
    else if (PlainHtmlView* plain = host->PlainView())
        plain->SetPage(wxString::FromUTF8(page.Document.c_str()));
}

void ForgetWebViewPage(int gadget) { ServedPages.erase(gadget); }

void NavigateWebView(int gadget, wxWindow* ctrl, const Text& url) {
    auto* host = dynamic_cast<WebViewHost*>(ctrl);
    if (!host)
        return;
    if (wxWindow* view = host->EngineView()) {
        Engine->Load(view, ToWx(url)); // the navigation handler refuses and reports it
    } else if (PlainHtmlView* plain = host->PlainView()) {
        wxHtmlLinkInfo info(ToWx(url));
        wxHtmlLinkEvent ev(plain->GetId(), info);
        ev.SetEventObject(plain);
        plain->GetEventHandler()->ProcessEvent(ev);
    } else if (!WebViewNavigationAllowed(url, Text())) {
        ReportNavigation(gadget, ToWx(url)); // refused as the view would refuse it
    }
}

} // namespace wxui
} // namespace tav
