#pragma once

#include <cstdint>

#include <zul/calendar/CZulYesNo.h>
#include <zul/objects/CZulObject.h>

class CZulBlockable;
class CZulDateTimeRange;
class CZulDump;
class CZulEvent;
class CZulString;

/// What booking leaves for the user of an invitee: the event, the invitee, and copies of the event's time, title and
/// description that stay readable when the event is not. It lives on the invitee's server, and the invitee names it
/// in "_Invitation_Object". Giving an invitee that reference takes the right to change the invitee, which booking has
/// whatever the rights; taking it away takes none. Only the invitee's own user may answer it.
class CZulInvitation : public CZulObject {
 public:
  /// What a booking does and what its invitation says.
  enum InvitationType : int32_t { Invite = 1, Update = 2, Cancel = 3, Uninvite = 4, Silent = 5 };

  constexpr CZulInvitation() = default;
  /// Makes and stores a new invitation on the invitee's server, and gives the invitee its reference to it. Raises
  /// NoModifyAccess, storing nothing, when the effective user may not change the invitee.
  CZulInvitation(const CZulEvent& event, InvitationType type, const CZulBlockable& invitee, bool required, bool repeat);
  /// With `save` a temporary `source` is stored on its server; otherwise the same invitation.
  CZulInvitation(const CZulInvitation& source, bool save);
  explicit CZulInvitation(const CZulObject& object) : CZulObject(object) {}
  explicit CZulInvitation(const CZulOID& oid) : CZulObject(oid) {}
  CZulInvitation(const CZulInvitation& other) = default;
  CZulInvitation& operator=(const CZulInvitation& other) = default;
  ~CZulInvitation() override;

  /// NoObject when none is set.
  CZulEvent GetEvent() const;
  /// Keeps the event's present time, title and description. A stored invitation becomes a temporary copy, which is
  /// stored only when it is assigned back. Raises InvalidObject for an event that is not valid, and NoReadAccess when
  /// the effective user may not read it.
  void SetEvent(const CZulEvent& event);
  CZulBlockable GetInvitee() const;
  /// Raises InvalidObject for an invitee that is not valid. A stored invitation moves its reference to the new
  /// invitee, and raises NoModifyAccess, changing nothing, when the effective user may not change that invitee.
  void SetInvitee(const CZulBlockable& invitee) const;
  bool GetRequired() const;
  void SetRequired(bool required) const;
  /// Whether the invitation stands for the event's whole series.
  bool GetRepeat() const;
  void SetRepeat(bool repeat) const;
  InvitationType GetType() const;
  void SetType(InvitationType type) const;

  // The event's, or the copies kept here when it cannot be read.
  CZulDateTimeRange GetDateTime() const;
  CZulString GetTitle() const;
  CZulString GetDescription() const;

  /// Deletes the invitation, as the system user, when its event is gone, has no time or is over, or its invitee is a
  /// resource, and then answers false. An event of another server that is not valid or cannot be read here keeps it.
  /// One for a whole series is over only when the series' last event is. A failed deletion is raised, and so is a
  /// failure to read an event of this server other than its absence.
  bool Validate() const;
  /// Records the answer on the event and blocks the invitee's time for Yes and Maybe, or frees it for No. `remove`
  /// then deletes the invitation and the invitee's reference to it. Raises NoModifyAccess for any user but the one
  /// whose home or own contact the invitee is, and always for a resource. Another user's own contact does not count as
  /// a home contact. InvalidObject when the event is gone. One for a whole series answers for each of its events, in
  /// the series' order; an event of the series that is gone raises InvalidObject, and the events before it keep the
  /// answer.
  void RSVP(CZulYesNo answer, bool remove) const;
  void RSVP(bool yes, bool remove) const;

 protected:
  bool CanName(Scope scope) const override;
};

CZulDump& operator<<(CZulDump& dump, const CZulInvitation& invitation);

extern template class CZulList<CZulInvitation>;
extern template class CZulOIDListT<CZulInvitation>;
extern template class CZulOIDReferenceT<CZulInvitation>;
