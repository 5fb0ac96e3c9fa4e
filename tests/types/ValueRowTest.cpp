#include <charconv>
#include <cmath>
#include <functional>
#include <string>

#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "database/DatabaseTest.h"
#include "database/statements/ValueStatements.h"
#include "types/KeywordKinds.h"
#include "types/ValueRows.h"

namespace zul::test {
namespace {

using ValueRows = DatabaseTest;

constexpr StoredKey kRecord{1, 77};

CZulType TypeOf(Scope kind) { return CZulType(1, 5000 + static_cast<DID>(kind), kind); }

StoredOID Column(const CZulKeyword& keyword) {
  const CZulType type = keyword.GetType();
  return {type.GetScope(), type.GetLocationID(), type.GetDataID()};
}

/// Each keyword is written with the sequence 2 and read back.
std::vector<CZulKeyword> WrittenAndRead(CZulODBCConnection& database, const std::vector<CZulKeyword>& keywords) {
  for (CZulKeyword keyword : keywords) {
    keyword.SetSequence(2);
    InsertValueRow(database, kRecord, Column(keyword), keyword, Locality::Local);
  }
  std::vector<CZulKeyword> read;
  database.Borrow<CZulODBCObjectFetchValuesStatement>().ForEachRow(kRecord, [&](const CZulODBCValueRecord& row) {
    read.push_back(ReadValueRow(database, row, CZulType(row.column.lid, row.column.did, row.column.scope)));
  });
  return read;
}

TEST_F(ValueRows, HoldEveryKindAsItWas) {
  using enum Scope;
  // In local time, as a time is read: a time in GMT is another value.
  const CZulDateTime time = CZulDateTime(2026, 12, 28, 9, 30, 15, /*local=*/false).GetLocalTime();
  const CZulDateTimeRange range(time, CZulDateTime(2026, 12, 28, 11, 0, 0, false));
  const std::vector<CZulKeyword> keywords = {
      CZulAttribute(TypeOf(AttributeType)),
      CZulStringKeyword(TypeOf(StringType), std::string(249, 's')),
      CZulOIDKeyword(TypeOf(OIDType), TypeOf(StringType)),
      CZulDateTimeKeyword(TypeOf(DateTimeType), time),
      CZulIntKeyword(TypeOf(IntegerType), -7),
      CZulDateTimeRangeKeyword(TypeOf(DateTimeRangeType), range),
      CZulURLKeyword(TypeOf(URLType), std::string(250, 'u')),
      CZulPhoneKeyword(TypeOf(PhoneType), "+1 555 0100"),
      CZulEMailKeyword(TypeOf(EMailType), std::string(290, 'e') + "@example.o"),
      CZulBooleanKeyword(TypeOf(BooleanType), true),
      CZulDateKeyword(TypeOf(DateType), time.GetDate()),
      CZulTimeKeyword(TypeOf(TimeType), time.GetTime()),
      CZulTimeBlockKeyword(TypeOf(TimeBlockType), TypeOf(StringType), range),
      CZulFloatKeyword(TypeOf(FloatType), 1234567.89),
      CZulCurrencyKeyword(TypeOf(CurrencyType), CZulCurrency("-12.5")),
  };
  const std::vector<CZulKeyword> read = WrittenAndRead(m_Database, keywords);
  ASSERT_EQ(read.size(), keywords.size());
  for (size_t at = 0; at < keywords.size(); ++at) {
    const Scope kind = keywords[at].GetType().GetScope();
    EXPECT_EQ(read[at].Rep().GetKind(), kind) << static_cast<int>(kind);
    EXPECT_TRUE(read[at].Equals(keywords[at])) << static_cast<int>(kind);
    // No server here knows what the identifier names, so it reads as a keyword that names nothing.
    const bool known = kind != AttributeType && kind != OIDType;
    EXPECT_EQ(read[at].IsValueEqual(keywords[at]), known) << static_cast<int>(kind);
    EXPECT_EQ(read[at].GetSequence(), read[at].Rep().IsMultivalued() ? 2 : 0) << static_cast<int>(kind);
  }
  EXPECT_TRUE(IsDangling(read[2]));
  EXPECT_TRUE(CZulTimeBlockKeyword(read[12]).GetTimeBlock() == range);
  EXPECT_EQ(Column("select NumberValue || ' ' || length(StringValue) || ' ' || coalesce(length(LongStringValue), 0)"
                   " from ZULValues where Column_Type in (3, 27, 29) order by Column_Type"),
            (std::vector<std::string>{"0 249 0", "1 250 250", "1 254 300"}));
}

/// What a test sees of a value that was read back: a time as "date" or "time" and its GMT fields, a number as
/// std::to_chars writes it, an amount as its text.
std::string Shown(const CZulKeyword& keyword) {
  switch (FamilyOf(keyword.Rep().GetKind())) {
    case Scope::DateTimeType: {
      const CZulDateTime time = CZulDateTimeKeyword(keyword).GetValue().GetGMT();
      if (time.Value().IsTimeOnly()) return "time " + time.GetTimeSortString().ToUtf8();
      return "date " + time.GetDateTimeSortString().ToUtf8();
    }
    case Scope::FloatType: {
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, CZulFloatKeyword(keyword).GetValue()).ptr;
      return {text, end};
    }
    case Scope::CurrencyType: return CZulCurrencyKeyword(keyword).GetValue().ToUtf8();
    default: return "";
  }
}

TEST_F(ValueRows, KeepValuesAtTheEdgesOfTheirKinds) {
  using enum Scope;
  const CZulDateTime firstDay(1, 1, 1, 9, 30, 0, /*local=*/false);
  const std::string manyDigits = "$" + std::string(30, '9') + ".50 " + std::string(270, '!');
  const std::string longText = "USD 12.50 and " + std::string(290, '.');
  const struct {
    Scope kind;
    std::function<CZulKeyword(const CZulType&)> make;
    std::string shown;
  } rows[] = {
      {DateTimeType, [&](const CZulType& t) { return CZulDateTimeKeyword(t, firstDay); }, "date 00010101093000"},
      {DateType, [&](const CZulType& t) { return CZulDateKeyword(t, firstDay.GetDate()); }, "date 00010101000000"},
      {TimeType, [&](const CZulType& t) { return CZulTimeKeyword(t, firstDay.GetTime()); }, "time 093000"},
      {CurrencyType, [&](const CZulType& t) { return CZulCurrencyKeyword(t, CZulCurrency(manyDigits)); }, manyDigits},
      {CurrencyType, [&](const CZulType& t) { return CZulCurrencyKeyword(t, CZulCurrency(longText)); }, longText},
      {FloatType, [](const CZulType& t) { return CZulFloatKeyword(t, std::nan("")); }, "nan"},
      {FloatType, [](const CZulType& t) { return CZulFloatKeyword(t, -0.0); }, "-0"},
      {FloatType, [](const CZulType& t) { return CZulFloatKeyword(t, -HUGE_VAL); }, "-inf"},
      {FloatType, [](const CZulType& t) { return CZulFloatKeyword(t, 5e-324); }, "5e-324"},
  };
  std::vector<CZulKeyword> keywords;
  DID did = 6000;
  for (const auto& row : rows) keywords.push_back(row.make(CZulType(1, did++, row.kind)));
  const std::vector<CZulKeyword> read = WrittenAndRead(m_Database, keywords);
  ASSERT_EQ(read.size(), std::size(rows));
  for (size_t at = 0; at < read.size(); ++at) EXPECT_EQ(Shown(read[at]), rows[at].shown) << at;
}

TEST_F(ValueRows, ARangeWithoutAnEndIsNone) {
  CZulDateTimeRangeKeyword open(TypeOf(Scope::DateTimeRangeType), CZulDateTimeRange::NoRange);
  const std::vector<CZulKeyword> read = WrittenAndRead(m_Database, {open});
  ASSERT_EQ(read.size(), 1U);
  EXPECT_TRUE(CZulDateTimeRangeKeyword(read[0]).GetValue().IsNull());
  EXPECT_EQ(Column("select count(*) from ZULValues where DateStartValue is null"), (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace zul::test
