#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <zul/foundation/CZulException.h>

#include "foundation/ByteStreams.h"
#include "foundation/Wire.h"
#include "servers/CZulLogEntry.h"
#include "servers/LogHead.h"
#include "servers/SessionStore.h"

namespace zul {

template <class Record, class Head>
concept QueuedRecord = requires(const Record& record, const Head& head, CZulODBCConnection& database) {
  record.Write(head, database);
};

template <class Record, class Head>
concept LoggedRecord = requires(const Record& record, const Head& head) {
  record.Replay(head);
};

/// A head that names one object, and its operation.
template <class Head>
concept HeadOfObject = requires(const Head& head) {
  head.lid;
  head.did;
  head.op;
};

template <class Op>
concept NamedOperation = requires(Op op) {
  { OperationName(op) } -> std::convertible_to<std::string_view>;
};

template <class Record>
concept RecordWithFile = requires(const Record& record) {
  record.FileToRemove();
};

/// A record that shares its operation with another, and tells from the head whether the head is its own.
template <class Record, class Head>
concept RecordChoosingHead = requires(const Head& head) {
  { Record::Takes(head) } -> std::convertible_to<bool>;
};

/// Writes fields as a WireWriter does, and keeps the bytes of each number, value and handle apart.
struct FieldSplitter {
  static constexpr bool kReading = false;
  ByteWriter& stream;
  std::vector<std::string>& fields;

  void operator()(const auto&... values) { (Split(values), ...); }

 private:
  template <class T>
  void Split(const T& value) {
    if constexpr (WireRecord<T, FieldSplitter>) {
      const_cast<T&>(value).Fields(*this);
    } else {
      const size_t before = stream.Written().size();
      WireWriter{stream}(value);
      fields.emplace_back(stream.Written().substr(before));
    }
  }
};

}  // namespace zul

/// One kind of log entry. Its bytes are the common zul::LogHead, the rest of the kind's `Head`, and one of `Records`:
///
///     struct ThingHead : zul::LogHead {
///       ThingOp op{};
///       int32_t form = 0;
///       zul::OIDKey thing;
///       void Fields(auto& wire) { wire(op, form, thing); }
///     };
///
///     struct QueuedRename {
///       static constexpr ThingOp kOp = ThingOp::Rename;
///       CZulString name;
///       CZulDateTime stamp;
///       void Fields(auto& wire) { wire(name, stamp); }
///       void Write(const ThingHead& head, CZulODBCConnection& database) const;
///     };
///
///     struct LoggedRename {
///       static constexpr ThingOp kOp = ThingOp::Rename;
///       CZulString name;
///       void Fields(auto& wire) { wire(name); }
///       void Replay(const ThingHead& head) const;
///     };
///
///     class CZulThingLogEntryRep final
///         : public CZulLogEntryRepT<CZulThingLogEntryRep, ThingHead, QueuedRename, LoggedRename> {
///      public:
///       static constexpr const char* kClassName = "CZulThingLogEntryRep";
///       ~CZulThingLogEntryRep() override;  // out of line, so that the dispatch table is the library's
///     };
///
///     const ThingHead head{zul::LogHead::For(destination, thing.lid), {}, {}, thing};
///     server.CacheCommand(CZulThingLogEntryRep::Queued(head, QueuedRename{name, stamp}));
///
/// `Write` runs on the writer's thread, in a savepoint, while callers may hold any lock, and at start-up before any
/// table is loaded. So it uses only its own fields and `database`: no lock, look-up, session or command dispatch. That
/// goes for reading the fields too: name things with zul::RecordedOID or zul::OIDKey. After a crash it may run again.
///
/// `Replay` sends a command to `head.destination`, in a private session of the recorded users. A record may have both.
///
/// A head with `lid`, `did` and `op` names its object in Subject(); `OperationName(op)`, where it is declared, names
/// the operation.
///
/// Four members are optional. A head's `form` is set to 1 in a queued entry and 0 in a logged one. A head's
/// `zul::RecordedUsers localUsers` are the users on the local server, recorded and adopted like the others. A record's
/// `std::string FileToRemove() const` names a file that goes once the entry has gone. A record's
/// `static bool Takes(const Head&)` lets two records of one use share an operation, as the head tells them apart.
template <class Derived, std::derived_from<zul::LogHead> Head, class... Records>
class CZulLogEntryRepT : public CZulRepT<Derived, CZulLogEntryRep> {
 public:
  /// These two fill in the head's `op` and its optional members.
  static CZulLogEntry Queued(const Head& head, const zul::QueuedRecord<Head> auto& record) {
    return Make(Use::Queued, head, record);
  }
  static CZulLogEntry Logged(const Head& head, const zul::LoggedRecord<Head> auto& record) {
    return Make(Use::Logged, head, record);
  }

  /// Raises InvalidCommand when the entry holds no queued record.
  void Write(CZulODBCConnection& database) const final {
    Reader reader(this->View());
    const zul::RecordedScopes scopes(reader.head);
    const auto write = [&](const zul::QueuedRecord<Head> auto& record) { record.Write(reader.head, database); };
    if (!reader.IsFor(Use::Queued) || !reader.Visit(write)) throw CZulException(zul::Error::InvalidCommand);
  }

  /// Does nothing for an operation that it does not know.
  void Replay() const final {
    Reader reader(this->View());
    if (!reader.IsFor(Use::Logged)) throw CZulException(zul::Error::InvalidCommand);
    const zul::PrivateSession session;
    const zul::RecordedScopes scopes(reader.head);
    reader.head.users.Adopt();
    if constexpr (kHasLocalUsers) reader.head.localUsers.Adopt();
    reader.Visit([&](const zul::LoggedRecord<Head> auto& record) { record.Replay(reader.head); });
  }

  std::string Subject() const final {
    if constexpr (zul::HeadOfObject<Head>) {
      const Reader reader(this->View());
      std::string operation;
      if constexpr (zul::NamedOperation<decltype(reader.head.op)>) {
        operation = OperationName(reader.head.op);
      } else {
        operation = "operation " + std::to_string(static_cast<int>(reader.head.op));
      }
      return operation + " of " + std::to_string(reader.head.did) + "@" + std::to_string(reader.head.lid);
    }
    return {};
  }

  std::vector<zul::RecordKind> RecordKinds() const final {
    return {zul::RecordKind{static_cast<int32_t>(Records::kOp), zul::QueuedRecord<Records, Head>, typeid(Records)}...};
  }

  std::optional<zul::RecordFields> ReadFields() const final {
    Reader reader(this->View());
    zul::RecordFields read;
    zul::ByteWriter stream;
    stream.WriteHeader();
    const auto split = [&](const auto& record) {
      zul::FieldSplitter{stream, read.fields}(static_cast<const zul::LogHead&>(reader.head), reader.head, record);
    };
    const std::optional<size_t> record = reader.Visit(split);
    if (!record) return std::nullopt;
    read.kind = RecordKinds()[*record];
    return read;
  }

  std::string FileToRemove() const final {
    std::string path;
    if constexpr ((zul::RecordWithFile<Records> || ...)) {
      Reader reader(this->View());
      reader.Visit([&](const zul::RecordWithFile auto& record) { path = record.FileToRemove(); });
    }
    return path;
  }

 private:
  /// The value of a head's `form`.
  enum class Use { Logged = 0, Queued = 1 };

  static constexpr bool kHasForm = requires(Head head) { head.form; };
  static constexpr bool kHasLocalUsers = requires(Head head) { head.localUsers; };

  struct Reader {
    explicit Reader(std::string_view bytes) : stream(bytes) {
      zul::WireReader{stream}(static_cast<zul::LogHead&>(head), head);
    }

    bool IsFor([[maybe_unused]] Use use) const {
      if constexpr (kHasForm) return (head.form != 0) == (use == Use::Queued);
      return true;
    }

    /// Reads the record that the head announces and hands it to `action`; its place among `Records`, or none when there
    /// is none that it takes.
    std::optional<size_t> Visit(auto action) { return VisitEach(action, std::index_sequence_for<Records...>{}); }

    template <size_t... kIndex>
    std::optional<size_t> VisitEach(auto& action, std::index_sequence<kIndex...> /*indexes*/) {
      std::optional<size_t> visited;
      static_cast<void>(((VisitAs<Records>(action) && (visited = kIndex, true)) || ...));
      return visited;
    }

    template <class Record>
    bool VisitAs([[maybe_unused]] auto& action) {
      if constexpr (std::invocable<decltype(action), const Record&>) {
        const bool fits = (zul::QueuedRecord<Record, Head> && IsFor(Use::Queued)) ||
                          (zul::LoggedRecord<Record, Head> && IsFor(Use::Logged));
        if (head.op != Record::kOp || !fits) return false;
        if constexpr (zul::RecordChoosingHead<Record, Head>) {
          if (!Record::Takes(head)) return false;
        }
        Record record{};
        zul::WireReader{stream}(record);
        action(record);
        return true;
      }
      return false;
    }

    zul::ByteReader stream;
    Head head{};
  };

  template <class Record>
  static CZulLogEntry Make([[maybe_unused]] Use use, Head head, const Record& record) {
    static_assert((std::same_as<Record, Records> || ...), "The kind must list the record, or it cannot be read back");
    head.op = Record::kOp;
    if constexpr (kHasForm) head.form = static_cast<decltype(head.form)>(use);
    if constexpr (kHasLocalUsers) head.localUsers = zul::RecordedUsers::OnLocalServer();

    zul::ByteWriter stream;
    stream.WriteHeader();
    zul::WireWriter{stream}(static_cast<const zul::LogHead&>(head), head, record);
    return CZulLogEntry::OfKind(Derived::kClassInfo, stream.Release());
  }
};
