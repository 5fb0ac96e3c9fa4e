#pragma once

#include <cstdint>
#include <string_view>

#include <zul/values/CZulOID.h>

class CZulAPI;
class CZulClipData;
class CZulOleData;

/// The clipboard of an instance, which every process of it sees. It holds lists of identifiers, offered in 29 formats:
/// one for every identifier and one for each kind, so that a reader that asks for contacts gets exactly the contacts.
///
/// The list itself stays in the shared heap while a process that started the API holds it; each format's text names it
/// by address and lists the positions of the format's members (docs/clipboard.md). The texts therefore mean nothing
/// outside the instance's heap, and a text naming anything but a live list is read only as far as it is valid.
/// Nothing is raised: a failure gives false or the identifiers read so far.
class CZulClipBoard {
 public:
  CZulClipBoard() = delete;

  /// The format ids, the same in every process. The names are those of docs/clipboard.md.
  static constexpr uint32_t CF_ZUL_OID = 0xC000;
  static constexpr uint32_t CF_ZUL_OBJECT = CF_ZUL_OID + 1;
  static constexpr uint32_t CF_ZUL_ENTITY = CF_ZUL_OID + 2;
  static constexpr uint32_t CF_ZUL_USER = CF_ZUL_OID + 3;
  static constexpr uint32_t CF_ZUL_GROUP = CF_ZUL_OID + 4;
  static constexpr uint32_t CF_ZUL_CONTACT = CF_ZUL_OID + 5;
  static constexpr uint32_t CF_ZUL_DISTRIBUTION_LIST = CF_ZUL_OID + 6;
  static constexpr uint32_t CF_ZUL_EVENT = CF_ZUL_OID + 7;
  static constexpr uint32_t CF_ZUL_RESOURCE = CF_ZUL_OID + 8;
  static constexpr uint32_t CF_ZUL_FILE_BLOB = CF_ZUL_OID + 9;
  static constexpr uint32_t CF_ZUL_MEMORY_BLOB = CF_ZUL_OID + 10;
  static constexpr uint32_t CF_ZUL_INVITATION = CF_ZUL_OID + 11;
  static constexpr uint32_t CF_ZUL_EVENT_REPEAT = CF_ZUL_OID + 12;
  static constexpr uint32_t CF_ZUL_PROJECT = CF_ZUL_OID + 13;
  static constexpr uint32_t CF_ZUL_TYPE = CF_ZUL_OID + 14;
  static constexpr uint32_t CF_ZUL_TYPE_ATTRIBUTE = CF_ZUL_OID + 15;
  static constexpr uint32_t CF_ZUL_TYPE_STRING = CF_ZUL_OID + 16;
  static constexpr uint32_t CF_ZUL_TYPE_OID = CF_ZUL_OID + 17;
  static constexpr uint32_t CF_ZUL_TYPE_DATETIME = CF_ZUL_OID + 18;
  static constexpr uint32_t CF_ZUL_TYPE_INTEGER = CF_ZUL_OID + 19;
  static constexpr uint32_t CF_ZUL_TYPE_MEMORY_BLOB = CF_ZUL_OID + 20;
  static constexpr uint32_t CF_ZUL_TYPE_FILE_BLOB = CF_ZUL_OID + 21;
  static constexpr uint32_t CF_ZUL_TYPE_DATETIME_RANGE = CF_ZUL_OID + 22;
  static constexpr uint32_t CF_ZUL_TYPE_URL = CF_ZUL_OID + 23;
  static constexpr uint32_t CF_ZUL_TYPE_PHONE = CF_ZUL_OID + 24;
  static constexpr uint32_t CF_ZUL_TYPE_EMAIL = CF_ZUL_OID + 25;
  static constexpr uint32_t CF_ZUL_TYPE_BOOLEAN = CF_ZUL_OID + 26;
  static constexpr uint32_t CF_ZUL_TYPE_DATE = CF_ZUL_OID + 27;
  static constexpr uint32_t CF_ZUL_TYPE_TIME = CF_ZUL_OID + 28;

  /// Null for an id that is not one of ours.
  static const char* GetFormatName(uint32_t format);
  /// 0 for a name that is not one of ours.
  static uint32_t FindFormat(std::string_view name);

  /// Replaces the clipboard's formats by those of the list, after emptying the clipboard if asked. False for an empty
  /// list, which leaves the clipboard as it is.
  static bool SetData(const CZulOIDListT<CZulOID>& list, bool empty = true);
  /// The identifiers of the format, in the order in which they were put; empty for an id that is not one of ours.
  static CZulOIDListT<CZulOID> GetData(uint32_t format);
  /// Whether the clipboard holds a text of the format.
  static bool IsFormatAvailable(uint32_t format);

 private:
  friend class CZulAPI;
  friend class CZulOleData;

  /// At the API's start: holds the clipboard's list, which all processes share, for this process.
  static void Construct();
  /// At its stop: the last process to hold the clipboard's list empties the clipboard if the list was on it.
  static void Destroy();
  /// Makes this process's clip data hold the list of `data`, so that it lives on after `data`.
  static void SetClipData(CZulClipData* data);
  static bool AddDataToClipBoard(int index, std::string_view text);
};
