/*
 * Times a file's way into a blob and out to another file, against the same bytes written, synced,
 * stored and fetched by hand. StoreAndFetch takes both times in one call and returns them as plain
 * seconds, from which the test builds its floor. The library goes first, and the bare statements
 * then work on the key of the blob that it stored.
 */
#include <stdexcept>
#include <string>
#include <utility>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/servers/CZulServer.h>

#include "Figure.h"
#include "database/DataSource.h"
#include "database/Odbc.h"
#include "platform/File.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using BlobFigures = ServerTest;

// Fetch sizes its buffer by this as well, so it must not be smaller than the stored value.
constexpr size_t kBytes = 10 * 1024 * 1024;

const CZulServer& local = CZulServer::LocalServer;

/// A blob's value stored and read back straight through ODBC, as a program would write it by hand: the whole value
/// bound as one parameter, and read with one call.
class BareValue {
 public:
  BareValue(LID lid, DID did) : m_LID(static_cast<int32_t>(lid)), m_DID(static_cast<int32_t>(did)) {
    const std::string source = DataSource::FromSettings().ConnectionString();
    Check(SQLAllocEnv(&m_Environment));
    Check(SQLAllocConnect(m_Environment, &m_Connection));
    Check(SQLDriverConnect(m_Connection, nullptr, OdbcText(source), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
  }
  BareValue(const BareValue&) = delete;
  ~BareValue() {
    SQLDisconnect(m_Connection);
    SQLFreeConnect(m_Connection);
    SQLFreeEnv(m_Environment);
  }

  // The reference is not const because ODBC takes the bytes through a pointer to mutable memory.
  void Store(std::string& bytes) {
    SQLHSTMT statement = Prepare("update ZULBlobs set Blob_Value = ? where Blob_LID = ? and Blob_DID = ?");
    // The driver reads this length when the statement executes, not when it is bound, so it has to
    // live until then.
    SQLLEN length = static_cast<SQLLEN>(bytes.size());
    Check(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, bytes.size(), 0,
                           bytes.data(), length, &length));
    BindKey(statement, 2);
    Check(SQLExecute(statement));
    SQLFreeStmt(statement, SQL_DROP);
  }

  std::string Fetch() {
    SQLHSTMT statement = Prepare("select Blob_Value from ZULBlobs where Blob_LID = ? and Blob_DID = ?");
    BindKey(statement, 1);
    Check(SQLExecute(statement));
    Check(SQLFetch(statement));
    std::string bytes(kBytes, '\0');
    SQLLEN length = 0;
    // The column is not bound, so the value is only copied here, after SQLFetch has moved to the
    // row.
    Check(SQLGetData(statement, 1, SQL_C_BINARY, bytes.data(), static_cast<SQLLEN>(bytes.size()), &length));
    SQLFreeStmt(statement, SQL_DROP);
    return bytes;
  }

 private:
  static void Check(SQLRETURN result) {
    if (!SQL_SUCCEEDED(result)) throw std::runtime_error("The bare statement failed");
  }

  SQLHSTMT Prepare(const char* sql) {
    SQLHSTMT statement = nullptr;
    Check(SQLAllocStmt(m_Connection, &statement));
    Check(SQLPrepare(statement, OdbcText(sql), SQL_NTS));
    return statement;
  }

  // Binds the two halves of the key from `first` on: Store passes 2 and fills parameters 2 and 3
  // after the value, Fetch passes 1 and fills 1 and 2. The members are bound by address and
  // outlive each statement.
  void BindKey(SQLHSTMT statement, SQLUSMALLINT first) {
    Check(SQLBindParameter(statement, first, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &m_LID, 0, nullptr));
    Check(SQLBindParameter(statement, first + 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &m_DID, 0, nullptr));
  }

  int32_t m_LID;
  int32_t m_DID;
  SQLHENV m_Environment = nullptr;
  SQLHDBC m_Connection = nullptr;
};

/// The seconds that storing and fetching took, and those of the bare work: writing and syncing the bytes, and the
/// statements straight through ODBC.
std::pair<double, double> StoreAndFetch() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
  std::string bytes(kBytes, '\0');
  // The pattern repeats every 251 bytes and so falls out of step with blocks of a power of two:
  // byte 256 holds 5.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  const std::string source = ScratchPath("source");
  const std::string target = ScratchPath("target");
  ReplaceFile(source, bytes);

  const CZulFileBlob blob(local, CZulACL::NoACL);
  const Seconds stored = TimeOfOne([&] {
    blob.GetDataFromFile(CZulString(source));
    blob.SaveDataToFile(CZulString(target));
  });

  const Seconds written = TimeOfOne([&] {
    File file(ScratchPath("written"), File::Mode::Overwrite);
    file.Write(bytes);
    file.Sync();
  });
  // Connecting happens here, outside the timed part, as the library's side does not time a
  // connection of its own making either.
  BareValue bare(blob.GetLocationID(), blob.GetDataID());
  const Seconds statements = TimeOfOne([&] {
    bare.Store(bytes);
    DoNotOptimize(bare.Fetch());
  });
  return {stored.count(), (written + statements).count()};
}

TEST_F(BlobFigures, StoringAndFetchingTenMebibytes) {
  const auto [stored, bare] = InClient(StoreAndFetch);
  // The bare work is already timed, so the floor only hands back its seconds. With 0.2 s of bare
  // work the target is 0.6 s.
  const Floor floor{"sync+sql", [seconds = bare] { return Seconds(seconds); }};
  Report("store and fetch a file blob of 10 MiB", 3 * floor, Seconds(stored));
}

}  // namespace
}  // namespace zul::test
