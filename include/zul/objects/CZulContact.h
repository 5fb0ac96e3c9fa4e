#pragma once

#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/types/CZulKeywordList.h>

class CZulEvent;
class CZulEventList;

/// A person: names, titles, company, addresses, phones, e-mail, five free connections, and attached contacts and
/// files. Every property is a keyword, an attribute or a related object of the contact on its server, and every setter
/// is an object change, stored before it returns (on a temporary contact, kept in it alone).
///
/// The getters of names, cities, states, countries, zips, company and e-mail read the contact's own row, and raise
/// NoReadAccess where the effective user may not read the value: without the right to read objects, or where the
/// contact's access list or that of the field refuses it. All other getters answer empty values instead. Setters raise
/// what the object changes raise.
class CZulContact : public CZulBlockable {
 public:
  enum PrimaryAddressInfo : int32_t { WorkAddressIsPrimary = 0, HomeAddressIsPrimary = 1 };
  /// How the contact is listed; kept as given.
  enum Listing : int32_t { DefaultListing = 0 };
  /// The free connections are numbered from 1 to this.
  static constexpr int kConnections = 5;

  constexpr CZulContact() = default;
  /// Creates a contact on `server`. NoACL stands for the effective user's default list.
  CZulContact(const CZulServer& server, const CZulACL& acl);
  /// With `saveAsNew` a new contact with a copy of the contents; otherwise the same one.
  CZulContact(const CZulContact& other, bool saveAsNew);
  explicit CZulContact(const CZulObject& object) : CZulBlockable(object) {}
  explicit CZulContact(const CZulOID& oid) : CZulBlockable(oid) {}
  CZulContact(const CZulContact& other) = default;
  /// Stores the contents of a temporary into a stored contact, or the other way round.
  CZulContact& operator=(const CZulContact& other);
  ~CZulContact() override;

  CZulString GetFirstName() const;
  CZulString GetMiddleName() const;
  CZulString GetLastName() const;
  CZulString GetSalutation() const;
  CZulString GetCompany() const;
  CZulString GetDepartment() const;
  CZulString GetWorkAddress() const;
  CZulString GetWorkCity() const;
  CZulString GetWorkState() const;
  CZulString GetWorkCountry() const;
  CZulString GetWorkZip() const;
  CZulString GetWorkPhone() const;
  CZulString GetHomeAddress() const;
  CZulString GetHomeCity() const;
  CZulString GetHomeState() const;
  CZulString GetHomeCountry() const;
  CZulString GetHomeZip() const;
  CZulString GetHomePhone() const;
  CZulString GetFaxPhone() const;
  CZulString GetMobilePhone() const;
  CZulString GetEmail() const;
  CZulString GetTitle() const;
  CZulString GetTrailingTitle() const;

  /// An empty text for a property that has no value changes nothing.
  void SetFirstName(const CZulString& value) const;
  void SetMiddleName(const CZulString& value) const;
  void SetLastName(const CZulString& value) const;
  void SetSalutation(const CZulString& value) const;
  void SetCompany(const CZulString& value) const;
  void SetDepartment(const CZulString& value) const;
  void SetWorkAddress(const CZulString& value) const;
  void SetWorkCity(const CZulString& value) const;
  void SetWorkState(const CZulString& value) const;
  void SetWorkCountry(const CZulString& value) const;
  void SetWorkZip(const CZulString& value) const;
  void SetWorkPhone(const CZulString& value) const;
  void SetHomeAddress(const CZulString& value) const;
  void SetHomeCity(const CZulString& value) const;
  void SetHomeState(const CZulString& value) const;
  void SetHomeCountry(const CZulString& value) const;
  void SetHomeZip(const CZulString& value) const;
  void SetHomePhone(const CZulString& value) const;
  void SetFaxPhone(const CZulString& value) const;
  void SetMobilePhone(const CZulString& value) const;
  void SetEmail(const CZulString& value) const;
  void SetTitle(const CZulString& value) const;
  void SetTrailingTitle(const CZulString& value) const;

  // Where a setter takes `local`, true writes the value of the local server's type, which only this machine sees,
  // and false that of the contact's server. The getters prefer the local server's value.

  /// The value of the first keyword of the primary phone's type.
  CZulString GetPrimaryPhone() const;
  void SetPrimaryPhone(const CZulString& value) const;
  /// The work phone's type unless another is chosen.
  CZulType GetPrimaryPhoneType() const;
  /// NoType clears the choice; a type that holds no text raises WrongDataType.
  void SetPrimaryPhoneType(const CZulType& type, bool local) const;

  PrimaryAddressInfo GetPrimaryAddressInfo() const;
  void SetPrimaryAddressInfo(PrimaryAddressInfo info) const;

  Listing GetListingStyle() const;
  void SetListingStyle(Listing style, bool local) const;

  /// Connections 1 to 5 default to the work, home, fax and mobile phones and the e-mail. Another number has no type,
  /// reads as the empty text, and setting it does nothing.
  CZulString GetConnection(int connection) const;
  void SetConnection(int connection, const CZulString& value) const;
  CZulType GetConnectionType(int connection) const;
  /// NoType goes back to the default; a type that holds no text raises WrongDataType.
  void SetConnectionType(int connection, const CZulType& type, bool local) const;

  /// The contact at home of a person: NoObject when none is set or it has been deleted, and an empty contact for an
  /// empty handle.
  CZulContact GetHomeContact() const;
  /// NoObject removes it. Another contact than this one then takes over this one's time blocks, and takes its place
  /// in the meetings that this process holds: as invitee, answer, uninvited blockable and template invitee. A home that
  /// the effective user may not change raises NoModifyAccess, and nothing changes.
  void SetHomeContact(const CZulContact& home) const;

  /// A note, read from the local server's value first; an empty event when none is set or the effective user may not
  /// read it.
  CZulEvent GetDefaultNote() const;
  /// Only a note (WrongDataType); NoObject removes it. `local` stores it on the local server, for this machine alone.
  void SetDefaultNote(const CZulEvent& note, bool local) const;

  bool GetQuickContact() const;
  void SetQuickContact(bool quick, bool local) const;
  /// Whether the contact is a user's. Only the server sets it.
  bool GetUserContact() const;

  CZulString GetHomePage() const;
  void SetHomePage(const CZulString& url) const;

  /// All the values, in their order.
  CZulKeywordList GetFileAttachments() const;
  CZulKeywordList GetFileLinkAttachments() const;

  // Attached contacts are related objects of the contact, kept in the order in which they were attached.
  void AddAttachedContact(const CZulContact& contact) const;
  void RemoveAttachedContact(const CZulContact& contact) const;
  CZulObjectListT<CZulContact> GetAttachedContacts() const;
  /// Replaces the attached contacts and keeps the other related objects.
  void SetAttachedContacts(const CZulObjectListT<CZulContact>& contacts) const;

  // Attached events are related objects too. The typed lists leave out the events that the effective user may not
  // read.
  void AddAttachedEvent(const CZulEvent& event) const;
  void RemoveAttachedEvent(const CZulEvent& event) const;
  CZulEventList GetAttachedEvents() const;
  CZulEventList GetAttachedMeetings() const;
  CZulEventList GetAttachedToDos() const;
  CZulEventList GetAttachedNotes() const;
  CZulEventList GetAttachedCalls() const;
  CZulEventList GetAttachedSpecials() const;
  CZulEventList GetAttachedHolidays() const;
  CZulEventList GetAttachedBanners() const;
  CZulEventList GetAttachedStickys() const;
  /// Replace the attached events, or only the notes, and keep the other related objects.
  void SetAttachedEvents(const CZulEventList& events) const;
  void SetAttachedNotes(const CZulEventList& notes) const;

 protected:
  explicit CZulContact(CZulBlockableOIDRep* rep);

  bool CanName(Scope scope) const override;
};

/// The names, as "First Last"; raises NoReadAccess as the name getters do.
CZulDump& operator<<(CZulDump& dump, const CZulContact& contact);

/// A contact that exists only in this handle and its copies: setters change it alone, and nothing reaches a server
/// until it is assigned to a stored contact or copied with `saveAsNew`.
class CZulTempContact : public CZulContact {
 public:
  /// A copy of `source`, or `source` itself when it is empty or already temporary.
  explicit CZulTempContact(const CZulObject& source);
  /// A new, empty contact of `server`. NoACL stands for the effective user's default list.
  CZulTempContact(const CZulServer& server, const CZulACL& acl);
  /// Assigned a stored contact, it takes that contact's access list, categories and values.
  using CZulContact::operator=;
  ~CZulTempContact() override;

 private:
  CZulTempContact();
};

extern template class CZulList<CZulContact>;
extern template class CZulOIDListT<CZulContact>;
extern template class CZulOIDReferenceT<CZulContact>;
extern template class CZulObjectListT<CZulContact>;
