/*
 * Implements the reference counting, the size report and the dump that representations share, with
 * null defaults for cloning and class information.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulRep.h>

namespace {

/// What a representation reports whose true size nobody knows.
constexpr int kNominalSize = 12;

}  // namespace

CZulDiagObject::~CZulDiagObject() = default;

CZulRep::~CZulRep() = default;

void CZulRep::AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }

void CZulRep::RemoveReference() {
  // The object must come from new, and nothing may touch it once the last reference is dropped.
  if (DropReference() == 0) delete this;
}

CZulRep* CZulRep::Clone() const { return nullptr; }

int CZulRep::get_size() const { return kNominalSize; }

const CZulClassInfo* CZulRep::GetClassInfo() const { return nullptr; }

void CZulRep::Dump(CZulDump& dump) const {
  const auto address = reinterpret_cast<uintptr_t>(this);
  if (!dump.IsVerbose() || dump.IsMinimum()) {
    dump << zul::hex << address << zul::dec;
    return;
  }
  const int count = ReferenceCount();
  dump << "CZulRep: address " << zul::hex << address << zul::dec << ", " << count << " reference"
       << (count == 1 ? "." : "s.");
}

int CZulSharedRep::get_size() const {
  // The cast to void gives the start of the whole object, which is the address the heap knows,
  // even when this base lies further inside.
  const int size = CZulSharedHeap::get_size(dynamic_cast<const void*>(this));
  return size < 0 ? kNominalSize : size;
}

CZulDataRep::~CZulDataRep() = default;
