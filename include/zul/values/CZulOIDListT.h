#pragma once

#include <type_traits>

#include <zul/foundation/CZulList.h>

class CZulOID;

/// A list of persistent things. Its members travel in their full form.
///
/// The library holds the code for each element type; that type's header declares it with `extern template`.
template <class T>
class CZulOIDListT : public CZulList<T> {
 public:
  CZulOIDListT();
  CZulOIDListT(std::initializer_list<T> elements);
  CZulOIDListT(const CZulList<T>& other);
  CZulOIDListT(const CZulOIDListT& other);
  CZulOIDListT& operator=(const CZulOIDListT& other);
  ~CZulOIDListT() override;

  /// These try every member. If any fail, the last failure is raised afterwards, as a plain CZulException.
  void Fetch() const;
  void Collapse() const;
  void Delete() const;

  /// Does nothing: every change was stored when it was made.
  void Save() const requires std::is_same_v<T, CZulOID> {}
};
