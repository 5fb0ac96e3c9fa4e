#pragma once

#include <zul/types/CZulType.h>

/// A category that objects can be filed under.
class CZulAttribute {
 public:
  explicit CZulAttribute(const CZulType& type) : m_Type(type) {}

  CZulType GetType() const { return m_Type; }

 private:
  CZulType m_Type;
};
