#include <csignal>
#include <thread>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>

#include "commands/server/SettingCommands.h"
#include "foundation/Heap.h"
#include "foundation/HeapLifetime.h"
#include "servers/CZulSlotConnection.h"
#include "servers/SlotChannel.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

/// The server takes the record's lock, not the caller.
void SendRename(const std::string& name) {
  const CZulSystemUserScope systemUser;
  CZulServerSetNameCmd(CZulServer::LocalServer, CZulString(name)).SendLocal();
}

void AwaitWaiters(int count) {
  WaitUntil([=] { return TheHeap().locks.WaiterCount() == count; });
}

/// Keeps a rename waiting in the server until "go on".
void HoldUpARename() {
  const CZulReadLock lock(CZulServer::LocalServer.GetMutex());
  Reach("holding");
  AwaitWaiters(1);
  Reach("held up");
  Await("go on");
}

int ClientSlots() {
  static int count;
  count = 0;
  CZulSharedHeap::EnumSlots([](char* name, int, const void*, CZulMutex&) {
    if (std::string_view(name).starts_with("CLIENT_")) ++count;
  });
  return count;
}

class SlotConnection : public ServerTest {
 protected:
  Child<> HoldUp() {
    Child<> holder = SpawnClient(HoldUpARename);
    Await("holding");
    return holder;
  }
  Rows StoredName() const { return Query("select ServerName from ZULServers"); }
};

TEST_F(SlotConnection, IdleSlotsAreReusedButNotForAnUnknownServer) {
  InClient([] {
    const LID lid = CZulServer::GetLocalLID();
    {
      const CZulConnection first = CZulConnection::GetConnection(lid);
      EXPECT_NE(CZulConnection::GetConnection(lid), first);
      EXPECT_EQ(first.GetType(), CZulConnection::Slot);
      EXPECT_EQ(first.GetLocationID(), lid);
    }
    SendRename("Hall");
    EXPECT_EQ(ClientSlots(), 2);
    EXPECT_EQ(ErrorOf([] { CZulConnection::GetConnection(9); }), Error::InvalidServer);
  });
}

TEST_F(SlotConnection, ManyThreadsOfManyClientsEachGetTheirOwnReply) {
  const auto client = [](int number) {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread) {
      threads.emplace_back([=] {
        for (int round = 0; round < 10; ++round) {
          SendRename(std::to_string(number * 1000 + thread * 100 + round));
          EXPECT_EQ(ErrorOf([] { CZulServer::LocalServer.SetName("Refused"); }), Error::CannotManageServers);
        }
      });
    }
  };
  std::vector<Child<>> clients;
  for (int number = 0; number < 3; ++number) clients.push_back(SpawnClient(client, number));
  for (Child<>& each : clients) each.Wait();
  EXPECT_EQ(StoredName(), Rows{InClient([] { return CZulServer::LocalServer.GetName().ToUtf8(); })});
}

TEST_F(SlotConnection, ClientsOfAKilledServerGetCode8WhileANewClientStartsAnother) {
  Child<> holder = HoldUp();
  Child<> caller = SpawnClient([] {
    EXPECT_EQ(ErrorOf([] { SendRename("Lost"); }), Error::LocalConnectionBroken);
    Await("go on");
    EXPECT_EQ(ErrorOf([] { SendRename("Lost"); }), Error::LocalConnectionBroken);
  });
  Await("held up");
  KillServer();

  InChild([] {
    CZulAPI::Start();
    SendRename("Hall");
  });
  Reach("go on");
  caller.Wait();
  holder.Wait();
  EXPECT_EQ(StoredName(), Rows{"Hall"});
}

TEST_F(SlotConnection, AStoppingServerFinishesTheRunningCommandAndTakesNoMore) {
  Child<> holder = HoldUp();
  Child<> caller = SpawnClient([] {
    SendRename("Hall");
    EXPECT_EQ(ErrorOf([] { SendRename("Late"); }), Error::LocalConnectionBroken);
  });
  Await("held up");
  Child<> idle = SpawnClient([] {
    const CZulConnection slot = CZulConnection::GetConnection(CZulServer::GetLocalLID());
    Reach("idle");
    WaitUntil([&] { return slot.IsBroken(); });
  });
  Await("idle");
  Process(m_Server.Id()).Signal(SIGTERM);
  idle.Wait();
  Reach("go on");
  caller.Wait();
  EXPECT_EQ(m_Server.Join(), 0);
  EXPECT_EQ(StoredName(), Rows{"Hall"});
}

TEST_F(SlotConnection, TheCommandOfAKilledClientIsFinishedAndThenAllItHeldIsReleased) {
  Child<> holder = HoldUp();
  Child<> caller = SpawnClient([] {
    const CZulWriteLock lock(CZulSharedHeap::CreateSlot("MINE", /*lock=*/false));
    SendRename("Hall");
  });
  Await("held up");
  Child<> other = SpawnClient([] {
    void* slot = CZulSharedHeap::OpenSlot("MINE", /*lock=*/false);
    Reach("opened");
    const CZulWriteLock lock(slot);
    EXPECT_EQ(CZulServer::LocalServer.GetName(), "Hall");
    SendRename("Annex");
    WaitUntil([=] { return CZulSharedHeap::SlotAccessCount(slot) == 1 && ClientSlots() == 1; });
  });
  Await("opened");
  caller.Kill();
  Reach("go on");
  holder.Wait();
  other.Wait();
}

TEST_F(SlotConnection, ADeadClientsCommandDoesNotWaitForEverForItsOtherThread) {
  Child<> client = SpawnClient([] {
    const std::jthread holder(HoldUpARename);
    Await("holding");
    SendRename("Hall");
  });
  Await("held up");
  client.Kill();
  WaitUntil([&] { return StoredName() == Rows{"Hall"}; });
  StopServer();
}

TEST_F(SlotConnection, AClientThatDiesDuringItsTurnToRegisterHoldsUpNobody) {
  Child<> client = SpawnClient([] {
    static_cast<void>(ChannelAccess::Open(CZulSlotConnection::kRegistrationSlot)->turn.Lock());
    Reach("registering");
    WaitForever();
  });
  Await("registering");
  client.Kill();
  InClient(SendRename, "Hall");
}

TEST_F(SlotConnection, AfterAClientDiesInMidChangeTheServerStartsAgainFromItsFiles) {
  Child<> bystander = SpawnClient([] {
    SendRename("Hall");
    Reach("renamed");
    WaitUntil(HeapLifetime::HasEnded);
    Await("started again");
    EXPECT_EQ(ErrorOf([] { SendRename("Lost"); }), Error::LocalConnectionBroken);
  });
  Await("renamed");
  Child<> writer = SpawnClient([] {
    const CZulWriteLock lock(CZulServer::LocalServer.GetMutex());
    Reach("writing");
    WaitForever();
  });
  Await("writing");
  writer.Kill();

  WaitUntil([&] { return ServerLog().find("ready", ServerLog().find("given up")) != std::string::npos; });
  Reach("started again");
  bystander.Wait();
  InClient([] { EXPECT_EQ(CZulServer::LocalServer.GetName(), "Hall"); });
  StopServer();
}

}  // namespace
}  // namespace zul::test
