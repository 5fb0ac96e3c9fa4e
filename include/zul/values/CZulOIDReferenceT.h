#pragma once

class CZulStream;

// The library holds the code of these two for each class of handle; that class's header declares it with
// `extern template`. Both start empty, and assigning to them only makes them name another thing.

/// A `T` that travels as its three numbers, and so neither carries nor overwrites the state of what it names.
template <class T>
class CZulOIDReferenceT : public T {
 public:
  CZulOIDReferenceT();
  CZulOIDReferenceT(const T& thing);
  CZulOIDReferenceT(const CZulOIDReferenceT& other);
  CZulOIDReferenceT& operator=(const T& thing);
  CZulOIDReferenceT& operator=(const CZulOIDReferenceT& other);

  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;
};

/// A `T` that travels in full and arrives as a private copy, which keeps the state that the thing had when it was sent.
template <class T>
class CZulStreamedCopyT : public T {
 public:
  CZulStreamedCopyT();
  CZulStreamedCopyT(const T& thing);
  CZulStreamedCopyT(const CZulStreamedCopyT& other);
  CZulStreamedCopyT& operator=(const T& thing);
  CZulStreamedCopyT& operator=(const CZulStreamedCopyT& other);

  void ReceiveFrom(CZulStream& stream) override;
};
