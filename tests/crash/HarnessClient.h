#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <zul/values/CZulOID.h>

// A client of the crash harness and the file in which it notes its work. Each client works on objects that it made
// itself, so that what it finds there is what it did; it may be killed at any moment, and its next life reads the
// file to carry on.

namespace zul::test {

/// What a client does in one step.
enum class Work : int32_t { Contact, Event, Edit, Book, Series, Blob, Query, Delete };

/// One line of a client's file: "try" before a call, then "ack" once it has returned or "no" when it raised.
struct Noted {
  enum class Kind : int32_t { Try, Ack, No };

  Kind kind = Kind::Try;
  int seq = 0;
  Work work = Work::Contact;
  /// What the step makes or changes: the event of a booking, the specification of a series.
  LID lid = 0;
  DID did = 0;
  /// The label that the step gives, or the size of a blob's contents.
  std::string text;
  /// The invitee of a booking, the first event of a series.
  LID otherLid = 0;
  DID otherDid = 0;
  /// Of a refusal.
  int32_t code = 0;
  /// When it was noted, in milliseconds of the wall clock, for the story of a failure.
  int64_t at = 0;
};

/// Milliseconds of the wall clock, which the harness's processes share.
int64_t Now();

/// One object that a client made, as its notes tell it.
struct Kept {
  Work kind = Work::Contact;
  LID lid = 0;
  DID did = 0;
  /// The label that it was made with.
  std::string createdAs;
  /// The last acknowledged label, and those of later steps that were tried but not acknowledged.
  std::string label;
  std::vector<std::string> maybe;
  bool deleted = false;
  bool mayBeDeleted = false;

  /// As its acknowledged making leaves it.
  static Kept Made(const Noted& step);

  /// Nothing that is still unknown may have changed it.
  bool Settled() const { return maybe.empty() && !mayBeDeleted && !deleted; }
};

/// All that a client's notes say.
struct Ledger {
  std::vector<Kept> objects;
  /// Acknowledged bookings, series and blobs, as their "ack" lines.
  std::vector<Noted> bookings;
  std::vector<Noted> series;
  std::vector<Noted> blobs;
  /// The labels of creations that were tried and never acknowledged.
  std::vector<std::string> triedCreations;
  int acknowledged = 0;
  int nextSeq = 1;

  void Add(Kept kept);
  Kept* Find(LID lid, DID did);

 private:
  /// Where each object is in `objects`: a long run's notes hold thousands, and each life reads them all.
  std::map<std::pair<LID, DID>, size_t> m_Positions;
};

/// Reads the whole lines of a client's file; a line that a kill has cut is no line.
Ledger ReadLedger(const std::string& path);

/// The checkpoint after which every client finishes its step and returns.
inline constexpr const char* kStopWork = "stop work";
/// What WorkAsClient returns when its server's heap has ended under it.
inline constexpr int kHeapEnded = -1;

/// Works on the server of its instance and on `away` until kStopWork, and reaches `started` once it is on the server's
/// heap. First it checks that what its earlier lives had acknowledged on `home` is there. Returns the count of
/// acknowledged steps in its file, or kHeapEnded.
int WorkAsClient(int client, LID away, std::string notes, uint32_t seed, std::string started);

}  // namespace zul::test
