#pragma once

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulStream.h>

/// A handle of the class `Base` that is also a stream. Its copies share one position.
///
/// The library holds the code for each kind of stream; that kind's header declares it with `extern template`.
template <class Base, class Rep>
class CZulStreamHandleTemplate : public Base, public CZulStream {
 public:
  CZulStreamHandleTemplate& operator=(const CZulStreamHandleTemplate&) = default;

 protected:
  explicit CZulStreamHandleTemplate(Rep* rep);
  CZulStreamHandleTemplate(const CZulStreamHandleTemplate&) = default;

  bool CanHold(const CZulRep& rep) const override;

 private:
  CZulStreamRep& StreamRep() const final;
};
