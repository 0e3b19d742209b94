// GTK's native controls and the pixel sizes the layout gives them. The layout places
// every gadget at a fixed size; GTK's theme pads buttons, combo boxes and text fields
// more than those sizes allow, so their text was cut in half and GTK complained of
// negative content widths. A control given less than it asks for gets the compact style
// (no minimum size, thin padding), so it draws its text inside the given size; check
// boxes and option buttons are widened to their text (their place stays).
#include "platform/ui/wx/wx_internal.h"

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
    "entry.tav-compact, .tav-compact entry { padding-left: 3px; padding-right: 3px; }";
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
    case GadgetKind::Button:
    case GadgetKind::Combo:
    case GadgetKind::TextField:
    case GadgetKind::Spin: {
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

} // namespace tav::wxui
