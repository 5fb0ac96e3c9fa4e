#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <zul/values/CZulOID.h>

/// For the library: a list of identifiers in a slot of the shared heap, which the clipboard's and a drag's texts name.
/// Each process that attaches holds the list; the last to detach frees it. Number 0 is the clipboard's, shared by all
/// processes; every other is new in the instance.
class CZulClipData {
 public:
  static constexpr int kFormatCount = 29;
  /// By format index; a format without members has no text.
  using Texts = std::array<std::string, kFormatCount>;

  /// With a number that no other clip data of the instance has had.
  CZulClipData();
  explicit CZulClipData(uint32_t number);
  CZulClipData(const CZulClipData&) = delete;
  CZulClipData& operator=(const CZulClipData&) = delete;
  /// Detaches.
  virtual ~CZulClipData();

  uint32_t GetNumber() const { return m_Number; }
  /// Detaches, and attaches again under `number` when it is attached.
  void SetNumber(uint32_t number);
  /// The slot, or null while it is not attached.
  void* GetSlot() const { return m_Slot; }

  /// Joins the slot of the number, or creates it with an empty list. Does nothing when attached.
  void Attach();
  /// Returns whether this was the slot's last holder, which frees the list.
  bool Detach();

  /// Attaches, makes the list the slot's, and writes each format's text.
  Texts BuildTexts(const CZulOIDListT<CZulOID>& list);

 private:
  CZulOIDListT<CZulOID>* m_List = nullptr;
  void* m_Slot = nullptr;
  uint32_t m_Number;
};
