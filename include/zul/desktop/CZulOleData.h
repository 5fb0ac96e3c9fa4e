#pragma once

#include <cstdint>
#include <memory>

#include <zul/values/CZulOID.h>

class CZulClipData;
class CZulDataObject;
class CZulDataSource;

/// The identifiers of one drag. Its list lives in a slot of the shared heap of its own in the instance, which a copy
/// shares, until the last copy is gone; SetClipboard keeps it longer. Nothing is raised.
class CZulOleData {
 public:
  CZulOleData();
  /// Shares the other's list.
  CZulOleData(const CZulOleData& other);
  CZulOleData& operator=(const CZulOleData& other);
  virtual ~CZulOleData();

  /// Makes the list this drag's and offers its formats, after emptying the source if asked. False when that fails,
  /// which leaves the source empty.
  bool SetDataSource(CZulDataSource* source, const CZulOIDListT<CZulOID>& list, bool empty = true);
  /// The identifiers of the format that the dropped texts name; empty when the object does not offer it.
  static CZulOIDListT<CZulOID> GetOleData(const CZulDataObject* object, uint32_t format);
  /// Makes this process's clipboard hold the drag's list, so that it outlives this object.
  void SetClipboard();

  /// For the library.
  const CZulClipData& GetClipData() const { return *m_ClipData; }

 private:
  std::unique_ptr<CZulClipData> m_ClipData;
};
