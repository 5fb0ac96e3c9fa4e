#pragma once

#include <zul/foundation/CZulException.h>
#include <zul/values/CZulOID.h>

#include "values/CZulOIDRepT.h"
#include "values/OIDAccessor.h"

// A kind of persistent thing whose server is a few variables of the test's process.

namespace zul::test {

/// The library leaves this scope unused.
constexpr Scope kNoteScope{11};
/// Note n has this DID plus n, above the DIDs of the things that every server is made with; note 0 has DID 0.
constexpr DID kNoteDIDs = 0x1000;

constexpr DID NoteDID(DID number) { return number == 0 ? 0 : kNoteDIDs + number; }

struct NoteData final : CZulRepT<NoteData, CZulDataRep> {
  static constexpr const char* kClassName = "NoteData";

  explicit NoteData(int32_t initial = 0) : number(initial) {}
  void Fields(auto& wire) { wire(number); }

  int32_t number;
};

struct NoteRep final : CZulOIDRepT<NoteRep, NoteData> {
  static constexpr const char* kClassName = "NoteRep";
  /// Notes below this number exist, and hold ten times their number. Using another fails with its number for a code.
  static constexpr DID kFirstMissing = 40;

  static inline std::atomic<int> fetches = 0;
  static inline int questions = 0;

  using CZulOIDRepT::CZulOIDRepT;

  static bool Verify(LID lid, DID did) {
    ++questions;
    return did > kNoteDIDs && did - kNoteDIDs < kFirstMissing && !CZulOID::MakeOID(lid, did, kNoteScope).IsNull();
  }

  void Fetch() override {
    ++fetches;
    SetData(new NoteData(static_cast<int32_t>(Number() * 10)));
    RequireExisting();
  }
  void Delete() override {
    RequireExisting();
    CZulOID(this).SetDataID(0);
  }
  void Undelete() override { CZulOID(this).SetDataID(GetOriginalDataID()); }

  DID Number() const { return GetDataID() - kNoteDIDs; }
  void RequireExisting() const {
    if (Number() >= kFirstMissing) throw CZulException(static_cast<Error>(Number()));
  }
};

inline const OIDKind kNotes = OIDKind::Of<NoteRep>({kNoteScope}, &NoteRep::Verify);

inline CZulOID Note(DID number, LID lid = 1) { return CZulOID::MakeOID(lid, NoteDID(number), kNoteScope); }
inline int32_t NumberOf(const CZulOID& note) { return ReadAccessor<NoteData>(note)->number; }
inline bool IsShared(const CZulOID& a, const CZulOID& b) { return &a.GetOIDRep() == &b.GetOIDRep(); }

}  // namespace zul::test
