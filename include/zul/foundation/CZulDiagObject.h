#pragma once

class CZulDump;

/// Something that can describe itself to a CZulDump.
class CZulDiagObject {
 public:
  virtual ~CZulDiagObject();

  /// A verbose dump gets a label and one field per line, a brief one the values alone.
  virtual void Dump(CZulDump& dump) const = 0;

 protected:
  CZulDiagObject() = default;
  CZulDiagObject(const CZulDiagObject&) = default;
  CZulDiagObject& operator=(const CZulDiagObject&) = default;
};
