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

TEST_F(ValueRows, ARangeWithoutAnEndIsNone) {
  CZulDateTimeRangeKeyword open(TypeOf(Scope::DateTimeRangeType), CZulDateTimeRange::NoRange);
  const std::vector<CZulKeyword> read = WrittenAndRead(m_Database, {open});
  ASSERT_EQ(read.size(), 1U);
  EXPECT_TRUE(CZulDateTimeRangeKeyword(read[0]).GetValue().IsNull());
  EXPECT_EQ(Column("select count(*) from ZULValues where DateStartValue is null"), (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace zul::test
