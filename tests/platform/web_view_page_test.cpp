// What a web view serves and lets through: the policy first in every document, its own
// page address and about: pages the only navigations carried out, nothing served for any
// other tavrino: address.
#include <gtest/gtest.h>

#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "platform/ui/web_view_page.h"

using namespace tav;

TEST(WebViewDocument, ThePolicyComesBeforeAnythingThatCouldLoad) {
    const Text policy(WebViewPolicyElement());
    EXPECT_EQ(policy.rfind(u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';", 0), 0u);
    // An element before <head> (here a picture) still comes after the policy.
    const Text early = u"<img src=\"http://example.invalid/x.png\"><html><head></head></html>";
    EXPECT_EQ(WebViewDocument(early), policy + early);
    // A doctype loads nothing and stays first, so the page keeps its rendering mode.
    EXPECT_EQ(WebViewDocument(u"\n<!DOCTYPE html>\n<html><script src=x></script>"),
              u"\n<!DOCTYPE html>" + policy + u"\n<html><script src=x></script>");
    EXPECT_EQ(WebViewDocument(u""), policy);
}

TEST(WebViewDocument, OnlyItsOwnPageAndAboutPagesAreCarriedOut) {
    const Text page = WebViewPageAddress(307, 4);
    EXPECT_EQ(page, u"tavrino:page/307/4");
    const struct {
        const char16_t* url;
        bool allowed;
    } cases[] = {
        {u"tavrino:page/307/4", true},
        {u"about:blank", true},
        {u"ABOUT:srcdoc", true},
        {u"", true},
        {u"tavrino:page/307/3", false}, // an older page
        {u"tavrino:page/307/4/x", false},
        {u"http://192.168.1.50/next", false},
        {u"https://example.invalid/", false},
        {u"data:text/html,<img src=http://example.invalid/>", false},
        {u"javascript:alert(1)", false},
        {u"file:///etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebViewNavigationAllowed(c.url, page), c.allowed) << TextToUtf8(c.url);
    EXPECT_FALSE(WebViewNavigationAllowed(u"tavrino:page/307/4", u""));
}

TEST(HeadlessWebView, ServesTheCurrentPageOnlyAndReportsRefusedNavigations) {
    HeadlessResetUi();
    ASSERT_GE(OpenWindow(1, 0, 0, 400, 300, u"w", 0), 0);
    ASSERT_GE(CreateGadget(GadgetKind::WebView, 7, GadgetParent{1}, 0, 0, 300, 200), 0);
    EXPECT_EQ(HeadlessWebViewAddress(7), u"");
    SetWebViewHtml(7, u"<p>one</p>");
    const Text first = HeadlessWebViewAddress(7);
    SetWebViewHtml(7, u"<p>two</p>");
    const Text second = HeadlessWebViewAddress(7);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetWebViewHtml(7), u"<p>two</p>");
    EXPECT_EQ(HeadlessWebViewRequest(second), Text(WebViewPolicyElement()) + u"<p>two</p>");
    EXPECT_EQ(HeadlessWebViewRequest(first), u"");
    EXPECT_EQ(HeadlessWebViewRequest(u"tavrino:picture.png"), u"");

    FlushEvents();
    EXPECT_TRUE(SimulateWebNavigation(7, second));
    EXPECT_TRUE(SimulateWebNavigation(7, u"about:blank"));
    EXPECT_TRUE(SimulateWebNavigation(7, u"data:text/html,hi"));
    EXPECT_TRUE(SimulateWebNavigation(7, u"http://192.168.1.50/next"));
    WindowEvent e = WaitWindowEvent(0);
    EXPECT_EQ(e.Kind, EventKind::WebNavigate);
    EXPECT_EQ(e.Gadget, 7);
    EXPECT_EQ(e.Data, u"data:text/html,hi");
    e = WaitWindowEvent(0);
    EXPECT_EQ(e.Kind, EventKind::WebNavigate);
    EXPECT_EQ(e.Data, u"http://192.168.1.50/next");
    EXPECT_EQ(WaitWindowEvent(0).Kind, EventKind::None);
    HeadlessResetUi();
}
