// GTK's native controls and the pixel sizes the layout gives them. The layout places
// every gadget at a fixed size; GTK's theme pads buttons, combo boxes and text fields
// more than those sizes allow, so their text was cut in half and GTK complained of
// negative content widths. A control given less than it asks for gets the compact style
// (no minimum size, thin padding), so it draws its text inside the given size; check
// boxes and option buttons are widened to their text (their place stays).
#include "platform/ui/wx/wx_internal.h"

#include <wx/toolbar.h>

#ifdef TAV_HAVE_GTK3
#include <gtk/gtk.h>
#endif

namespace tav::wxui {

namespace {
#ifdef TAV_HAVE_GTK3
constexpr const char* kCompactClass = "tav-compact";
constexpr const char* kCompactCss =
    ".tav-compact, .tav-compact button, .tav-compact entry {"
    "  min-height: 0; min-width: 0; padding-top: 0; padding-bottom: 0;"
    "  margin-top: 0; margin-bottom: 0; }"
    "button.tav-compact, .tav-compact button { padding-left: 2px; padding-right: 2px; }"
    "entry.tav-compact, .tav-compact entry { padding-left: 3px; padding-right: 3px; }"
    // Toolbar buttons as narrow as their picture or text: the theme's padding pushed the
    // console's Font and Colours, and at the main window's smallest width Step, Step Over
    // and Trace, behind the overflow arrow.
    "toolbar { padding: 0 2px; -GtkToolbar-space-size: 8; }"
    "toolbar toolbutton { -GtkToolButton-icon-spacing: 1; }"
    "toolbar toolbutton > button { padding: 1px 6px; margin: 0; min-width: 0; }"
    "toolbar toolbutton label { padding: 0; margin: 0; }";
#endif
} // namespace

void InstallCompactControlStyle() {
#ifdef TAV_HAVE_GTK3
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return;
    GtkCssProvider* provider = gtk_css_provider_new();
    if (gtk_css_provider_load_from_data(provider, kCompactCss, -1, nullptr))
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
#endif
}

void FitNativeControl(GadgetKind kind, wxWindow* ctrl) {
    if (!ctrl)
        return;
    switch (kind) {
    case GadgetKind::CheckBox:
    case GadgetKind::Option: {
        // The whole label is shown: the box grows to the right, never moves.
        const int wanted = ctrl->GetBestSize().x;
        const wxSize size = ctrl->GetSize();
        if (size.x > 1 && size.x < wanted)
            ctrl->SetSize(wanted, size.y);
        break;
    }
    case GadgetKind::Spin:
#ifdef TAV_HAVE_GTK3
        // The two buttons of a spin box take half its width in the theme: at the layout's
        // sizes GTK found no room for the number and complained each time it was drawn.
        if (GtkWidget* widget = static_cast<GtkWidget*>(ctrl->GetHandle()))
            gtk_style_context_add_class(gtk_widget_get_style_context(widget), kCompactClass);
        ctrl->InvalidateBestSize();
#endif
        break;
    case GadgetKind::Button:
    case GadgetKind::Combo:
    case GadgetKind::TextField: {
#ifdef TAV_HAVE_GTK3
        GtkWidget* widget = static_cast<GtkWidget*>(ctrl->GetHandle());
        if (!widget || gtk_style_context_has_class(gtk_widget_get_style_context(widget),
                                                   kCompactClass))
            break;
        const wxSize best = ctrl->GetBestSize(), size = ctrl->GetSize();
        if (size.y < best.y || size.x < best.x) {
            gtk_style_context_add_class(gtk_widget_get_style_context(widget), kCompactClass);
            ctrl->InvalidateBestSize();
        }
#endif
        break;
    }
    default:
        break;
    }
}

int NativeTextWidth(wxWindow* ctrl, const wxString& text) {
#ifdef TAV_HAVE_GTK3
    // Measured as the control draws it: with its own font and the screen's resolution.
    if (GtkWidget* widget = ctrl ? static_cast<GtkWidget*>(ctrl->GetHandle()) : nullptr) {
        PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.utf8_str());
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        g_object_unref(layout);
        return width;
    }
#endif
    if (!ctrl)
        return 0;
    wxClientDC dc(ctrl);
    dc.SetFont(ctrl->GetFont());
    return dc.GetTextExtent(text).x;
}

int NativeNeededWidth(wxWindow* ctrl) {
#ifdef TAV_HAVE_GTK3
    // The toolkit's natural width of the control in the style it has (wx's best size of a
    // button has a floor of the standard button's width, whatever its text).
    if (GtkWidget* widget = ctrl ? static_cast<GtkWidget*>(ctrl->GetHandle()) : nullptr) {
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(widget, &minimum, &natural);
        return natural;
    }
#endif
    if (!ctrl)
        return 0;
    ctrl->InvalidateBestSize();
    return ctrl->GetBestSize().x;
}

bool NativeToolRect(wxToolBar* bar, int pos, wxRect& rect) {
#ifdef TAV_HAVE_GTK3
    GtkToolbar* gtkBar = bar ? bar->GTKGetToolbar() : nullptr;
    if (!gtkBar || pos < 0 || pos >= gtk_toolbar_get_n_items(gtkBar))
        return false;
    GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(gtkBar, pos));
    // A tool that did not fit is taken off the bar into the overflow menu: no longer a
    // visible child of it.
    if (!item || !gtk_widget_get_child_visible(item) || !gtk_widget_get_mapped(item))
        return false;
    GtkAllocation a;
    gtk_widget_get_allocation(item, &a);
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(item, GTK_WIDGET(gtkBar), 0, 0, &x, &y))
        return false;
    GdkWindow* barWindow = gtk_widget_get_window(GTK_WIDGET(gtkBar));
    if (!barWindow)
        return false;
    GtkAllocation barAlloc;
    gtk_widget_get_allocation(GTK_WIDGET(gtkBar), &barAlloc);
    int originX = 0, originY = 0;
    gdk_window_get_origin(barWindow, &originX, &originY);
    // Without a window of its own the bar's allocation counts from its parent's window.
    if (!gtk_widget_get_has_window(GTK_WIDGET(gtkBar))) {
        originX += barAlloc.x;
        originY += barAlloc.y;
    }
    rect = wxRect(originX + x, originY + y, a.width, a.height);
    return true;
#else
    (void)bar;
    (void)pos;
    (void)rect;
    return false;
#endif
}

} // namespace tav::wxui
