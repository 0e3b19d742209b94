// The simulated web server's texts: the reply header, {expression} fields in served pages,
// and how the browser splits and shows a reply.
#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "interpreter/variables.h"
#include "support/statement.h"
#include "wifi/web_server.h"

using namespace tav;

TEST(HttpReplyHeader, StatusLineTypeAndLengthEachEndedByCrlf) {
    EXPECT_EQ(HttpReplyHeader(200, u"text/html", 5),
              u"HTTP/1.1 200 OK\r\nServer: WebMite\r\nContent-Type: text/html\r\n"
              u"Content-Length: 5\r\nConnection: close\r\n\r\n");
    // No type: no Content-Type line. An unknown code has no reason, its blank stays.
    EXPECT_EQ(HttpReplyHeader(418, u"", 0),
              u"HTTP/1.1 418 \r\nServer: WebMite\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const struct {
        int code;
        const char16_t* line;
    } reasons[] = {{201, u"HTTP/1.1 201 Created\r\n"},
                   {204, u"HTTP/1.1 204 No Content\r\n"},
                   {301, u"HTTP/1.1 301 Moved Permanently\r\n"},
                   {304, u"HTTP/1.1 304 Not Modified\r\n"},
                   {401, u"HTTP/1.1 401 Unauthorized\r\n"},
                   {404, u"HTTP/1.1 404 Not Found\r\n"},
                   {500, u"HTTP/1.1 500 Internal Server Error\r\n"},
                   {503, u"HTTP/1.1 503 Service Unavailable\r\n"},
                   {-1, u"HTTP/1.1 -1 \r\n"}};
    for (const auto& r : reasons)
        EXPECT_EQ(HttpReplyHeader(r.code, u"", 0).rfind(r.line, 0), 0u) << r.code;
}

TEST(BrowserReply, SplitAndShownAsTheBrowserReadsIt) {
    const struct {
        const char16_t* reply;
        const char16_t* status;
        const char16_t* type;
        const char16_t* page;
    } cases[] = {
        // A header: the last Content-Type line wins, in lower case; html shows as it is.
        {u"HTTP/1.1 200 OK\r\ncontent-TYPE:  Text/Plain \r\nContent-Type: Text/HTML\r\n\r\nhi",
         u"HTTP/1.1 200 OK", u"text/html", u"hi"},
        // A type that is no HTML: preformatted and escaped, even when it starts with "<".
        {u"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n<b>a & b</b>", u"HTTP/1.1 200 OK",
         u"text/plain", u"<pre>&lt;b&gt;a &amp; b&lt;/b&gt;</pre>"},
        // Status only: the escaped status line as the heading.
        {u"HTTP/1.1 404 Not Found\r\n\r\n", u"HTTP/1.1 404 Not Found", u"",
         u"<h3>HTTP/1.1 404 Not Found</h3>"},
        // No header: the whole reply; HTML when it starts with "<" after blanks.
        {u"  \r\n<p>x</p>", u"(no HTTP header)", u"", u"  \r\n<p>x</p>"},
        {u"temp=21.5 <ok>", u"(no HTTP header)", u"", u"<pre>temp=21.5 &lt;ok&gt;</pre>"},
        // "HTTP/" without the empty line is no header either.
        {u"HTTP/1.1 200 OK\r\n", u"(no HTTP header)", u"", u"<pre>HTTP/1.1 200 OK\r\n</pre>"},
        {u"", u"(no HTTP header)", u"", u"<p><i>The connection was closed with no reply.</i></p>"},
    };
    for (const auto& c : cases) {
        const BrowserReply parts = ParseBrowserReply(c.reply);
        EXPECT_EQ(parts.StatusLine, c.status) << TextToUtf8(c.reply);
        EXPECT_EQ(parts.ContentType, c.type) << TextToUtf8(c.reply);
        EXPECT_EQ(BrowserReplyPage(c.reply, parts), c.page) << TextToUtf8(c.reply);
    }
}

TEST(BrowserPage, BaseElementGoesRightAfterTheHeadTagOrInFront) {
    const Text base = u"<base href=\"http://192.168.1.50/\">";
    EXPECT_EQ(WithBrowserBase(u"<HTML><HEAD lang=en><title>t</title>", u"192.168.1.50"),
              u"<HTML><HEAD lang=en>" + base + u"<title>t</title>");
    EXPECT_EQ(WithBrowserBase(u"<p>no head</p>", u"192.168.1.50"), base + u"<p>no head</p>");
    // <header> is no head.
    EXPECT_EQ(WithBrowserBase(u"<header>x</header>", u"192.168.1.50"),
              base + u"<header>x</header>");
}

namespace {

class PageFields : public ::testing::Test {
protected:
    void SetUp() override {
        ResetVariables(false);
        ASSERT_EQ(test::StatementMessage(u"x$ = \"World\""), u"");
        ASSERT_EQ(test::StatementMessage(u"n = 2.5"), u"");
    }
};

} // namespace

TEST_F(PageFields, FieldsAreFilledAndWhatIsNoFieldStays) {
    EXPECT_EQ(ExpandPageExpressions(u"<p>{1+1} {x$}, {n * 2}{LEFT$(x$, 2)}</p>"),
              u"<p>2 World, 5Wo</p>");
    // Blank fields, CSS and script blocks (";", a line feed, a nested brace) and an unclosed
    // brace are left as text.
    const Text css = u"<style>p { color: red; } {}</style>{ }{a;b}{\nx$}{{x$}}{x$";
    EXPECT_EQ(ExpandPageExpressions(css),
              u"<style>p { color: red; } {}</style>{ }{a;b}{\nx$}{World}{x$");
}

TEST_F(PageFields, AFailingFieldStaysAndTheCallersStateIsKept) {
    SetStatementText(u"PAGE 1, \"index.html\"");
    ParsePosition = 6;
    ErrorMessage = u"earlier";
    EXPECT_EQ(ExpandPageExpressions(u"a {nosuchfn(1)} b {1 2} c {x$}"),
              u"a {nosuchfn(1)} b {1 2} c World");
    EXPECT_EQ(ErrorPending, 0);
    EXPECT_EQ(ErrorMessage, u"earlier");
    EXPECT_EQ(StatementText, u"PAGE 1, \"index.html\"");
    EXPECT_EQ(ParsePosition, 6);
}
