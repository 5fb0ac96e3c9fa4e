#pragma once

#include <zul/types/CZulType.h>
#include <zul/values/CZulOIDListT.h>

/// A list of types whose stream form carries each as a reference only: the count, then LID, DID and scope of each.
class CZulTypeReferenceList : public CZulOIDListT<CZulType> {
 public:
  CZulTypeReferenceList();
  CZulTypeReferenceList(const CZulOIDListT<CZulType>& types);
  CZulTypeReferenceList(const CZulTypeReferenceList& other);
  CZulTypeReferenceList& operator=(const CZulTypeReferenceList& other);
  ~CZulTypeReferenceList() override;

  void SendTo(CZulStream& stream) const override;
  /// Empties the list first.
  void ReceiveFrom(CZulStream& stream) override;
};
