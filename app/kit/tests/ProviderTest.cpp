#include "app/kit/Provider.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace quillbay::app::kit {

namespace {

TEST(ProviderTest, RawValuesBothWays) {
  ASSERT_EQ(provider::allCases().size(), 10);
  EXPECT_EQ(provider::allCases().first(), Provider::claude);
  for (Provider p : provider::allCases()) EXPECT_EQ(provider::fromRaw(provider::raw(p)), p);
  EXPECT_EQ(provider::raw(Provider::wisprflow), "wisprflow");
  for (const char* text : {"Figma", "", "github"}) EXPECT_EQ(provider::fromRaw(text), std::nullopt) << text;
}

TEST(ProviderTest, HostTableHasTenHostsAndNeverTheAgents) {
  QMap<Provider, int> count;
  QSet<QString> seen;
  for (const ProviderHost& entry : provider::hosts()) {
    ++count[entry.provider];
    EXPECT_FALSE(seen.contains(entry.host)) << entry.host;
    seen.insert(entry.host);
  }
  EXPECT_EQ(provider::hosts().size(), 10);
  EXPECT_EQ(count.value(Provider::claude), 0);
  EXPECT_EQ(count.value(Provider::codex), 0);
  EXPECT_EQ(count.value(Provider::cloudflare), 2);
  EXPECT_EQ(count.value(Provider::wisprflow), 2);
  for (Provider p :
       {Provider::vercel, Provider::figma, Provider::linear, Provider::notion, Provider::openai, Provider::mcp})
    EXPECT_EQ(count.value(p), 1) << provider::raw(p).toStdString();
}

TEST(ProviderTest, ServerMatchesHttpsHostsExactly) {
  struct Case {
    const char* text;
    std::optional<Provider> expected;
  };
  const Case cases[] = {
      {"https://mcp.figma.com/mcp", Provider::figma},
      {"https://MCP.Figma.COM/mcp", Provider::figma},
      {"HTTPS://mcp.linear.app/sse", Provider::linear},
      {"https://mcp.notion.com", Provider::notion},
      {"https://mcp.vercel.com:443/", Provider::vercel},
      {"https://mcp.vercel.com:0443/", Provider::vercel},
      {"https://docs.mcp.cloudflare.com/sse", Provider::cloudflare},
      {"https://bindings.mcp.cloudflare.com/sse", Provider::cloudflare},
      {"https://api.wisprflow.ai/mcp", Provider::wisprflow},
      {"https://mcp.wisprflow.ai/mcp", Provider::wisprflow},
      {"https://developers.openai.com/mcp", Provider::openai},
      {"https://modelcontextprotocol.io/mcp?x=1#top", Provider::mcp},
      {"http://mcp.figma.com/mcp", std::nullopt},
      {"https://user@mcp.figma.com/mcp", std::nullopt},
      {"https://user:secret@mcp.figma.com/mcp", std::nullopt},
      {"https://:secret@mcp.figma.com/mcp", std::nullopt},
      {"https://@mcp.figma.com/mcp", std::nullopt},
      {"https://mcp.figma.com:8443/mcp", std::nullopt},
      {"https://mcp.figma.com:80/mcp", std::nullopt},
      {"https://eu.mcp.figma.com/mcp", std::nullopt},
      {"https://figma.com/mcp", std::nullopt},
      {"https://mcp.figma.com./mcp", std::nullopt},
      {"https://mcp.figma.com.evil.io/mcp", std::nullopt},
      {"mcp.figma.com/mcp", std::nullopt},
      {"//mcp.figma.com/mcp", std::nullopt},
      {"https:///mcp", std::nullopt},
      {"npx -y @figma/mcp-server", std::nullopt},
      {"https://mcp.figma.com/ mcp", std::nullopt},
      {"", std::nullopt},
      {"claude", std::nullopt},
      {"codex", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(provider::server(c.text), c.expected) << c.text;
}

}  // namespace

}  // namespace quillbay::app::kit
