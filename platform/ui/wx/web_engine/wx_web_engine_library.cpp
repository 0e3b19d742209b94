// The browser engine library (see wx_web_engine.h): wx's web view on WebKitGTK, loaded by
// the program at its first web view. Pages come only from the program, under tavrino:
// addresses; every other navigation is refused and handed back to the program.
#include "platform/ui/wx/wx_web_engine.h"

#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/webview.h>

#include <dlfcn.h>

namespace {

using tav::wxui::WebEngine;
using tav::wxui::WebEngineHost;

const WebEngineHost* Host = nullptr;

// Answers the engine's requests for tavrino: addresses: a gadget's current page, or an
// empty text for anything else (a picture or frame the page names there).
class PageSchemeHandler : public wxWebViewHandler {
public:
    PageSchemeHandler() : wxWebViewHandler(Host->Scheme) {}
    wxFSFile* GetFile(const wxString& uri) override {
        std::string document;
        wxMemoryOutputStream out;
        wxString mime = "text/plain";
        if (Host->PageAt(uri, document)) {
            out.Write(document.data(), document.size());
            mime = "text/html";
        }
        return new wxFSFile(new wxMemoryInputStream(out), uri, mime, wxEmptyString,
                            wxDateTime::Now());
    }
};

// The browser engine answers a scheme through the view that first registered it, for as
// long as the process lives, so that view must never go: one hidden view, made with the
// first web view, registers the handler and stays until the toolkit closes.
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
// (the policy forbids them too), DNS prefetching and link pings. Found among the
// libraries this one brought in, so the build needs no engine headers.
void SwitchOffEngineExtras(wxWebView* view) {
    Dl_info self;
    if (!dladdr(reinterpret_cast<void*>(&SwitchOffEngineExtras), &self) || !self.dli_fname)
        return;
    void* library = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    using SettingsOf = void* (*)(void*);
    using SetFlag = void (*)(void*, int);
    auto settingsOf =
        reinterpret_cast<SettingsOf>(dlsym(library, "webkit_web_view_get_settings"));
    void* native = view->GetNativeBackend();
    void* settings = settingsOf && native ? settingsOf(native) : nullptr;
    if (settings) {
        for (const char* name : {"webkit_settings_set_enable_javascript",
                                 "webkit_settings_set_enable_dns_prefetching",
                                 "webkit_settings_set_enable_plugins",
                                 "webkit_settings_set_enable_java"}) {
            if (auto set = reinterpret_cast<SetFlag>(dlsym(library, name)))
                set(settings, 0);
        }
    }
    dlclose(library); // only the count taken above: the library stays
}

bool Available() { return wxWebView::IsBackendAvailable(wxWebViewBackendDefault); }

wxWindow* MakeView(wxWindow* parent, int gadget, const wxSize& size) {
    EnsurePageScheme();
    wxWebView* view = wxWebView::New(parent, wxID_ANY, "about:blank", wxPoint(0, 0), size);
    view->EnableContextMenu(false);
    SwitchOffEngineExtras(view);
    view->Bind(wxEVT_WEBVIEW_NAVIGATING, [gadget](wxWebViewEvent& ev) {
        if (Host->MayNavigate(gadget, ev.GetURL()))
            return;
        ev.Veto();
        Host->Refused(gadget, ev.GetURL());
    });
    // No new windows: the address asked for is reported like any other navigation.
    view->Bind(wxEVT_WEBVIEW_NEWWINDOW,
               [gadget](wxWebViewEvent& ev) { Host->Refused(gadget, ev.GetURL()); });
    return view;
}

void Load(wxWindow* view, const wxString& address) {
    static_cast<wxWebView*>(view)->LoadURL(address);
}

const WebEngine Engine = {Available, MakeView, Load};

} // namespace

extern "C" __attribute__((visibility("default"))) const WebEngine*
TavrinoWebEngine(const WebEngineHost* host) {
    Host = host;
    return &Engine;
}
