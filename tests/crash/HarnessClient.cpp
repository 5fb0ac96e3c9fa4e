/*
 * Carries out random work on a server as a client that may be killed, and keeps a log from which
 * the next process goes on. WorkAsClient connects, builds a Life from the log, has it check a
 * sample of what the log says exists, then repeats Life::Step until the stop checkpoint. Step
 * chooses the work, fills in its target, writes a "try" line, makes the call and writes "ack" or
 * "no". Remember and Forget apply the outcome to the Ledger in memory; ReadLedger rebuilds that
 * Ledger from the lines, so a change to one side's bookkeeping needs the same change on the other.
 */
#include "crash/HarnessClient.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "platform/File.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

// A name's position is the number of its Work enumerator: "book" is at 3, as Work::Book is. Line
// and Named both rely on that, so a new kind of work goes into the enum and this table at the same
// place. A name must hold no blank, since Parse splits lines at white space.
constexpr std::array<const char*, 8> kWorkNames = {"contact", "event", "edit",  "book",
                                                   "series",  "blob",  "query", "delete"};
constexpr std::array<const char*, 3> kKindNames = {"try", "ack", "no"};

template <class Enum, size_t kSize>
Enum Named(const std::array<const char*, kSize>& names, const std::string& name) {
  const auto found = std::ranges::find(names, name);
  // Without this check an unknown name would yield the table's size, a number that no enumerator
  // has.
  if (found == names.end()) throw std::runtime_error("Not a name in the notes: " + name);
  return static_cast<Enum>(found - names.begin());
}

// Writes ten fields parted by blanks, such as "try 5 edit 1 204 c0-5 0 0 0" and then the time.
// Parse reads them by position, so both must change together. The time is taken here; noted.at is
// not used.
std::string Line(const Noted& noted) {
  std::ostringstream line;
  line << kKindNames.at(static_cast<size_t>(noted.kind)) << ' ' << noted.seq << ' '
       << kWorkNames.at(static_cast<size_t>(noted.work)) << ' ' << noted.lid << ' ' << noted.did << ' '
       << (noted.text.empty() ? "-" : noted.text) << ' ' << noted.otherLid << ' ' << noted.otherDid << ' ' << noted.code
       << ' ' << Now() << '\n';
  return line.str();
}

Noted Parse(const std::string& line) {
  std::istringstream fields(line);
  std::string kind;
  std::string work;
  Noted noted;
  fields >> kind >> noted.seq >> work >> noted.lid >> noted.did >> noted.text >> noted.otherLid >> noted.otherDid >>
      noted.code >> noted.at;
  // One check is enough for all the fields: after the first that is absent or not a number, the
  // stream stays failed and the later reads do nothing.
  if (!fields) throw std::runtime_error("Not a line of notes: " + line);
  noted.kind = Named<Noted::Kind>(kKindNames, kind);
  noted.work = Named<Work>(kWorkNames, work);
  // An empty text is written as "-", because an empty field would vanish between the blanks and
  // shift the fields behind it by one.
  if (noted.text == "-") noted.text.clear();
  return noted;
}

/// Appends each line and syncs it before the step goes on: what a kill leaves is all that was acknowledged.
class Notes {
 public:
  /// Drops the end of a line that a kill has cut, so that the next line starts on a line of its own.
  explicit Notes(const std::string& path)
      : m_File(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_File < 0) throw std::runtime_error("Cannot write " + path);
    const std::string text = ReadFile(path).value_or("");
    // The length up to and including the last newline: "ab\ncd" gives 3, so that "cd" goes. A text
    // without a newline gives 0, and the whole file is emptied.
    const size_t whole = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    if (whole != text.size() && ftruncate(m_File, static_cast<off_t>(whole)) != 0) {
      throw std::runtime_error("Cannot mend " + path);
    }
  }
  // A copy would close the same descriptor a second time.
  Notes(const Notes&) = delete;
  ~Notes() { close(m_File); }

  // Returns only once the line is synced. A short write counts as a failure, like an error, and
  // the exception is no CZulException, so neither Step nor WorkAsClient catches it: a client that
  // cannot note its work ends.
  void Write(const Noted& noted) const {
    const std::string line = Line(noted);
    if (write(m_File, line.data(), line.size()) != static_cast<ssize_t>(line.size()) || fdatasync(m_File) != 0) {
      throw std::runtime_error("Cannot note a step");
    }
  }

 private:
  int m_File;
};

/// The owner's type "Label", as this process knows it.
CZulType LabelType(LID lid) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString("Label")) return type;
  }
  throw std::runtime_error("Server " + std::to_string(lid) + " has no type \"Label\" here");
}

CZulStringKeyword Label(LID lid, const std::string& text) {
  return CZulStringKeyword(LabelType(lid), CZulString(text.c_str()));
}

// An object without a label gives an empty string. The label's type is taken from the object's own
// server, since each server is searched for its own "Label".
std::string LabelOf(const CZulObject& object) {
  const CZulKeyword label = object.GetFirstKeyword(Label(object.GetLocationID(), ""));
  return label.IsNull() ? "" : CZulStringKeyword(label).GetValue().ToUtf8();
}

// Repeats the name and cuts it to size: "b7" with size 5 gives "b7;b7". The contents follow from
// the name and the size alone, so the notes need not hold them to check a blob later.
std::string BlobContents(const std::string& name, size_t size) {
  std::string contents;
  while (contents.size() < size) contents += name + ";";
  contents.resize(size);
  return contents;
}

constexpr size_t kCheckedObjects = 16;
constexpr size_t kCheckedBlobs = 4;
// Signed, unlike its neighbours, because it is compared with the signed result of count_if.
constexpr ptrdiff_t kMostObjects = 60;
constexpr size_t kMostBlobs = 20;
constexpr size_t kMostSeries = 10;

/// One life of a client.
class Life {
 public:
  // Needs a started API, since the home server is asked for its LID. A first life has no notes
  // yet: its ledger is then empty, and m_Notes creates the file.
  Life(int client, LID away, const std::string& notes, uint32_t seed)
      : m_Client(client),
        m_Home(CZulServer::LocalServer.GetServerLID()),
        m_Away(away),
        m_Ledger(ReadLedger(notes)),
        m_Notes(notes),
        m_Random(seed) {}

  /// What the earlier lives left settled on this server is there, as they left it: a sample, since each life asks.
  void CheckWhatIsMine() {
    // The pointers lead into the ledger's vectors, which do not grow during this check.
    std::vector<const Kept*> settled;
    for (const Kept& kept : m_Ledger.objects) {
      // An object with an unanswered edit or deletion may rightly be in more than one state, so
      // there is nothing definite to expect of it.
      if (kept.lid == m_Home && kept.Settled()) settled.push_back(&kept);
    }
    std::vector<const Noted*> blobs;
    for (const Noted& blob : m_Ledger.blobs) {
      if (blob.lid == m_Home) blobs.push_back(&blob);
    }
    for (const Kept* kept : Sample(settled, kCheckedObjects)) {
      // Asking without mustExist lets a lost object be reported with its client and DID, and the
      // check goes on to the next one.
      const CZulObject object = CZulObject::FindObject(kept->lid, kept->did, /*mustExist=*/false);
      EXPECT_FALSE(object.IsNull()) << "client " << m_Client << "'s object " << kept->did << " is gone";
      if (!object.IsNull()) {
        EXPECT_EQ(LabelOf(object), kept->label) << "client " << m_Client << "'s " << kept->did;
      }
    }
    for (const Noted* blob : Sample(blobs, kCheckedBlobs)) {
      const CZulMemoryBlob stored(CZulOID::FindOID(blob->lid, blob->did, Scope::MemoryBlob, /*mustExist=*/true));
      const CZulMemoryBlock data = stored.GetData();
      // Rebuilds the bytes by the formula with which Do wrote them: sequence 12 and text "3000"
      // give "b12;b12;..." cut at 3000 bytes.
      EXPECT_EQ(std::string(static_cast<const char*>(data.GetData()), data.GetSize()),
                BlobContents("b" + std::to_string(blob->seq), std::stoul(blob->text)))
          << "client " << m_Client << "'s blob " << blob->did;
    }
  }

  void Step() {
    Noted step;
    step.seq = m_Ledger.nextSeq;
    step.work = Bounded(Choose());
    // Client 3 at step 17 gives "c3-17". As the sequence goes on from the notes, no later life of
    // the client gives the same label again, and a query for it can expect a single object.
    step.text = "c" + std::to_string(m_Client) + "-" + std::to_string(step.seq);
    if (!Prepare(step)) {
      // Each step asks the server something, so that a client learns of its server's end.
      step.work = Work::Query;
      step.lid = m_Home;
      step.did = 0;
      step.text = "nobody's";
    }
    ++m_Ledger.nextSeq;
    // Must come before the call: if a kill falls between the two, the next life still learns that
    // the step may have happened.
    m_Notes.Write(step);
    try {
      Do(step);
    } catch (const CZulException& refusal) {
      // No answer is noted here, as the server may or may not have done the work. The "try" line
      // stays open, and ReadLedger treats it as unanswered.
      if (refusal.GetType() == Error::LocalConnectionBroken) throw;
      step.kind = Noted::Kind::No;
      step.code = static_cast<int32_t>(refusal.GetType());
      m_Notes.Write(step);
      Forget(step);
      return;
    }
    step.kind = Noted::Kind::Ack;
    // Do has put the DID of a new object into the step by now. The "try" line of a creation still
    // has 0 there, so only this line ties the label to an object.
    m_Notes.Write(step);
    Remember(step);
  }

  int Acknowledged() const { return m_Ledger.acknowledged; }

 private:
  // Shuffles a copy, so the caller's order stays. With fewer elements than asked for, it returns
  // them all.
  template <class T>
  std::vector<T> Sample(std::vector<T> all, size_t count) {
    std::shuffle(all.begin(), all.end(), m_Random);
    all.resize(std::min(all.size(), count));
    return all;
  }

  /// A client keeps its data small, so that a long run costs each kill alike: with this many settled objects it deletes
  /// one instead of making another, and beyond so many blobs or series it edits instead.
  Work Bounded(Work work) const {
    // Counts the objects on both servers, not only those at home.
    const auto live = std::ranges::count_if(m_Ledger.objects, [](const Kept& kept) { return kept.Settled(); });
    if ((work == Work::Contact || work == Work::Event) && live >= kMostObjects) return Work::Delete;
    if (work == Work::Blob && m_Ledger.blobs.size() >= kMostBlobs) return Work::Edit;
    if (work == Work::Series && m_Ledger.series.size() >= kMostSeries) return Work::Edit;
    return work;
  }

  Work Choose() {
    constexpr std::array<std::pair<Work, int>, 8> kWeights = {{{Work::Contact, 3},
                                                               {Work::Event, 2},
                                                               {Work::Edit, 5},
                                                               {Work::Book, 2},
                                                               {Work::Series, 1},
                                                               {Work::Blob, 2},
                                                               {Work::Query, 2},
                                                               {Work::Delete, 1}}};
    // The upper bound is the sum of the weights less one, 3+2+5+2+1+2+2+1 = 18, and must follow a
    // change to the table. A draw of 6 passes Contact (6-3 = 3) and Event (3-2 = 1) and ends at
    // Edit, since 1 < 5.
    int left = std::uniform_int_distribution<int>(0, 17)(m_Random);
    for (const auto& [work, weight] : kWeights) {
      if (left < weight) return work;
      left -= weight;
    }
    return Work::Contact;
  }

  LID AnyServer() { return std::bernoulli_distribution(0.5)(m_Random) ? m_Home : m_Away; }

  /// One of its settled objects that has not changed in this clock second, since time stamps count seconds.
  Kept* Pick(Work kind, std::optional<LID> owner = std::nullopt) {
    // The result points into the ledger's vector and holds only until the next Add, which may move
    // the elements. Without an owner, objects of both servers fit.
    std::vector<Kept*> fit;
    for (Kept& kept : m_Ledger.objects) {
      if (kept.Settled() && kept.kind == kind && (!owner || kept.lid == *owner) && !m_Changed.contains(Key(kept))) {
        fit.push_back(&kept);
      }
    }
    // Must precede the draw, whose upper bound, size() - 1, would wrap round for an empty list.
    if (fit.empty()) return nullptr;
    return fit[std::uniform_int_distribution<size_t>(0, fit.size() - 1)(m_Random)];
  }

  static std::pair<LID, DID> Key(const Kept& kept) { return {kept.lid, kept.did}; }

  /// Fills in what the step works on; false when there is nothing for it.
  bool Prepare(Noted& step) {
    // Has to run before Pick, which passes over what is in m_Changed: a new clock second makes
    // those objects available again.
    if (std::time(nullptr) != m_Second) {
      m_Second = std::time(nullptr);
      m_Changed.clear();
    }
    switch (step.work) {
      case Work::Contact:
      case Work::Event: step.lid = AnyServer(); return true;
      case Work::Series: step.lid = m_Home; return true;
      case Work::Blob:
        step.lid = m_Home;
        // For a blob the text is its size in bytes, from 1 to 3000, instead of a label; Do and
        // CheckWhatIsMine turn it back into a number.
        step.text = std::to_string(std::uniform_int_distribution<int>(1, 3000)(m_Random));
        return true;
      case Work::Edit:
      case Work::Delete:
      case Work::Query: {
        // The coin settles on contacts or events before the search, so this can find nothing
        // although the other kind has candidates. Step then makes a query of it.
        Kept* kept = step.work == Work::Query
                         ? Pick(Work::Contact, m_Home)
                         : Pick(std::bernoulli_distribution(0.5)(m_Random) ? Work::Contact : Work::Event);
        if (!kept) return false;
        step.lid = kept->lid;
        step.did = kept->did;
        if (step.work == Work::Query) step.text = kept->label;
        return true;
      }
      case Work::Book: {
        const Kept* event = Pick(Work::Event);
        // The invitee is sought on the server that does not own the event, so each booking spans
        // both servers.
        const Kept* invitee = event ? Pick(Work::Contact, event->lid == m_Home ? m_Away : m_Home) : nullptr;
        if (!invitee) return false;
        step.lid = event->lid;
        step.did = event->did;
        step.otherLid = invitee->lid;
        step.otherDid = invitee->did;
        return true;
      }
    }
    return false;
  }

  // Changes the step: creations fill in the DIDs that the "ack" or "no" line then records.
  // Exceptions pass through to Step, which tells a refusal from a lost server.
  void Do(Noted& step) {
    switch (step.work) {
      case Work::Contact: {
        const CZulContact contact(Server(step.lid), CZulACL::NoACL);
        // Taken before the label is set, so that a refusal of the label still notes which object
        // was made.
        step.did = contact.GetDataID();
        contact.ReplaceKeyword(Label(step.lid, step.text));
        break;
      }
      case Work::Event: {
        const CZulEvent meeting(CZulEvent::Meeting, Server(step.lid), CZulACL::NoACL);
        step.did = meeting.GetDataID();
        // Yields days 1 to 28, which every month has: sequence 30 gives 1 + 2 = 3, thus
        // "2031-04-3".
        const std::string date = "2031-04-" + std::to_string(1 + step.seq % 28);
        meeting.SetDateTime(Between(date + " 09:00", date + " 10:00"));
        meeting.ReplaceKeyword(Label(step.lid, step.text));
        break;
      }
      case Work::Edit:
        CZulObject::FindObject(step.lid, step.did, /*mustExist=*/true).ReplaceKeyword(Label(step.lid, step.text));
        break;
      case Work::Book: {
        const CZulContact invitee(CZulObject::FindObject(step.otherLid, step.otherDid, /*mustExist=*/true));
        CZulEvent(CZulObject::FindObject(step.lid, step.did, /*mustExist=*/true))
            .Book(invitee, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
        break;
      }
      case Work::Series: {
        const CZulEvent first(CZulEvent::Meeting, Server(step.lid), CZulACL::NoACL);
        // A series is noted with two objects: its first event here, and its specification as the
        // step's own DID below.
        step.otherLid = first.GetLocationID();
        step.otherDid = first.GetDataID();
        const std::string date = "2031-05-" + std::to_string(1 + step.seq % 28);
        first.SetDateTime(Between(date + " 14:00", date + " 15:00"));
        const CZulSimpleEventRepeatSpec weekly(first, 3);
        weekly.RepeatWeekly();
        first.SetRepeat(weekly, /*async=*/false);
        step.did = weekly.GetDataID();
        break;
      }
      case Work::Blob: {
        const CZulMemoryBlob blob(Server(step.lid), CZulACL::NoACL);
        step.did = blob.GetDataID();
        const std::string contents = BlobContents("b" + std::to_string(step.seq), std::stoul(step.text));
        blob.SetData(contents.data(), static_cast<uint32_t>(contents.size()));
        break;
      }
      case Work::Query: {
        // The hits are compared as a whole list, so a second hit fails the expectation just as a
        // missing object does. A mismatch raises no exception, and the step still gets its "ack".
        std::vector<DID> found;
        for (const CZulObject& object :
             CZulQuery(CZulString(("contacts [_Label = '" + step.text + "']").c_str()), Server(step.lid)).Execute()) {
          found.push_back(object.GetDataID());
        }
        EXPECT_EQ(found, step.did == 0 ? std::vector<DID>{} : std::vector<DID>{step.did})
            << "client " << m_Client << " looks for " << step.text;
        break;
      }
      case Work::Delete: CZulObject::FindObject(step.lid, step.did, /*mustExist=*/true).Delete(); break;
    }
  }

  void Remember(const Noted& step) {
    ++m_Ledger.acknowledged;
    if (step.work == Work::Book) {
      // A booking also touches the invitee, so both it and the event rest until the next clock
      // second.
      m_Changed.insert({step.otherLid, step.otherDid});
      m_Ledger.bookings.push_back(step);
    }
    if (step.work == Work::Series) m_Ledger.series.push_back(step);
    if (step.work == Work::Blob) m_Ledger.blobs.push_back(step);
    if (step.work == Work::Contact || step.work == Work::Event) {
      m_Ledger.Add(Kept::Made(step));
    }
    // Comes after Add, so that a new contact or event is found and rests as well. Series and blobs
    // are not among the ledger's objects, and for them the method ends here.
    Kept* kept = m_Ledger.Find(step.lid, step.did);
    if (!kept) return;
    m_Changed.insert(Key(*kept));
    if (step.work == Work::Edit) kept->label = step.text;
    // Only marked, not erased, because the ledger finds objects by their index and erasing would
    // shift the later ones.
    if (step.work == Work::Delete) kept->deleted = true;
  }

  /// A refused step may have done part of its work.
  void Forget(const Noted& step) {
    // Either mark makes the object unsettled, and nothing clears it again: from now on the object
    // is neither picked nor checked, in later lives too.
    if (Kept* kept = m_Ledger.Find(step.lid, step.did)) {
      if (step.work == Work::Edit) kept->maybe.push_back(step.text);
      if (step.work == Work::Delete) kept->mayBeDeleted = true;
    }
    if (step.work == Work::Contact || step.work == Work::Event) m_Ledger.triedCreations.push_back(step.text);
  }

  int m_Client;
  LID m_Home;
  LID m_Away;
  Ledger m_Ledger;
  Notes m_Notes;
  std::mt19937 m_Random;
  std::time_t m_Second = 0;
  // The objects touched during the clock second m_Second, which Pick leaves alone.
  std::set<std::pair<LID, DID>> m_Changed;
};

}  // namespace

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Meant for acknowledged contacts and events. Both labels start the same; later edits change only
// `label`.
Kept Kept::Made(const Noted& step) {
  Kept kept;
  kept.kind = step.work;
  kept.lid = step.lid;
  kept.did = step.did;
  kept.createdAs = step.text;
  kept.label = step.text;
  return kept;
}

void Ledger::Add(Kept kept) {
  // The size before push_back is the index that the new object will get, and its key must be read
  // before the move, so these two lines cannot change places. Indexes stay right when the vector
  // grows, where pointers would not.
  m_Positions.emplace(std::pair{kept.lid, kept.did}, objects.size());
  objects.push_back(std::move(kept));
}

// The pointer holds until the next Add. Null means that no acknowledged contact or event has this
// key.
Kept* Ledger::Find(LID lid, DID did) {
  const auto found = m_Positions.find({lid, did});
  return found == m_Positions.end() ? nullptr : &objects[found->second];
}

Ledger ReadLedger(const std::string& path) {
  Ledger ledger;
  std::istringstream text(ReadFile(path).value_or(""));
  // The last "try" line still without an answer. There is at most one, since a client makes one
  // step at a time.
  std::optional<Noted> open;
  // Does for an open "try" line what Forget does for a refusal, and nothing when none is open.
  const auto unanswered = [&] {
    if (!open) return;
    if (Kept* kept = ledger.Find(open->lid, open->did)) {
      if (open->work == Work::Edit) kept->maybe.push_back(open->text);
      if (open->work == Work::Delete) kept->mayBeDeleted = true;
    }
    if (open->work == Work::Contact || open->work == Work::Event) ledger.triedCreations.push_back(open->text);
    open.reset();
  };
  for (std::string line; std::getline(text, line);) {
    // A line that ends in a newline is read without meeting the end of the text, so only a last
    // line without one stops here.
    if (text.eof()) break;  // cut by a kill
    const Noted noted = Parse(line);
    // Every line counts, "try" lines too, so that the number of a step cut short is not used
    // again.
    ledger.nextSeq = std::max(ledger.nextSeq, noted.seq + 1);
    if (noted.kind == Noted::Kind::Try) {
      // A "try" after an open "try" means that a life ended between a call and its answer.
      unanswered();
      open = noted;
      continue;
    }
    if (noted.kind == Noted::Kind::No) {
      // A refusal is handled like no answer at all, since part of the work may have been done.
      unanswered();
      continue;
    }
    open.reset();
    ++ledger.acknowledged;
    switch (noted.work) {
      case Work::Contact:
      case Work::Event: ledger.Add(Kept::Made(noted)); break;
      case Work::Book: ledger.bookings.push_back(noted); break;
      case Work::Series: ledger.series.push_back(noted); break;
      case Work::Blob: ledger.blobs.push_back(noted); break;
      case Work::Edit:
      case Work::Delete:
        if (Kept* kept = ledger.Find(noted.lid, noted.did)) {
          if (noted.work == Work::Edit) {
            kept->label = noted.text;
          } else {
            kept->deleted = true;
          }
        }
        break;
      case Work::Query: break;
    }
  }
  // The file may end with an open "try", which no further line would settle.
  unanswered();
  return ledger;
}

int WorkAsClient(int client, LID away, std::string notes, uint32_t seed, std::string started) {
  try {
    CZulAPI::Start();
  } catch (const CZulException& failure) {
    // The server ended before this client was on its heap, so `started` is not reached.
    if (failure.GetType() == Error::LocalConnectionBroken) return kHeapEnded;
    throw;
  }
  Reach(started);
  // Stays so unless the loop below ends at the checkpoint, so a server lost in the middle of a
  // step is reported as kHeapEnded.
  int acknowledged = kHeapEnded;
  try {
    // The administrator owns what is made here; the system user's rights reach the other server too.
    const AsAdministrator administrator;
    // Lives only within this block, so the notes are closed and the administrator's scope has
    // ended before CZulAPI::Stop.
    Life life(client, away, notes, seed);
    life.CheckWhatIsMine();
    while (!Reached(kStopWork)) life.Step();
    acknowledged = life.Acknowledged();
  } catch (const CZulException& failure) {
    if (failure.GetType() != Error::LocalConnectionBroken) throw;
  }
  try {
    CZulAPI::Stop();
  } catch (const CZulException& failure) {
    // A server that ends only now does not change the result: the count already taken is still
    // returned.
    if (failure.GetType() != Error::LocalConnectionBroken) throw;
  }
  return acknowledged;
}

}  // namespace zul::test
