// The token never shows in what we print: not in the --debug trace (however the body is cut,
// however the service escaped it), and not in an Error: line that echoes the service.
#include "client/trace.h"

#include <gtest/gtest.h>

#include <boost/json/value.hpp>

#include "client/client.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/stream_context.h"

namespace quillet::client {
namespace {

constexpr std::string_view kToken = "secret_Tok3nValue_0123456789abcdefABCDEF";

// Any eight characters of the token in a row.
bool ShowsPartOfTheToken(std::string_view text) {
  for (std::size_t i = 0; i + 8 <= kToken.size(); ++i)
    if (text.find(kToken.substr(i, 8)) != std::string_view::npos) return true;
  return false;
}

// The token with every character written as a JSON escape.
std::string Escaped(std::string_view token, bool upper_hex) {
  std::string out;
  char buf[8];
  for (char c : token) {
    std::snprintf(buf, sizeof buf, upper_hex ? "\\u%04X" : "\\u%04x",
                  static_cast<unsigned char>(c));
    out += buf;
  }
  return out;
}

TEST(MaskSecret, EveryFormTheServiceMayEchoItIn) {
  const std::string token(kToken);
  std::string mixed = token;
  mixed.replace(7, 1, "\\u0054");  // one character escaped
  std::string percent = token;
  percent.replace(0, 1, "%73");
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"a " + token + " b " + token, "a *** b ***"},
      {"{\"m\":\"" + Escaped(token, false) + "\"}", "{\"m\":\"***\"}"},
      {"{\"m\":\"" + Escaped(token, true) + "\"}", "{\"m\":\"***\"}"},
      {"x" + mixed + "y", "x***y"},
      {"?t=" + percent, "?t=***"},
      {token.substr(0, 20) + " is not the token", token.substr(0, 20) + " is not the token"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecret(c.text, token), c.want) << c.text;
  // A text cut inside the token: its start is masked too, plain or escaped.
  EXPECT_EQ(MaskSecret("end " + token.substr(0, 30), token, /*cut=*/true), "end ***");
  EXPECT_EQ(MaskSecret("end " + Escaped(token, false).substr(0, 50), token, true), "end ***");
  EXPECT_EQ(MaskSecret("a short one", "short", false), "a short one");  // too short to mask
}

TEST(MaskSecret, ATokenAcrossTheTraceCutIsMaskedWhole) {
  // The token starts 20 bytes before the 4 KB cut of the trace.
  const std::string body = "{\"pad\":\"" + std::string(TraceCapture::kBodyLimit - 28, 'x') +
                           "\",\"t\":\"" + std::string(kToken) + "\"," + std::string(2000, ' ') +
                           "}";
  for (const std::string& echo : {std::string(kToken), Escaped(kToken, false)}) {
    std::string text = body;
    text.replace(text.find(kToken), kToken.size(), echo);
    testing::FakeNotion fake;
    fake.On("GET", "/v1/x", 200, text);
    testing::ServiceContext run(fake.BaseUrl());
    Client c(run.ctx, std::string(kToken));
    c.SetDebug(true);
    ASSERT_TRUE(c.Get("/v1/x"));
    const std::string err = run.err.str();
    EXPECT_FALSE(ShowsPartOfTheToken(err)) << err.substr(err.size() - 200);
    EXPECT_EQ(err.find(echo.substr(0, 40)), std::string::npos);
    EXPECT_NE(err.find("\"t\":\"***"), std::string::npos);
  }
}

TEST(MaskSecret, TheErrorLineDoesNotEchoTheToken) {
  // The service quotes the token back, plainly and escaped, in an error's message.
  for (const std::string& echo : {std::string(kToken), Escaped(kToken, false)}) {
    testing::FakeNotion fake;
    fake.On("GET", "/v1/users/me", 401,
            R"({"object":"error","status":401,"code":"unauthorized","message":"API token )" + echo +
                R"( is invalid."})")
        .Repeatedly();
    testing::CliOptions options;
    options.env = {{"NOTION_TOKEN", std::string(kToken)}};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"user", "me"}, std::vector<std::string>{"user", "me", "--debug"},
          std::vector<std::string>{"user", "me", "-f", "json"}}) {
      auto r = testing::RunCli(fake, args, options);
      EXPECT_EQ(r.status, 1);
      EXPECT_FALSE(ShowsPartOfTheToken(r.err)) << r.err;
      EXPECT_NE(r.err.find("API token *** is invalid."), std::string::npos) << r.err << r.out;
    }
  }
}

}  // namespace
}  // namespace quillet::client
