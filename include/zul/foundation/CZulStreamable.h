#pragma once

class CZulClassInfo;
class CZulStream;

/// Something that travels on a CZulStream: the token of its class, then its fields.
class CZulStreamable {
 public:
  virtual ~CZulStreamable();

  /// Null for a class that cannot be rebuilt from a stream.
  virtual const CZulClassInfo* GetClassInfo() const = 0;

  /// These two move the token; an override calls its base first. Reading ignores which class the token names.
  virtual void SendTo(CZulStream& stream) const;
  virtual void ReceiveFrom(CZulStream& stream);

  /// Called on an object that a stream has just built. One that only serves for travelling deletes itself and returns
  /// the object that takes its place; one that raises must not have deleted itself.
  virtual CZulStreamable* PostStreamingFixup();

 protected:
  CZulStreamable() = default;
  CZulStreamable(const CZulStreamable&) = default;
  CZulStreamable& operator=(const CZulStreamable&) = default;
};
