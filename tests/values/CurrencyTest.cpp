#include <zul/values/CZulCurrency.h>

#include "support/Test.h"

namespace zul::test {
namespace {

TEST(Currency, ComparesAsANumber) {
  const struct {
    const char *a, *b;
    int order;
  } cases[] = {
      {"$1,234.5", "1234.50", 0}, {"+7", "007", 0},   {"€", "none", 0},  {"-5", "3", -1}, {"-5", "-3", -1},
      {"9.99", "10", -1},         {".09", "0.1", -1}, {"5-", "+-4", -1}, {"-0", "0", -1},
  };
  for (const auto& [a, b, order] : cases) {
    EXPECT_EQ(CZulCurrency::Compare(CZulCurrency(a), CZulCurrency(b)), order) << a;
    EXPECT_EQ(CZulCurrency::Compare(CZulCurrency(b), CZulCurrency(a)), -order) << a;
  }
}

TEST(Currency, TakesAStringOnEitherSideAsAnAmountAndKeepsItsOwnText) {
  const CZulCurrency ten("$10");
  EXPECT_TRUE(ten == "10.0");
  EXPECT_TRUE(CZulString("10.0") == ten);
  EXPECT_TRUE(ten > CZulString("9"));
  EXPECT_TRUE(CZulString("9") < ten);
  EXPECT_EQ(ten.ToUtf8(), "$10");
}

TEST(Currency, GivesAPlainDecimalNumberOrNone) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"$1,234.50", "1234.50"}, {"12.- €", "-12"}, {"+.5", "0.5"}, {"1.2.3", "1.23"}, {"-$.", {}}, {"", {}},
  };
  for (const auto& [text, decimal] : cases) EXPECT_EQ(CZulCurrency(text).GetDecimalText(), decimal) << text;
}

}  // namespace
}  // namespace zul::test
