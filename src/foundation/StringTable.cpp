#include "foundation/StringTable.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace zul {
namespace {

struct Row {
  constexpr Row(StringId rowId, const char* rowText) : id(rowId), text(rowText) {}
  constexpr Row(Error rowError, uint32_t rowId, const char* rowText) : id{rowId}, error(rowError), text(rowText) {}

  StringId id;
  std::optional<Error> error;
  const char* text;
};

// Applications and their users know these texts to the letter, so their slips of spelling stay.
constexpr Row kStrings[] = {
    {Error::ServerOffLine, 541, "The server is offline."},
    {Error::SocketStartup, 532,
     "Failed to initialize the TCP/IP socket environment.\n\nTC/PIP is not installed on this machine.\nPlease install "
     "it."},
    {Error::SocketCreation, 533,
     "Failed to create a TCP/IP socket.\n\nTCP/IP is not installed on this machine.\nPlease install it."},
    {Error::HostNotFound, 534, "TCP/IP host not found.\n\nThe network is not finding this address."},
    {Error::AlreadyConnected, 567, "TCP/IP host already connected."},
    {Error::ConnectionFailed, 535,
     "Could not make TCP/IP connection.\n\nThe remote server appears to be down.\nTry again later."},
    {Error::ConnectionRefused, 536,
     "TCP/IP connection refused.\n\nThe remote server appears to be down.\nTry again later."},
    {Error::ConnectionBroken, 537,
     "TCP/IP connection broken.\n\nThe remote server appears to be down.\nTry again later."},
    {Error::LocalConnectionBroken, 556, "Local server connection broken."},
    {Error::DTF, 525, "DTF error"},
    {Error::ODBC, 513, "ODBC error"},
    {Error::CannotTakeOwnership, 100, "An illegal attempt was made to take ownership of an object."},
    {Error::CannotChangePermissions, 101, "An illegal attempt was made to change an object's permissions."},
    {Error::CannotChangePrivileges, 102, "An illegal attempt was made to alter the privileges of a user or group."},
    {Error::CannotDeleteEntity, 103, "An illegal attempt was made to delete a user or group."},
    {Error::CannotCreateEntity, 104, "An illegal attempt was made to create a new user or group."},
    {Error::CannotAddToGroup, 105, "An illegal attempt was made to add a user to a group."},
    {Error::CannotRemoveFromGroup, 106, "An illegal attempt was made to remove a user from a group."},
    {Error::CannotChangePassword, 107, "An illegal attempt was made to change a user's password."},
    {Error::CannotChangeDefaultACL, 108, "An illegal attempt was made to change a user's default ACL."},
    {Error::CannotChangeDefaultServer, 109, "An illegal attempt was made to change a user's default server."},
    {Error::CannotChangeVerification, 110,
     "An illegal attempt was made to change a user's prompt for verification flag."},
    {Error::CannotChangeProxies, 116, "An illegal attempt was made to add or delete a proxy user."},
    {Error::ForeignSecurity, 111, "An illegal attempt was made to modify security attributes on a foreign server."},
    {Error::NoModifyAccess, 112, "An attempt was made to modify an object without the permission to do so."},
    {Error::NoDeleteAccess, 113, "An attempt was made to delete an object without the permission to do so."},
    {Error::NoCreateAccess, 114, "An attempt was made to create an object without the permission to do so."},
    {Error::NoReadAccess, 115, "An attempt was made to read an object without the permission to do so."},
    {Error::CannotChangeTypeSecurity, 118, "User may not change the security attributes of types."},
    {Error::CannotModifyTypes, 119, "User may not modify types."},
    {Error::CannotRemoveTypes, 120, "User may not remove types."},
    {Error::CannotAlterEntity, 117, "An illegal attempt was made to alter an entity."},
    {Error::CannotManageServers, 121, "You are not permitted to manage servers."},
    {Error::OutOfMemory, 500, "Memory allocation error"},
    {Error::SharedHeapExhausted, 501, "Shared heap memory allocation error"},
    {Error::SharedHeapFree, 502, "Shared heap memory free error"},
    {Error::SharedHeapPlatform, 503, "Shared heap platform not supported"},
    {Error::SharedHeapNotStarted, 504, "Shared heap not initialized"},
    {Error::SharedHeapAlreadyStarted, 505, "Shared heap already initialized"},
    {Error::SharedHeapMutex, 506, "Shared heap mutex creation error"},
    {Error::SharedHeapCreation, 507, "Shared heap memory creation error"},
    {Error::SharedHeapMapping, 508, "Shared heap memory mapping error"},
    {Error::SharedHeapSlot, 509, "Shared heap slot error"},
    {Error::SharedHeapVersion, 510,
     "An application using a different version of the Kindrel shared heap attempted to connect to the Kindrel server."},
    {Error::InvalidGroup, 563, "Invalid group."},
    {Error::InvalidObject, 511, "Invalid object."},
    {Error::InvalidServer, 514, "Invalid server"},
    {Error::InvalidType, 564, "Invalid type."},
    {Error::InvalidUser, 523, "Invalid user."},
    {Error::InvalidCommand, 512, "Invalid or unsupported command"},
    {Error::InvalidGroupName, 550, "Invalid or duplicate group name."},
    {Error::InvalidTypeName, 551, "Invalid or duplicate type name."},
    {Error::InvalidUserName, 545, "Invalid or duplicate user name."},
    {Error::InvalidPredefinedKeyword, 548, "The string ID specified is not a valid predefined keyword name."},
    {Error::DuplicateField, 546, "A field already exists with this name on this server."},
    {Error::DuplicateCategory, 547, "A category already exists with this name on this server."},
    {Error::QueryParse, 515, "Error in parsing query text."},
    {Error::QueryUnknownType, 518, "An unknown type was specified as part of a query."},
    {Error::QueryExpectedKeyword, 519, "Found an attribute name where a keyword name was expected."},
    {Error::QueryExpectedAttribute, 520, "Found a keyword name where an attribute name was expected."},
    {Error::QueryUnrecognizedType, 543, "An unrecognized type was found in the type query."},
    {Error::InvalidDateTime, 522, "An invalid date or time string was passed into a CZulDateTime constructor."},
    {Error::InvalidDateTimeRange, 530, "An invalid date time range was specified."},
    {Error::WrongDataType, 529, "The wrong data type was specified for this operation."},
    {Error::UnverifiedUser, 516, "Unverified user"},
    {Error::InvalidLocalServerUse, 517, "Invalid use of local server"},
    {Error::Unsavable, 521, "An attempt was made to save an unsavable item."},
    {Error::CannotDeleteEveryone, 542, "Cannot delete the group 'Everyone'."},
    {Error::CannotDeleteAdministrator, 572, "Can not delete the  Administrator account."},
    {Error::ObjectInUse, 531, "An attempt was made to delete an object that is still in use."},
    {Error::TypeInUse, 552, "Type is in use and cannot be deleted."},
    {Error::TooFewAttendees, 527, "The required attendee count is greater than the number of attendees in the list."},
    {Error::DoesNotBlockTime, 528, "This event does not block time."},
    {Error::ContactOnOtherServer, 549, "The user and the user's contact must be on the same server."},
    {Error::Conflict, 553, "The object has already been changed by someone else."},
    {Error::RelatedToItself, 554, "An object may not become related to itself."},
    {Error::VersionMismatch, 559,
     "The version of the server you are connecting to is incompatible with your version of the software."},
    {Error::InvalidLogPath, 562, "Invalid log path.  Log actions cannot be performed for an offline server."},
    {Error::DuplicateServer, 569, "You already have an entry for this server, and cannot create a second one."},
    {Error::ConflictNotRecorded, 557, "A conflict was detected but a conflict record could not be written."},
    {Error::UnresolvedConflict, 566, "You must resolve conflicts before deleting this object."},
    {Error::OperatingSystem, 526, "Operating system error"},
    {Error::Unknown, 524, "An unknown error occured."},
    {Error::Registry, 538, "Error in accessing registry."},
    {Error::StreamRead, 540, "Error reading from stream."},
    {Error::StreamWrite, 539, "Error writing to stream."},
    {Error::NoHomeContact, 555, "No home contact is available for this user."},
    {Error::LocationMismatch, 558,
     "The server location ID in the registry does not match the location ID in the database.\nPlease contact Veltrane "
     "for assistance."},
    {Error::DeadLock, 560, "Deadlock detected."},
    {Error::FileRead, 565, "Error reading file."},
    {Error::BlobTooLarge, 570, "An attempt was made to save a blob that is too large."},
    {Error::DistributionListCycle, 571,
     "This distribution list is already contained within the distribution list to which you are adding it."},
    {Error::IllegalUnfiledChange, 573, "An attempt was made to illegally set an object's unfiled status."},
    {Error::IllegalUserAttributeChange, 574, "An attempt was made to illegally change a contact's user attribute."},
    {Error::ContactBelongsToUser, 575,
     "You may not delete a user contact without first detaching it from the user it describes."},
    {Error::ServerUnreachable, 576, "The server is no longer reachable."},
    {Error::ACLFull, 577, "No more elements may be added to this Access Control List."},
    {Error::NotWhileOffLine, 578, "Cannot perform this operation against an offline server."},

    {StringId::ExceptionDetails,
     "Exception Description:\r\n%s\r\n\r\nRaised in File: %s\r\nOn line: %d\r\n\r\nCaught in File: %s\r\nLine: "
     "%d\r\n\r\n"},
    {StringId::ServerTimeoutTitle, "Local server timeout"},
    {StringId::ServerTimeout,
     "The Tolvex Kindrel local server has not responded.  It may\nbe slow in starting or malfunctioning.\n\no Press "
     "Retry to continue waiting.  This dialog\nwill reappear if the local server still cannot\nbe detected.\n\no Press "
     "Cancel to quit Tolvex Kindrel."},
    {StringId::LoginRetry, "Incorrect user name or password for server::"},
    {StringId::LoginPrompt, "Please enter a user name and password for server:"},
    {StringId::CopySuffix, ".copy"},
    {StringId::ErrorOccurred,
     "An error occured.\nYou can continue to use the program.\n\nPress the details button for more information."},
    {StringId::ExecutingCommand, "Executing %s command."},
    {StringId::ExecutingCommandOnServer, "Executing %s command (%s)."},
    {StringId::CreatingRepeatingEvents, "Creating repeating events"},
    {StringId::UnexpectedError, "An unexpected error has ocurred.  The application will now exit."},
    {StringId::AccessRead, "Read"},
    {StringId::AccessModify, "Modify"},
    {StringId::AccessDelete, "Delete"},
    {StringId::AccessModifyAccess, "Modify Access"},
    {StringId::AccessTakeOwnership, "Take Ownership"},
    {StringId::AccessCreate, "Create"},
    {StringId::NoExplicitPermission, "Prohibited because no explicit permission exists."},
    {StringId::ProhibitedForGroups, "Explicity prohibited for members of groups: %s."},
    {StringId::PermittedForEntity, "Explicity permitted for %s."},
    {StringId::PermittedForGroups, "Explicity permitted for members of groups: %s."},
    {StringId::PermittedForOwner, "Permitted because %s owns the object."},
    {StringId::NoUserNotPermitted, "'No user' is not permited to '%s'."},
    {StringId::NoGroupNotPermitted, "'No group' is not permited to '%s'."},
    {StringId::UserLacksRight, "%s does not have the right to '%s' on server '%s'."},
    {StringId::GroupsLackRight, "None of the groups to which %s belongs give the right to '%s' on server '%s'."},
    {StringId::NotGrantedToEntity, "Implicitly prohibited because the %s right has not been granted to %s. "},
    {StringId::NotGrantedToEntityOrGroups,
     "Implicitly prohibited because the %s right has not been granted to %s or any of the groups %s. "},
    {StringId::NotGrantedToEntityOrGroup,
     "Implicitly prohibited because the %s right has not been granted to %s or the group %s. "},
    {StringId::PermittedForGroup, "Explicity permitted for members of %s."},
    {StringId::ProhibitedForGroup, "Explicity prohibited for members of %s."},
};

constexpr const char* kUnknownError = "Unknown Tolvex Kindrel Exception!";

}  // namespace

const char* FindString(StringId id) {
  const Row* row = std::ranges::find(kStrings, id, &Row::id);
  return row == std::end(kStrings) ? nullptr : row->text;
}

const char* ErrorMessage(Error error) {
  const Row* row = std::ranges::find(kStrings, std::optional(error), &Row::error);
  return row == std::end(kStrings) ? kUnknownError : row->text;
}

}  // namespace zul
