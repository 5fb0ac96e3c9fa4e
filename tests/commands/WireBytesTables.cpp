#include "commands/WireBytesTables.h"

#include <zul/directory/CZulACL.h>
#include <zul/types/Keywords.h>

#include "database/FirstRows.h"
#include "directory/CZulUserRep.h"
#include "servers/CZulServerRep.h"
#include "support/Streams.h"
#include "types/CZulTypeRep.h"

namespace zul::test {

namespace {

/// The numbers of the full form: the LID, the DID, the original DID and the scope.
std::string Numbers(LID lid, DID did, const char* scope) {
  const uint32_t numbers[] = {lid, did, did};
  return Hex(numbers, sizeof numbers) + " " + scope + " ";
}

CZulUser Administrator() { return {kLocal, kAdministratorDID}; }

}  // namespace

const CZulDateTime& Later() {
  static const CZulDateTime later(2027, 1, 2, 3, 4, 6, /*local=*/false);
  return later;
}

std::string AnnInFull(DID did) {
  return Numbers(kLocal, did, "09000000") + "36F23A2F " + kStamp + kAnnData;  // "CZulUserOIDRep"
}

CZulUser MakeAnn(DID did) {
  auto* data = new CZulUserRep("Ann", 0x1000, OIDKey{kLocal, kCardDID});
  data->m_Groups.Add(kEveryoneDID);
  data->m_DefaultACL.Rebind(CZulACL(Administrator(), nullptr, /*intern=*/false));
  data->m_RemoteLoginAllowed = true;
  data->m_Proxies.Add(Administrator());
  const CZulUser ann(kLocal, did);
  CZulUserOIDRepWriteAccessor(ann, /*fetch=*/false).SetDataRep(data);
  ann.SetLastModified(Stamp());
  return ann;
}

std::string HobbyInFull(DID did) {
  return Numbers(kLocal, did, "03000000") + "57C8AAAE " + kStamp +  // "CZulStringTypeOIDRep", the time
         "8372EAC9"                                                 // "CZulTypeRep"
         " 7947317F 05000000 4800 6F00 6200 6200 7900 0000"         // "Hobby"
         " 7947317F 05000000 6800 6F00 6200 6200 7900 0000"         // "hobby"
         " E8A40E79 01000000 25000000 00000000"                     // the administrator's, without entries
         " 00000000 00000000 00000000"                              // no parent
         " 01 00 00 00 00 00"                                       // local, not native, private, internal,
                                                                    // predefined or conflict-free
         " 1EFD2ED1 00000000 ";                                     // "CZulListRep_CZulValue", no choices
}

CZulType MakeHobby(DID did) {
  auto* data = new CZulTypeRep;
  data->m_Name = CZulString("Hobby");
  data->m_InternalName = CZulString("hobby");
  data->m_ACL.Rebind(CZulACL(Administrator(), nullptr, /*intern=*/false));
  data->m_IsLocal = true;
  const CZulType hobby(kLocal, did, Scope::StringType);
  CZulTypeOIDRepWriteAccessor(hobby, /*fetch=*/false).SetDataRep(data);
  hobby.SetLastModified(Stamp());
  return hobby;
}

CZulType Company() { return {kLocal, kCompanyDID, Scope::StringType}; }

CZulValue Acme() { return CZulValue(CZulStringKeyword(Company(), CZulString("Acme")), 0xC1); }

std::string ServerBInFull() {
  return Numbers(kLocal, kRecordOfB, "21000000") + "88F2B89A " + kStamp +  // "CZulTCPIPServerOIDRep", the time
         "CEEB24F5"                                                        // "CZulTCPIPServerRep"
         " 7947317F 01000000 4200 0000"                                    // "B"
         " 07000000 00100000 00080000"          // its LID, the last DID of its block and the last one used
         " 00000000 00000000"                   // no reserve
         " 00001000 00010000"                   // the largest blob and allotment
         " 7947317F 01000000 6200 0000 901F ";  // "b", 8080
}

CZulServer MakeServerB() { return Received<CZulServer>(ServerBInFull()); }

}  // namespace zul::test
