/*
 * Adds a phone number and a capacity to what a resource already offers. Both are values stored
 * under predefined types and reached through the shared text and integer helpers, so what an unset
 * value reads as, or how a write is checked, is decided there and not here.
 */
#include <zul/calendar/CZulConferenceRoom.h>

#include "calendar/ValueFields.h"

using namespace zul;

CZulConferenceRoom::CZulConferenceRoom(const CZulServer& server, const CZulACL& acl)
    : CZulResource(ConferenceRoom, server, acl) {}

CZulConferenceRoom::CZulConferenceRoom(const CZulConferenceRoom& other, bool saveAsNew)
    : CZulResource(other, saveAsNew) {}

CZulConferenceRoom::~CZulConferenceRoom() = default;

CZulString CZulConferenceRoom::GetPhone() const { return ReadText(*this, Predefined::Resource_Phone); }
void CZulConferenceRoom::SetPhone(const CZulString& phone) const {
  WriteText(*this, Predefined::Resource_Phone, phone);
}
int CZulConferenceRoom::GetCapacity() const { return ReadInt(*this, Predefined::Room_Capacity); }
void CZulConferenceRoom::SetCapacity(int capacity) const { WriteInt(*this, Predefined::Room_Capacity, capacity); }
