#pragma once

#include <zul/calendar/CZulResource.h>

class CZulString;

/// A resource of the type ConferenceRoom, with a telephone number and the number of people it holds.
class CZulConferenceRoom : public CZulResource {
 public:
  constexpr CZulConferenceRoom() = default;
  /// Creates a room on `server`, stored before it returns. NoACL stands for the effective user's default list.
  CZulConferenceRoom(const CZulServer& server, const CZulACL& acl);
  CZulConferenceRoom(const CZulConferenceRoom& other, bool saveAsNew);
  explicit CZulConferenceRoom(const CZulObject& object) : CZulResource(object) {}
  CZulConferenceRoom(const CZulConferenceRoom& other) = default;
  CZulConferenceRoom& operator=(const CZulConferenceRoom& other) = default;
  ~CZulConferenceRoom() override;

  CZulString GetPhone() const;
  void SetPhone(const CZulString& phone) const;
  /// 0 when none is set.
  int GetCapacity() const;
  void SetCapacity(int capacity) const;
};
