// The browser engine's half of the web view gadget, in a library of its own that the
// program loads when the first web view is shown: WebKitGTK, its JavaScript engine and
// their libraries (some hundred of them, tens of megabytes) are then mapped only by the
// program that shows a web page, not at every start.
//
// The program opens the library, asks its entry for the engine with what the engine needs
// of the program, and makes every view through it. The two halves are built together from
// one tree, so the records below are passed as they are.
#pragma once
#include <wx/string.h>

#include <string>

class wxWindow;
class wxSize;

namespace tav::wxui {

// What the program does for the engine's views.
struct WebEngineHost {
    wxString Scheme; // of the program's own pages
    // The document served at a tavrino: address; false when nothing is served there.
    bool (*PageAt)(const wxString& address, std::string& document);
    // Whether a gadget's view may go to the address; a navigation refused is vetoed and
    // then passed to Refused (new windows too, which are never opened).
    bool (*MayNavigate)(int gadget, const wxString& address);
    void (*Refused)(int gadget, const wxString& address);
};

// What the engine library offers.
struct WebEngine {
    // False when the library's wx has no browser engine to make views with.
    bool (*Available)();
    // A browser view filling parent's client area, showing about:blank.
    wxWindow* (*MakeView)(wxWindow* parent, int gadget, const wxSize& size);
    void (*Load)(wxWindow* view, const wxString& address);
};

// The library's entry point, a plain C name so that the program can find it.
using WebEngineEntry = const WebEngine* (*)(const WebEngineHost* host);
inline constexpr const char* kWebEngineEntryName = "TavrinoWebEngine";
inline constexpr const char* kWebEngineLibraryName = "tavrino-webview.so";

} // namespace tav::wxui
