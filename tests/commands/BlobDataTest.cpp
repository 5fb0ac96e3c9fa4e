/*
 * Checks that fetching a blob's data into a file goes by the size in the blob's row. One client
 * stores ten bytes, the test then rewrites the Size column, and a new client fetches the data and
 * reports either the bytes or the error.
 */
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/servers/CZulServer.h>

#include "commands/blob/BlobDataCommands.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using BlobData = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

bool NoTransferFiles() {
  WaitUntil([] { return ListDirectory(Instance::TransferDirectory()).empty(); });
  return true;
}

DID TenBytes() {
  LogInAsAdministrator();
  const CZulFileBlob blob(local, CZulACL::NoACL);
  const std::string source = ScratchPath("ten");
  ReplaceFile(source, "0123456789");
  blob.GetDataFromFile(CZulString(source));
  // Waits until the transfer directory is empty, because Fetched expects to find no file there
  // after a refusal.
  NoTransferFiles();
  return blob.GetDataID();
}

/// What the data fetch gives for the blob, as a file's bytes or an error's code.
std::string Fetched(DID did) {
  LogInAsAdministrator();
  const CZulFileBlob blob(CZulOID::FindOID(local.GetServerLID(), did, Scope::FileBlob, /*mustExist=*/true));
  CZulFileBlobDataFetchCmd fetch(blob);
  if (const auto error = ErrorOf([&] { fetch.Send(blob.GetLocationID()); })) {
    EXPECT_TRUE(ListDirectory(Instance::TransferDirectory()).empty()) << "a failed fetch leaves no file";
    return "code " + std::to_string(static_cast<int>(*error));
  }
  const std::string path = fetch->GetTempFileName().ToUtf8();
  std::string bytes = ReadFile(path).value_or("none");
  // The fetched file is removed here, or it would still lie in the directory when a later case
  // checks that it is empty.
  RemoveFile(path);
  return bytes;
}

TEST_F(BlobData, AFileFetchGivesExactlyTheStoredSizeAndRefusesShortContents) {
  const DID did = InClient(TenBytes);
  struct Case {
    int size;
    std::string fetched;
  };
  for (const Case& each : {Case{10, "0123456789"}, Case{4, "0123"}, Case{11, "code 12"}, Case{70000, "code 12"}}) {
    SCOPED_TRACE(each.size);
    // Only the recorded size changes, the ten stored bytes stay. A size of 4 therefore gives the
    // first four, while 11 and 70000 ask for more than there is and fail.
    Query("update ZULBlobs set Size = " + std::to_string(each.size) + " where Blob_DID = " + std::to_string(did));
    EXPECT_EQ(InClient(Fetched, did), each.fetched);
  }
}

}  // namespace
}  // namespace zul::test
