#pragma once

#include <zul/types/CZulAttribute.h>

/// The categories of an object.
class CZulAttributeList : public CZulList<CZulAttribute> {
 public:
  enum UnfiledStatus { UnfiledNoChange = 0, UnfiledAdd = 1, UnfiledRemove = 2 };

  using CZulList::CZulList;
  CZulAttributeList() = default;
  CZulAttributeList(const CZulList<CZulAttribute>& other) : CZulList(other) {}

  /// An object has a server's "_Unfiled" exactly while it has no other category of that server, internal ones aside.
  UnfiledStatus CheckUnfiled(const CZulServer& server) const;

  int get_size() const override;
};
