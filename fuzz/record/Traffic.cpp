#include <string>

#include <zul/commands/CZulCmd.h>
#include <zul/commands/CZulCmdTransport.h>
#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulMemoryBlockStream.h>

#include "CommandClasses.h"
#include "Seeds.h"
#include "commands/CZulCmdRep.h"

namespace zul::fuzz {
namespace {

/// Where the envelope's count of hops stands: after the stream header and the envelope's class.
constexpr size_t kHopsOffset = 13 + 4;
/// A peer's request has passed its own server first.
constexpr char kPeerHops = 2;

/// What a socket carries: the stream header, which a block stream writes too, then the transport around the command,
/// as a request or as a reply.
std::string Traffic(const CZulCmd& command, bool request) {
  CZulMemoryBlock block;
  CZulMemoryBlockStream stream(block, CZulStream::Out);
  stream.SetOutgoing(request);
  CZulCmdTransport transport(command);
  stream << transport;
  const CZulMemoryBlock written = stream.GetBlock();
  std::string bytes(static_cast<const char*>(written.GetData()), written.GetSize());
  if (request && bytes.size() > kHopsOffset) bytes[kHopsOffset] = kPeerHops;
  return bytes;
}

}  // namespace

void RecordTraffic(const Seeds& seeds) {
  for (const char* name : kCommandClasses) {
    const CZulClassInfo* info = CZulClassInfo::FindClassInfo(name);
    if (!info) continue;
    const CZulCmd command(static_cast<CZulCmdRep*>(info->CreateObject()));
    const std::string shortName = std::string(name).substr(4);
    try {
      seeds.Write("envelope", shortName + "-request", '\0' + Traffic(command, /*request=*/true));
      const uint32_t token = info->GetClassNameToken();
      const std::string sent(reinterpret_cast<const char*>(&token), sizeof token);
      seeds.Write("envelope", shortName + "-reply", '\1' + sent + Traffic(command, /*request=*/false));
    } catch (const CZulException&) {
      // A command that cannot be written without a server has its seeds from the others.
    }
  }
}

}  // namespace zul::fuzz
