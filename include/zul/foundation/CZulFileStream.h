#pragma once

#include <zul/foundation/CZulStreamHandleTemplate.h>

class CZulFileStreamRep;
class CZulString;
extern template class CZulStreamHandleTemplate<CZulHandle, CZulFileStreamRep>;

/// One buffered pass over a file, which begins with the stream header.
class CZulFileStream : public CZulStreamHandleTemplate<CZulHandle, CZulFileStreamRep> {
 public:
  /// `In` reads an existing file and raises StreamRead without one; `Out` creates or empties the file and raises
  /// StreamWrite if it cannot, as does `InOut` always. The caller compares the versions.
  CZulFileStream(const CZulString& path, Direction direction);

  /// Writes out what is buffered and closes the file; raises StreamWrite when anything written was lost. The last copy
  /// of the stream closes the file too, but can only show such a failure.
  void Close();
};
