#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/object/DeleteCommands.h"
#include "database/DatabaseTest.h"

namespace zul::test {
namespace {

using testing::ElementsAreArray;

/// Our database with rows of two servers' objects: of the server 7 a copy, one of our own objects that has a value of
/// a type of 7, and a conflict copy; of the server 8 a copy. Each object has one value, of its own locality.
class ObjectDeleteRows : public DatabaseTest {
 protected:
  ObjectDeleteRows() {
    m_Database.Run(
        "insert into ZULObjects (OID_Type, OID_LID, OID_DID, Local) values "
        "(1, 7, 1000, 0), (1, 7, 1001, 1), (1, 7, 1002, 2), (1, 8, 1000, 0)");
    m_Database.Run(
        "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, Local) "
        "values (7, 1000, 7, 2000, 0, 2, 0), (7, 1001, 1, 2001, 0, 2, 1), (7, 1002, 7, 2000, 0, 2, 2), "
        "(8, 1000, 8, 2000, 0, 2, 0)");
  }

  /// "LID/DID" for each object, and "LID/DID:column" for each value.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows =
        Column("select OID_LID || '/' || OID_DID from ZULObjects order by OID_LID, OID_DID");
    for (const std::string& value : Column("select Record_LID || '/' || Record_DID || ':' || Column_DID from ZULValues "
                                           "order by Record_LID, Record_DID")) {
      rows.push_back(value);
    }
    return rows;
  }
};

TEST_F(ObjectDeleteRows, DeletingAllOfAServerKeepsItsConflictCopiesUnlessAsked) {
  struct Row {
    bool conflicts;
    std::vector<std::string> left;
  };
  const Row rows[] = {
      {false, {"7/1001", "7/1002", "8/1000", "7/1001:2001", "7/1002:2000", "8/1000:2000"}},
      {true, {"7/1001", "8/1000", "7/1001:2001", "8/1000:2000"}},
  };
  for (const Row& row : rows) {
    CZulObjectDeleteAllCmd(7, row.conflicts).RunOn(m_Database);
    EXPECT_THAT(Rows(), ElementsAreArray(row.left)) << row.conflicts;
  }
}

}  // namespace
}  // namespace zul::test
