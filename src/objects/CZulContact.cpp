/*
 * Gives a contact its named properties, its chosen phone and connection types, its home contact
 * and its links to other contacts and events, all kept as typed keywords, attributes or related
 * objects. Text getters pass through ReadText, which reads a row slot after an access check or
 * else looks up a keyword; text setters pass through WriteText. Some choices can be kept for the
 * local server or for the contact's own, and the local one wins when read. Setting a home contact
 * reaches furthest: it stores the link, moves time blocks and then rewrites meetings.
 */
#include <optional>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDIDMap.h>

#include "objects/CZulBlockableOIDRep.h"
#include "objects/ObjectListTemplates.h"
#include "objects/ObjectLocal.h"
#include "types/KeywordKinds.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulContact>::kClassInfo = Register("CZulListRep_CZulContact");
template class CZulList<CZulContact>;
template class CZulOIDListT<CZulContact>;
template class CZulOIDReferenceT<CZulContact>;
template class CZulObjectListT<CZulContact>;

namespace {

/// A text property: its keyword, and the slot of the object's row that holds it, if one does.
struct TextField {
  Predefined id;
  std::optional<NativeSlot> slot;
};

// Only reading looks at the slot; writing uses the keyword alone. The two in an entry must
// therefore mean the same property, or a getter would read something other than what its setter
// wrote.
constexpr TextField kFirstName{Predefined::First_Name, NativeSlot::FirstName};
constexpr TextField kMiddleName{Predefined::Middle_Name, NativeSlot::MiddleName};
constexpr TextField kLastName{Predefined::Last_Name, NativeSlot::LastName};
constexpr TextField kSalutation{Predefined::Salutation, std::nullopt};
constexpr TextField kCompany{Predefined::Company, NativeSlot::Company};
constexpr TextField kDepartment{Predefined::Department, std::nullopt};
constexpr TextField kWorkAddress{Predefined::Work_Address, std::nullopt};
constexpr TextField kWorkCity{Predefined::Work_City, NativeSlot::WorkCity};
constexpr TextField kWorkState{Predefined::Work_State, NativeSlot::WorkState};
constexpr TextField kWorkCountry{Predefined::Work_Country, NativeSlot::WorkCountry};
constexpr TextField kWorkZip{Predefined::Work_Zip, NativeSlot::WorkZip};
constexpr TextField kWorkPhone{Predefined::Work_Phone, std::nullopt};
constexpr TextField kHomeAddress{Predefined::Home_Address, std::nullopt};
constexpr TextField kHomeCity{Predefined::Home_City, NativeSlot::HomeCity};
constexpr TextField kHomeState{Predefined::Home_State, NativeSlot::HomeState};
constexpr TextField kHomeCountry{Predefined::Home_Country, NativeSlot::HomeCountry};
constexpr TextField kHomeZip{Predefined::Home_Zip, NativeSlot::HomeZip};
constexpr TextField kHomePhone{Predefined::Home_Phone, std::nullopt};
constexpr TextField kFaxPhone{Predefined::Fax_Phone, std::nullopt};
constexpr TextField kMobilePhone{Predefined::Mobile_Phone, std::nullopt};
constexpr TextField kEmail{Predefined::Email, NativeSlot::Email};
constexpr TextField kTitle{Predefined::Job_Title, std::nullopt};
constexpr TextField kTrailingTitle{Predefined::Trailing_Title, std::nullopt};

/// The types that the free connections have while none is chosen.
constexpr Predefined kConnectionDefaults[CZulContact::kConnections] = {
    Predefined::Work_Phone, Predefined::Home_Phone, Predefined::Fax_Phone, Predefined::Mobile_Phone, Predefined::Email};

// Guards both directions: TextOf converts only such values, and ChooseTextType accepts only such
// types.
bool IsTextKind(Scope kind) { return FamilyOf(kind) == Scope::StringType; }

/// A value of `type`, of the kind that the type has.
CZulKeyword TextKeyword(const CZulType& type, const CZulString& text) {
  // A text type without a class of its own becomes a plain string keyword. With empty text the
  // result also serves FirstTextOf as a search key, where only the type matters.
  switch (type.GetScope()) {
    case Scope::URLType: return CZulURLKeyword(type, text);
    case Scope::PhoneType: return CZulPhoneKeyword(type, text);
    case Scope::EMailType: return CZulEMailKeyword(type, text);
    default: return CZulStringKeyword(type, text);
  }
}

// An absent value and one that is not text both give an empty string, so the result of a failed
// lookup can be passed straight in. The null test comes first so that the type of an absent value
// is not asked for.
CZulString TextOf(const CZulKeyword& keyword) {
  if (keyword.IsNull() || !IsTextKind(keyword.GetType().GetScope())) return {};
  return CZulStringKeyword(keyword).GetValue();
}

// Raises InvalidServer instead of returning a null server, so callers can build types and keywords
// from the result without testing it.
CZulServer ServerOf(const CZulContact& contact) {
  CZulServer server = contact.GetServer();
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  return server;
}

/// The values of the row are read here rather than through the readers, which would leave out what may not be read:
/// a name that cannot be read is refused.
CZulString ReadText(const CZulContact& contact, const TextField& field) {
  // A field without a slot leaves before ServerOf, so this path raises no InvalidServer of its
  // own.
  if (!field.slot) return contact.GetStringKeywordValue(field.id);
  const CZulType type = TypeOfPredefined(ServerOf(contact), field.id);
  // One accessor serves both the check and the read, so the permission is judged on the same row
  // data that the text is taken from.
  const CZulObjectOIDRepReadAccessor data(contact);
  // Must come before the slot is read: GetNative is given only the slot, so it has no contact or
  // type to judge access by.
  RequireReadValue(contact, *data, type);
  return TextOf(data->GetNative(*field.slot));
}

// The keyword takes the kind of its type, so a type of PhoneType scope is stored as a phone
// keyword. Empty text is handed on as an empty value; nothing here turns it into a removal.
void WriteText(const CZulContact& contact, const TextField& field, const CZulString& text) {
  contact.ReplaceKeyword(TextKeyword(TypeOfPredefined(ServerOf(contact), field.id), text));
}

/// The local server, or the contact's.
CZulServer Chosen(const CZulContact& contact, bool local) {
  // The contact's server is asked for only when `local` is false, so a local choice raises no
  // InvalidServer here.
  return local ? CZulServer::LocalServer : ServerOf(contact);
}

/// The first value of the type that `make` gives for the local server, or else of that for the contact's server.
CZulKeyword FindPreferringLocal(const CZulContact& contact, auto make) {
  // Fetched before the first lookup, so an unknown server raises InvalidServer even where a local
  // value exists.
  const CZulServer own = ServerOf(contact);
  CZulKeyword local = contact.GetFirstKeyword(make(CZulServer::LocalServer));
  // When the contact's own server is the local one, a second lookup would only repeat the first,
  // so its result is returned even if null.
  if (!local.IsNull() || own == CZulServer::LocalServer) return local;
  return contact.GetFirstKeyword(make(own));
}

/// The chosen type that the OID keyword `id` holds.
CZulKeyword FindChoice(const CZulContact& contact, Predefined id) {
  // NoOID is a filler: the keyword is built to give the lookup its type and server.
  return FindPreferringLocal(contact,
                             [id](const CZulServer& server) { return CZulOIDKeyword(id, CZulOID::NoOID, server); });
}

/// The type that an OID keyword names; NoType for none.
CZulType TypeNamedBy(const CZulKeyword& keyword) {
  // An absent choice becomes a null type, which is what the callers test before they fall back to
  // a default.
  if (keyword.IsNull()) return CZulType::NoType;
  return CZulType(CZulOIDKeyword(keyword).GetValue());
}

/// Stores the choice of a text type in the OID keyword `id`; NoType clears it.
void ChooseTextType(const CZulContact& contact, Predefined id, const CZulType& type, bool local) {
  const CZulServer server = Chosen(contact, local);
  // Has to precede the scope test, which would refuse NoType as not being text. Only the chosen
  // server's value goes: if Fax_Phone was chosen locally and Mobile_Phone on the contact's server,
  // clearing the local choice makes Mobile_Phone the answer again.
  if (type.IsNull()) return contact.RemoveKeywords(CZulOIDKeyword(id, CZulOID::NoOID, server));
  // The chosen type is later used to read and write text, so a type of another family cannot be
  // accepted.
  if (!IsTextKind(type.GetScope())) throw CZulException(Error::WrongDataType);
  contact.ReplaceKeyword(CZulOIDKeyword(id, type, server));
}

std::optional<Predefined> ConnectionKeyword(int connection) {
  // Connections count from 1. Connection 3 gives Connection_1 + 3 - 1, the second keyword after
  // Connection_1, so the connection keywords must stay consecutive and in order in Predefined.
  // Numbers outside 1 to kConnections give no keyword.
  if (connection < 1 || connection > CZulContact::kConnections) return std::nullopt;
  return static_cast<Predefined>(static_cast<int>(Predefined::Connection_1) + connection - 1);
}

CZulString FirstTextOf(const CZulContact& contact, const CZulType& type) {
  // A null type arrives here when a connection number is out of range; the answer is then empty
  // text instead of an error.
  if (type.IsNull()) return {};
  return TextOf(contact.GetFirstKeyword(TextKeyword(type, {})));
}

void ReplaceTextOf(const CZulContact& contact, const CZulType& type, const CZulString& text) {
  // The counterpart of the empty answer in FirstTextOf: with no type to store under, the text is
  // dropped silently.
  if (type.IsNull()) return;
  contact.ReplaceKeyword(TextKeyword(type, text));
}

}  // namespace

CZulContact::CZulContact(const CZulServer& server, const CZulACL& acl) : CZulBlockable(Scope::Contact, server, acl) {}

CZulContact::CZulContact(const CZulContact& other, bool saveAsNew) : CZulBlockable(other, saveAsNew) {}

CZulContact::CZulContact(CZulBlockableOIDRep* rep) : CZulBlockable(rep) {}

CZulContact& CZulContact::operator=(const CZulContact& other) {
  CZulObject::operator=(other);
  return *this;
}

CZulContact::~CZulContact() = default;

// A resource can be booked too, but a contact handle may not name one.
bool CZulContact::CanName(Scope scope) const { return scope == Scope::Contact; }

// The getters differ only in the field they pass. One with a slot, such as the first name, needs a
// known server and the right to read the value; one without, such as the salutation, is left to
// the general keyword lookup.
CZulString CZulContact::GetFirstName() const { return ReadText(*this, kFirstName); }
CZulString CZulContact::GetMiddleName() const { return ReadText(*this, kMiddleName); }
CZulString CZulContact::GetLastName() const { return ReadText(*this, kLastName); }
CZulString CZulContact::GetSalutation() const { return ReadText(*this, kSalutation); }
CZulString CZulContact::GetCompany() const { return ReadText(*this, kCompany); }
CZulString CZulContact::GetDepartment() const { return ReadText(*this, kDepartment); }
CZulString CZulContact::GetWorkAddress() const { return ReadText(*this, kWorkAddress); }
CZulString CZulContact::GetWorkCity() const { return ReadText(*this, kWorkCity); }
CZulString CZulContact::GetWorkState() const { return ReadText(*this, kWorkState); }
CZulString CZulContact::GetWorkCountry() const { return ReadText(*this, kWorkCountry); }
CZulString CZulContact::GetWorkZip() const { return ReadText(*this, kWorkZip); }
CZulString CZulContact::GetWorkPhone() const { return ReadText(*this, kWorkPhone); }
CZulString CZulContact::GetHomeAddress() const { return ReadText(*this, kHomeAddress); }
CZulString CZulContact::GetHomeCity() const { return ReadText(*this, kHomeCity); }
CZulString CZulContact::GetHomeState() const { return ReadText(*this, kHomeState); }
CZulString CZulContact::GetHomeCountry() const { return ReadText(*this, kHomeCountry); }
CZulString CZulContact::GetHomeZip() const { return ReadText(*this, kHomeZip); }
CZulString CZulContact::GetHomePhone() const { return ReadText(*this, kHomePhone); }
CZulString CZulContact::GetFaxPhone() const { return ReadText(*this, kFaxPhone); }
CZulString CZulContact::GetMobilePhone() const { return ReadText(*this, kMobilePhone); }
CZulString CZulContact::GetEmail() const { return ReadText(*this, kEmail); }
CZulString CZulContact::GetTitle() const { return ReadText(*this, kTitle); }
CZulString CZulContact::GetTrailingTitle() const { return ReadText(*this, kTrailingTitle); }

// Each setter needs the contact's server, whether or not its field has a slot, because WriteText
// looks up the type there.
void CZulContact::SetFirstName(const CZulString& value) const { WriteText(*this, kFirstName, value); }
void CZulContact::SetMiddleName(const CZulString& value) const { WriteText(*this, kMiddleName, value); }
void CZulContact::SetLastName(const CZulString& value) const { WriteText(*this, kLastName, value); }
void CZulContact::SetSalutation(const CZulString& value) const { WriteText(*this, kSalutation, value); }
void CZulContact::SetCompany(const CZulString& value) const { WriteText(*this, kCompany, value); }
void CZulContact::SetDepartment(const CZulString& value) const { WriteText(*this, kDepartment, value); }
void CZulContact::SetWorkAddress(const CZulString& value) const { WriteText(*this, kWorkAddress, value); }
void CZulContact::SetWorkCity(const CZulString& value) const { WriteText(*this, kWorkCity, value); }
void CZulContact::SetWorkState(const CZulString& value) const { WriteText(*this, kWorkState, value); }
void CZulContact::SetWorkCountry(const CZulString& value) const { WriteText(*this, kWorkCountry, value); }
void CZulContact::SetWorkZip(const CZulString& value) const { WriteText(*this, kWorkZip, value); }
void CZulContact::SetWorkPhone(const CZulString& value) const { WriteText(*this, kWorkPhone, value); }
void CZulContact::SetHomeAddress(const CZulString& value) const { WriteText(*this, kHomeAddress, value); }
void CZulContact::SetHomeCity(const CZulString& value) const { WriteText(*this, kHomeCity, value); }
void CZulContact::SetHomeState(const CZulString& value) const { WriteText(*this, kHomeState, value); }
void CZulContact::SetHomeCountry(const CZulString& value) const { WriteText(*this, kHomeCountry, value); }
void CZulContact::SetHomeZip(const CZulString& value) const { WriteText(*this, kHomeZip, value); }
void CZulContact::SetHomePhone(const CZulString& value) const { WriteText(*this, kHomePhone, value); }
void CZulContact::SetFaxPhone(const CZulString& value) const { WriteText(*this, kFaxPhone, value); }
void CZulContact::SetMobilePhone(const CZulString& value) const { WriteText(*this, kMobilePhone, value); }
void CZulContact::SetEmail(const CZulString& value) const { WriteText(*this, kEmail, value); }
void CZulContact::SetTitle(const CZulString& value) const { WriteText(*this, kTitle, value); }
void CZulContact::SetTrailingTitle(const CZulString& value) const { WriteText(*this, kTrailingTitle, value); }

// The type is worked out anew at each call, so choosing another primary type changes which number
// comes back without moving any number.
CZulString CZulContact::GetPrimaryPhone() const { return FirstTextOf(*this, GetPrimaryPhoneType()); }

// Overwrites the number of the type that is primary now. With no choice made that is Work_Phone,
// so the work number itself changes.
void CZulContact::SetPrimaryPhone(const CZulString& value) const { ReplaceTextOf(*this, GetPrimaryPhoneType(), value); }

CZulType CZulContact::GetPrimaryPhoneType() const {
  const CZulType chosen = TypeNamedBy(FindChoice(*this, Predefined::Primary_Phone));
  // The fallback type comes from the contact's server even though a choice may have been found on
  // the local one.
  return chosen.IsNull() ? TypeOfPredefined(ServerOf(*this), Predefined::Work_Phone) : chosen;
}

// Passing NoType withdraws the choice for that server, after which the getter uses the other
// server's choice or Work_Phone.
void CZulContact::SetPrimaryPhoneType(const CZulType& type, bool local) const {
  ChooseTextType(*this, Predefined::Primary_Phone, type, local);
}

CZulContact::PrimaryAddressInfo CZulContact::GetPrimaryAddressInfo() const {
  const CZulKeyword found = GetFirstKeyword(CZulIntKeyword(Predefined::Primary_Address_Group, 0, ServerOf(*this)));
  // Only the exact home value selects the home address; a missing value or any other number counts
  // as work.
  return !found.IsNull() && CZulIntKeyword(found).GetValue() == HomeAddressIsPrimary ? HomeAddressIsPrimary
                                                                                     : WorkAddressIsPrimary;
}

void CZulContact::SetPrimaryAddressInfo(PrimaryAddressInfo info) const {
  ReplaceKeyword(CZulIntKeyword(Predefined::Primary_Address_Group, info, ServerOf(*this)));
}

CZulContact::Listing CZulContact::GetListingStyle() const {
  const CZulKeyword found = FindPreferringLocal(
      *this, [](const CZulServer& server) { return CZulIntKeyword(Predefined::Listing, 0, server); });
  // An absent value gives DefaultListing; a stored number is returned as the style it stands for.
  return found.IsNull() ? DefaultListing : static_cast<Listing>(CZulIntKeyword(found).GetValue());
}

void CZulContact::SetListingStyle(Listing style, bool local) const {
  ReplaceKeyword(CZulIntKeyword(Predefined::Listing, style, Chosen(*this, local)));
}

CZulString CZulContact::GetConnection(int connection) const {
  return FirstTextOf(*this, GetConnectionType(connection));
}

// A connection number is only an alias for a type: with nothing chosen, writing connection 2
// replaces the home phone.
void CZulContact::SetConnection(int connection, const CZulString& value) const {
  ReplaceTextOf(*this, GetConnectionType(connection), value);
}

CZulType CZulContact::GetConnectionType(int connection) const {
  const std::optional<Predefined> id = ConnectionKeyword(connection);
  // Leaves before ServerOf is called, so an out-of-range number gives NoType even when the server
  // is unknown.
  if (!id) return CZulType::NoType;
  const CZulType chosen = TypeNamedBy(FindChoice(*this, *id));
  // The index is within the table because ConnectionKeyword has already accepted the number:
  // connection 5 reads entry 4, which is Email.
  return chosen.IsNull() ? TypeOfPredefined(ServerOf(*this), kConnectionDefaults[connection - 1]) : chosen;
}

void CZulContact::SetConnectionType(int connection, const CZulType& type, bool local) const {
  // An out-of-range number is ignored without an error, as in SetConnection.
  if (const std::optional<Predefined> id = ConnectionKeyword(connection)) ChooseTextType(*this, *id, type, local);
}

CZulContact CZulContact::GetHomeContact() const {
  // Tested here instead of through ServerOf, so asking a null contact, or one without a server,
  // gives a null contact and no exception.
  if (IsNull() || GetServer().IsNull()) return {};
  // A home contact that has been deleted since is none.
  for (const CZulKeyword& home : GetKeywords(CZulOIDKeyword(Predefined::Home_Contact, CZulOID::NoOID, GetServer()))) {
    // The keyword may have several values, and the first that can still be used wins.
    const CZulContact contact(CZulOIDKeyword(home).GetValue());
    if (contact.IsValid() && !contact.IsDeleted()) return contact;
  }
  return {};
}

namespace {

/// The values of a meeting that name a blockable, and so the contact that a home contact takes the place of.
constexpr Predefined kMeetingRoles[] = {
    Predefined::Required_Invitee,
    Predefined::Optional_Invitee,
    Predefined::Uninvited_Blockable,
    Predefined::Attending,
    Predefined::Not_Attending,
    Predefined::Template_Required_Invitee,
    Predefined::Template_Optional_Invitee,
};

/// Has `home` take the place of `contact` in the meeting; false when the meeting does not name `contact`.
bool ReplaceInMeeting(const CZulEvent& meeting, const CZulServer& server, const CZulContact& contact,
                      const CZulContact& home) {
  // The roles are changed on a temporary copy, so the meeting itself is stored once with all
  // changes rather than once for each role.
  const CZulTempEvent copy(meeting);
  bool replaced = false;
  for (const Predefined role : kMeetingRoles) {
    const CZulOIDKeyword old(role, contact, server);
    // The loop goes on after a match because one contact can hold several roles. A contact that is
    // both Required_Invitee and Attending has both entries moved to `home`, each under its old
    // role.
    if (!copy.FindKeyword(old)) continue;
    copy.RemoveKeyword(old);
    copy.AddKeyword(CZulOIDKeyword(role, home, server));
    replaced = true;
  }
  // Leaves a meeting that does not name the contact unwritten, which matters because the caller
  // tries each meeting it finds.
  if (!replaced) return false;
  // Two steps on purpose: `stored` first names the real meeting, and the assignment then carries
  // the copy's values into it. Initializing it from the copy would not name the meeting.
  CZulEvent stored = meeting;
  stored = copy;
  return true;
}

/// The meetings that this process holds of every server of the session.
void ReplaceInMeetings(const CZulContact& contact, const CZulContact& home) {
  // Stays in force until the function returns, so the rewriting does not depend on the current
  // user's rights to each meeting. Those rights are not tested here; SetHomeContact checks the
  // home contact beforehand.
  const CZulSystemUserScope systemUser;
  for (const CZulServer& server : CZulSession::GetServers()) {
    const LID lid = server.GetServerLID(true);
    for (const DID did : server.GetEventTypeDIDMap(CZulEvent::Meeting).GetDIDs()) {
      // With mustExist false, an identifier that has no object gives a null meeting, which the
      // next line skips, so one missing entry does not stop the loop.
      const CZulEvent meeting(CZulObject::FindObject(lid, did, /*mustExist=*/false));
      if (!meeting.IsNull() && meeting.GetScope() == Scope::Event) ReplaceInMeeting(meeting, server, contact, home);
    }
  }
}

}  // namespace

void CZulContact::SetHomeContact(const CZulContact& home) const {
  // Built first because both paths use it: as the value to store, or, when `home` is null, to tell
  // RemoveKeywords which type to remove. It also makes an unknown server fail before anything is
  // changed.
  const CZulOIDKeyword keyword(Predefined::Home_Contact, home, ServerOf(*this));
  // Clearing removes only the link; time blocks and meeting roles that went to an earlier home
  // stay there.
  if (home.IsNull()) return RemoveKeywords(keyword);
  // The home takes this contact's time blocks and its place in meetings, so only one that the user may change will do.
  if (home != *this && !home.CanModify()) throw CZulSecurityException(Error::NoModifyAccess);
  // The checks made here are behind this point, so a refusal leaves the contact as it was.
  ReplaceKeyword(keyword);
  // A contact may be its own home. The link is kept, but there is nothing to move and no meeting
  // to change.
  if (home == *this) return;
  home.TransferTimeBlocks(*this);
  ReplaceInMeetings(*this, home);
}

CZulEvent CZulContact::GetDefaultNote() const {
  const CZulKeyword value = FindChoice(*this, Predefined::Default_Note);
  // No choice on either server gives a null event.
  if (value.IsNull()) return CZulEvent();
  const CZulEvent note(CZulOIDKeyword(value).GetValue());
  // A note that is no longer valid or may not be read counts as none, so callers get either a
  // readable note or a null event.
  return !note.IsNull() && note.IsValid() && note.CanRead() ? note : CZulEvent();
}

void CZulContact::SetDefaultNote(const CZulEvent& note, bool local) const {
  const CZulServer server = Chosen(*this, local);
  // Comes before the type test, because a null note means clearing and has no event type to
  // compare.
  if (note.IsNull()) return RemoveKeywords(CZulOIDKeyword(Predefined::Default_Note, CZulOID::NoOID, server));
  if (note.GetEventType() != CZulEvent::Note) throw CZulException(Error::WrongDataType);
  ReplaceKeyword(CZulOIDKeyword(Predefined::Default_Note, note, server));
}

bool CZulContact::GetQuickContact() const {
  const CZulServer own = ServerOf(*this);
  // The attribute on either server is enough. The local one is tried first, and the second test is
  // skipped when both servers are the same.
  if (!GetAttribute(CZulAttribute(Predefined::Quick_Contact, CZulServer::LocalServer)).IsNull()) return true;
  return own != CZulServer::LocalServer && !GetAttribute(CZulAttribute(Predefined::Quick_Contact, own)).IsNull();
}

// Changes one server only. Taking the local attribute away leaves GetQuickContact true while the
// contact's server still has its own.
void CZulContact::SetQuickContact(bool quick, bool local) const {
  const CZulAttribute attribute(Predefined::Quick_Contact, Chosen(*this, local));
  if (quick) {
    AddAttribute(attribute);
  } else {
    RemoveAttribute(attribute);
  }
}

// Unlike the quick contact, this looks at the contact's server alone; a local attribute has no
// effect.
bool CZulContact::GetUserContact() const {
  return !GetAttribute(CZulAttribute(Predefined::User_Contact, ServerOf(*this))).IsNull();
}

CZulString CZulContact::GetHomePage() const {
  // A local page hides the one on the contact's server; with neither, TextOf turns the null
  // keyword into empty text.
  return TextOf(FindPreferringLocal(
      *this, [](const CZulServer& server) { return CZulURLKeyword(Predefined::URL, CZulString(), server); }));
}

void CZulContact::SetHomePage(const CZulString& url) const {
  ReplaceKeyword(CZulURLKeyword(Predefined::URL, url, ServerOf(*this)));
}

CZulKeywordList CZulContact::GetFileAttachments() const {
  // The empty identifier only completes the keyword that tells GetKeywords which type to collect;
  // all values of that type come back.
  return GetKeywords(CZulFileBlobKeyword(Predefined::File_Attachments, CZulOID::NoOID, ServerOf(*this)));
}

CZulKeywordList CZulContact::GetFileLinkAttachments() const {
  return GetKeywords(CZulStringKeyword(Predefined::File_Link_Attachments, CZulString(), ServerOf(*this)));
}

// Attached contacts and attached events live in the same list of related objects and are told
// apart by scope when read.
void CZulContact::AddAttachedContact(const CZulContact& contact) const { AddRelatedObject(contact); }

void CZulContact::RemoveAttachedContact(const CZulContact& contact) const { RemoveRelatedObject(contact); }

CZulObjectListT<CZulContact> CZulContact::GetAttachedContacts() const {
  CZulObjectListT<CZulContact> contacts;
  for (const CZulObject& related : GetRelatedObjects()) {
    if (related.GetScope() == Scope::Contact) contacts.push_back(CZulContact(related));
  }
  return contacts;
}

// Replaces the attached contacts and leaves the rest. With contact A and event E related, setting
// B keeps E, stores that list and then adds B.
void CZulContact::SetAttachedContacts(const CZulObjectListT<CZulContact>& contacts) const {
  CZulObjectListT<CZulObject> kept;
  for (const CZulObject& related : GetRelatedObjects()) {
    if (related.GetScope() != Scope::Contact) kept.push_back(related);
  }
  // Has to come before the additions, since it replaces the whole list and would wipe them out.
  SetRelatedObjects(kept);
  for (const CZulContact& contact : contacts) AddRelatedObject(contact);
}

void CZulContact::AddAttachedEvent(const CZulEvent& event) const { AddRelatedObject(event); }

void CZulContact::RemoveAttachedEvent(const CZulEvent& event) const { RemoveRelatedObject(event); }

// Selects by scope alone, so events that the user may not read are included here; the getters for
// single event types leave them out.
CZulEventList CZulContact::GetAttachedEvents() const {
  CZulEventList events;
  for (const CZulObject& related : GetRelatedObjects()) {
    if (related.GetScope() == Scope::Event) events.push_back(CZulEvent(related));
  }
  return events;
}

namespace {

CZulEventList AttachedOfType(const CZulContact& contact, CZulEvent::EventType type) {
  CZulEventList events;
  for (const CZulEvent& event : contact.GetAttachedEvents()) {
    // The right to read is tested before the event type is asked for, so an unreadable event is
    // skipped whatever its type.
    if (!event.IsNull() && event.CanRead() && event.GetEventType() == type) events.push_back(event);
  }
  return events;
}

/// Keeps the related objects that `keep` accepts, then adds `added`.
void ReplaceRelated(const CZulContact& contact, auto keep, const CZulEventList& added) {
  // The kept objects are gathered in full before the list is replaced, and the new events follow
  // last so that the replacement cannot drop them.
  CZulObjectListT<CZulObject> kept;
  for (const CZulObject& related : contact.GetRelatedObjects()) {
    if (keep(related)) kept.push_back(related);
  }
  contact.SetRelatedObjects(kept);
  for (const CZulEvent& event : added) contact.AddRelatedObject(event);
}

bool IsNote(const CZulObject& object) {
  if (object.GetScope() != Scope::Event) return false;
  const CZulEvent event(object);
  // An unreadable event does not count as a note, because its type is not looked at.
  // SetAttachedNotes therefore keeps it instead of removing something the user cannot see.
  return event.CanRead() && event.GetEventType() == CZulEvent::Note;
}

}  // namespace

CZulEventList CZulContact::GetAttachedMeetings() const { return AttachedOfType(*this, CZulEvent::Meeting); }

CZulEventList CZulContact::GetAttachedToDos() const { return AttachedOfType(*this, CZulEvent::ToDo); }

CZulEventList CZulContact::GetAttachedNotes() const { return AttachedOfType(*this, CZulEvent::Note); }

CZulEventList CZulContact::GetAttachedCalls() const { return AttachedOfType(*this, CZulEvent::Call); }

CZulEventList CZulContact::GetAttachedSpecials() const { return AttachedOfType(*this, CZulEvent::SpecialEvent); }

CZulEventList CZulContact::GetAttachedHolidays() const { return AttachedOfType(*this, CZulEvent::Holiday); }

CZulEventList CZulContact::GetAttachedBanners() const { return AttachedOfType(*this, CZulEvent::Banner); }

CZulEventList CZulContact::GetAttachedStickys() const { return AttachedOfType(*this, CZulEvent::StickyNote); }

// Drops every attached event of whatever type, readable or not, before adding the new ones;
// attached contacts stay.
void CZulContact::SetAttachedEvents(const CZulEventList& events) const {
  ReplaceRelated(
      *this, [](const CZulObject& related) { return related.GetScope() != Scope::Event; }, events);
}

// Removes readable notes only. With a note N, a meeting M and a contact C related, setting note P
// leaves M, C and P.
void CZulContact::SetAttachedNotes(const CZulEventList& notes) const {
  ReplaceRelated(
      *this, [](const CZulObject& related) { return !IsNote(related); }, notes);
}

CZulDump& operator<<(CZulDump& dump, const CZulContact& contact) {
  if (dump.IsVerbose()) dump << "CZulContact: " << brief;
  // The names come through the checking getters, so dumping a contact whose name may not be read
  // is refused just as reading it is.
  dump << contact.GetFirstName() << " " << contact.GetLastName();
  if (dump.IsVerbose()) dump << verbose;
  return dump;
}

CZulTempContact::CZulTempContact() = default;

// The base is first a handle on `source`; the call in the body then makes this object a temporary
// copy of what it names, so the order matters.
CZulTempContact::CZulTempContact(const CZulObject& source) : CZulContact(source) {
  MakeTemporaryCopy(*this, /*force=*/false);
}

// The base starts out null here, since there is no source to name; MakeNewTemporary gives it a new
// temporary object of contact scope.
CZulTempContact::CZulTempContact(const CZulServer& server, const CZulACL& acl) {
  MakeNewTemporary(*this, Scope::Contact, server, acl);
}

CZulTempContact::~CZulTempContact() = default;
