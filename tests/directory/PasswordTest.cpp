#include "directory/Password.h"
#include "support/Test.h"

namespace zul::test {
namespace {

std::string Encoded(const std::string& password) { return EncodePassword(CZulString(password)).ToUtf8(); }

TEST(PasswordEncoding, IsTheWireFormOfThePassword) {
  struct Case {
    std::string password;
    std::string encoded;
  };
  // Worked out by hand: the running sum falls by each code and by 1 per step, a value above 126 folds into 1 to 126,
  // and one below 32 is raised by 32 until it is printable.
  const Case cases[] = {
      {"", ""}, {"A", "A"}, {"~", "~"}, {"AB", "&@"}, {"ab", "F`"}, {"abc", "(F_"}, {"Secret", ")2=9WN"}, {"\x01", "!"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encoded(c.password), c.encoded) << c.password;
}

TEST(PasswordEncoding, KeepsTheLengthAndNoZeroByte) {
  for (const std::string& password : {std::string(255, 'z'), std::string(300, 'z'), std::string("\x7F\x80\xFF"),
                                      std::string("pass word"), std::string(40, '\x01')}) {
    const std::string encoded = Encoded(password);
    EXPECT_EQ(encoded.size(), std::min<size_t>(CZulString(password).ToUtf8().size(), 255)) << password;
    EXPECT_EQ(encoded.find('\0'), std::string::npos) << password;
  }
  EXPECT_EQ(Encoded(std::string(255, 'z') + "tail"), Encoded(std::string(255, 'z') + "other"));
  EXPECT_NE(Encoded("Secret"), Encoded("secret"));
  EXPECT_EQ(Encoded("Secret"), Encoded("Secret"));
}

TEST(PasswordHash, IsSaltedAndCheckedWithoutTheText) {
  const CZulString encoded = EncodePassword(CZulString("Secret"));
  const std::string first = HashPassword(encoded);
  const std::string second = HashPassword(encoded);
  EXPECT_EQ(first.size(), 73u);
  EXPECT_EQ(first.substr(0, 3), "$y$");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.find("Secret"), std::string::npos);
  EXPECT_EQ(first.find(encoded.ToUtf8()), std::string::npos);

  EXPECT_TRUE(PasswordMatches(encoded, first) && PasswordMatches(encoded, second));
  EXPECT_FALSE(PasswordMatches(EncodePassword(CZulString("secret")), first));
  EXPECT_FALSE(PasswordMatches(encoded, ""));
  EXPECT_FALSE(PasswordMatches(encoded, first.substr(0, 72)));
  EXPECT_FALSE(PasswordMatches(CZulString(), "$y$"));

  const std::string empty = HashPassword(CZulString());
  EXPECT_EQ(empty.size(), 73u) << "an empty password is hashed like any other";
  EXPECT_TRUE(PasswordMatches(CZulString(), empty));
  EXPECT_FALSE(PasswordMatches(CZulString("x"), empty));
}

}  // namespace
}  // namespace zul::test
