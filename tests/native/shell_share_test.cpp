// Sharing: the web intent the share button opens and its escaping.
#include "shell_fixture.h"

using namespace shelltest;

// ---- sharing ----

TEST(ShellShare, OpensTheWebIntentByteForByte) {
  // The third case splices this identifier unescaped into its expected link, so a character
  // outside the listed set must stop the test first.
  std::string appId = settings::appId;
  ASSERT_EQ(appId.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._"), std::string::npos)
      << "the expected address below assumes an identifier that needs no escaping";
  ASSERT_STREQ(settings::shareUrl, "") << "the cases below are those of the default build";
  ASSERT_STREQ(settings::storeUrl, "https://play.google.com");
  // The link is the address the app is served from; without one, its store page.
  struct Case {
    const char* language;
    const char* code;
    const char* address;
    std::string link;
  } cases[] = {
      {"en-US", "en", "http://192.168.1.20:8080/", "http%3a%2f%2f192.168.1.20%3a8080%2f"},
      {"fr-FR", "fr", "https://clinko.example.org/play/", "https%3a%2f%2fclinko.example.org%2fplay%2f"},
      {"de-DE", "en", "", "https%3a%2f%2fplay.google.com%2fstore%2fapps%2fdetails%3fid%3d" + appId},
  };
  // Each case launches a new app, so one entry in the list of opened addresses means one tap
  // opened one page. The served address is set after the launch, so it has to be read when the
  // button is tapped.
  for (auto& c : cases) {
    SCOPED_TRACE(c.language);
    App app(Launch::lang(c.language));
    auto& h = app.harness();
    h.backend.address = c.address;
    app.answerNotice();
    ASSERT_TRUE(h.tap("ShareButton"));
    ASSERT_EQ(h.backend.urls.size(), 1u);
    EXPECT_EQ(h.backend.urls[0], std::string(settings::twitterUrl) +
                                     "/intent/tweet?text=Hey%2c+I+just+played+Clinko+-+the+drinking+game%21+Try+it+out+"
                                     "too+" +
                                     c.link + "&lang=" + c.code);
  }
}

TEST(ShellShare, UrlEscaping) {
  struct Case {
    std::string in, out;
  };
  // The explicit lengths keep the control bytes: without the length of 1 the zero byte would end
  // the literal and leave an empty input. Each UTF-8 byte is escaped by itself in lower-case hex,
  // so one accented letter becomes two groups.
  const Case cases[] = {
      {"a b", "a+b"},
      {"@&;:<>=?\"'/\\!#%+$,{}|^[]`", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
      {"Az09-._~*()", "Az09-._~*()"},
      {"\xc3\xa9t\xc3\xa9", "%c3%a9t%c3%a9"},
      {std::string("\t\n\x7f", 3), "%09%0a%7f"},
      {std::string("\0", 1), "%00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonActions::EscapeURL(c.in), c.out) << c.in;
}
