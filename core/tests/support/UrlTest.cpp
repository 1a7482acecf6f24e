#include "core/support/Url.h"

#include <gtest/gtest.h>

using namespace quillbay;

namespace {

std::string show(const std::optional<UrlComponents>& parts) {
    if (!parts) return "none";
    auto field = [](const char* name, const std::optional<std::string>& v) {
        return v ? std::string(name) + "=<" + *v + "> " : std::string();
    };
    return field("scheme", parts->scheme) + field("user", parts->user) + field("password", parts->password) +
           field("host", parts->host) + field("port", parts->port) + "path=<" + parts->path + "> " +
           field("query", parts->query) + field("fragment", parts->fragment);
}

}  // namespace

TEST(Url, SplitsValidReferencesAsWritten) {
    const std::pair<std::string, UrlComponents> cases[] = {
        {"https://example.com", {.scheme = "https", .host = "example.com"}},
        {"HTTPS://Example.COM:8443/a/b?x=1&y=%2F#top",
         {.scheme = "HTTPS",
          .host = "Example.COM",
          .port = "8443",
          .path = "/a/b",
          .query = "x=1&y=%2F",
          .fragment = "top"}},
        {"http://user:pa%20ss@host/",
         {.scheme = "http", .user = "user", .password = "pa%20ss", .host = "host", .path = "/"}},
        {"http://user@host", {.scheme = "http", .user = "user", .host = "host"}},
        {"http://@host", {.scheme = "http", .user = "", .host = "host"}},
        {"http://:@host", {.scheme = "http", .user = "", .password = "", .host = "host"}},
        {"http://host?", {.scheme = "http", .host = "host", .query = ""}},
        {"http://host#", {.scheme = "http", .host = "host", .fragment = ""}},
        {"http://host:/p", {.scheme = "http", .host = "host", .path = "/p"}},
        {"http://[::1]:8080/", {.scheme = "http", .host = "[::1]", .port = "8080", .path = "/"}},
        {"http://[2001:db8::192.168.0.1]/", {.scheme = "http", .host = "[2001:db8::192.168.0.1]", .path = "/"}},
        {"http://[1:2:3:4:5:6:7:8]", {.scheme = "http", .host = "[1:2:3:4:5:6:7:8]"}},
        {"http://[v1.fe:x]/", {.scheme = "http", .host = "[v1.fe:x]", .path = "/"}},
        {"http://127.0.0.1:80", {.scheme = "http", .host = "127.0.0.1", .port = "80"}},
        {"http:///path", {.scheme = "http", .host = "", .path = "/path"}},
        {"https://", {.scheme = "https", .host = ""}},
        {"http://h/a%2Fb?x?y/z:@#f?/",
         {.scheme = "http", .host = "h", .path = "/a%2Fb", .query = "x?y/z:@", .fragment = "f?/"}},
        {"git+ssh://git@github.com/o/r.git",
         {.scheme = "git+ssh", .user = "git", .host = "github.com", .path = "/o/r.git"}},
        {"mailto:a@b.c", {.scheme = "mailto", .path = "a@b.c"}},
        {"urn:isbn:0451450523", {.scheme = "urn", .path = "isbn:0451450523"}},
        {"//host/x", {.host = "host", .path = "/x"}},
        {"/relative/path?q", {.path = "/relative/path", .query = "q"}},
        {"a/b:c", {.path = "a/b:c"}},
        {"", {}},
        {"not-a-url", {.path = "not-a-url"}},
    };
    for (const auto& [text, expected] : cases) {
        auto parts = urlComponents(text);
        EXPECT_EQ(show(parts), show(expected)) << text;
    }
}

TEST(Url, RefusesWhatTheGrammarRefuses) {
    const std::string cases[] = {
        "http://exa mple.com",
        "http://example.com/a b",
        " https://x",
        "https://x ",
        "http://host/\t",
        "http://例え.jp",
        "http://host/é",
        "http://host/%zz",
        "http://host/%4",
        "http://host/%",
        "http://host:80a",
        "http://host:-1",
        "http://[::1",
        "http://[::1]x",
        "http://[::1]:8x",
        "http://[]/",
        "http://[1:2:3:4:5:6:7:8:9]",
        "http://[1:2:3:4:5:6:7]",
        "http://[1::2::3]",
        "http://[::1%25eth0]",
        "http://[12345::]",
        "http://[::ffff:256.1.1.1]",
        "http://[::ffff:01.1.1.1]",
        "http://[v.x]",
        "http://[v1.]",
        "http://::1/",
        "http://ho^st",
        "http://a@b@c",
        "http://host#a#b",
        "http://host/\\",
        "http://host/<x>",
        "http://host/\"",
        "http://host/`",
        "http://host/{}",
        "http://host/|",
        "http://host?a[0]",
        "1http://x",
        ":foo",
        "-a:b",
        "a b:c",
        "http://user:pa ss@host",
    };
    for (const auto& text : cases)
        EXPECT_FALSE(urlComponents(text).has_value()) << text << ": " << show(urlComponents(text));
}
