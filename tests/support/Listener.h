/*
 * Records notifications as lines of text that a test can compare with what it expects. Each
 * callback goes through Note, which appends one line under the mutex, and Poll or AwaitCallbacks
 * hands the collected lines to the test and empties the list. Poll has pending notifications
 * delivered first, while AwaitCallbacks waits for them to arrive from elsewhere.
 */
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <zul/servers/CZulNotify.h>

#include "support/Wait.h"

namespace zul::test {

using Heard = std::vector<std::string>;

/// Writes down its callbacks, each as the operation's name and the DIDs of its arguments: "ObjectChanged 1001 0".
class Listener : public CZulNotify {
 public:
  using CZulNotify::CZulNotify;
  // Done here, while the mutex and the list that the callbacks use still exist.
  ~Listener() override { Unregister(); }

  /// For a polled listener: what `max` notifications deliver.
  Heard Poll(int max = INT32_MAX) {
    // The mutex must not be held here, because Note locks it for each callback delivered.
    CheckForCallbacks(max);
    return Take();
  }

  /// For the others: all that has arrived, once that is `count` callbacks.
  Heard AwaitCallbacks(size_t count = 1) {
    // The lock is taken anew for each check, so that Note can add lines in between.
    WaitUntil([&] {
      const std::lock_guard lock(m_Mutex);
      return m_Heard.size() >= count;
    });
    // May hold more than `count` lines, since further callbacks can arrive before the list is
    // taken.
    return Take();
  }

 protected:
  void ObjectInserted(CZulObject object) override { Note("ObjectInserted", object); }
  void ObjectDeleted(CZulObject object) override { Note("ObjectDeleted", object); }
  void ObjectChanged(CZulObject object, CZulType type) override { Note("ObjectChanged", object, type); }
  void ObjectAclChanged(CZulObject object) override { Note("ObjectAclChanged", object); }
  void TypeInserted(CZulType type) override { Note("TypeInserted", type); }
  void TypeDeleted(CZulType type) override { Note("TypeDeleted", type); }
  void TypeChanged(CZulType type) override { Note("TypeChanged", type); }
  void TypeAclChanged(CZulType type) override { Note("TypeAclChanged", type); }
  void UserInserted(CZulUser user) override { Note("UserInserted", user); }
  void UserDeleted(CZulUser user) override { Note("UserDeleted", user); }
  void UserChanged(CZulUser user) override { Note("UserChanged", user); }
  void GroupInserted(CZulGroup group) override { Note("GroupInserted", group); }
  void GroupDeleted(CZulGroup group) override { Note("GroupDeleted", group); }
  void GroupChanged(CZulGroup group) override { Note("GroupChanged", group); }
  void ServerInserted(CZulServer server) override { Note("ServerInserted", server); }
  void ServerDeleted(CZulServer server) override { Note("ServerDeleted", server); }
  void ServerChanged(CZulServer server) override { Note("ServerChanged", server); }
  void ServerSynced(CZulServer server) override { Note("ServerSynced", server); }
  void LocalServerDown() override { Note("LocalServerDown"); }
  void LoginChanged() override { Note("LoginChanged"); }
  void ConflictOccurred() override { Note("ConflictOccurred"); }
  // The ID is a plain number without a data ID to ask for, so it goes into the text itself.
  void PreferencesChanged(uint32_t id, void* /*data*/) override { Note("PreferencesChanged " + std::to_string(id)); }
  void LongOperation(CZulString title, int percent, CZulLongOperation::MODE mode) override {
    // Progress is noted under its title, as in "Copying 40" for 40 percent; the other modes drop
    // title and percentage.
    if (mode == CZulLongOperation::Progress) return Note(title.ToUtf8() + " " + std::to_string(percent));
    Note(mode == CZulLongOperation::Suspended ? "Suspended" : "Resumed");
  }

 private:
  // The IDs are appended in argument order, before the lock is taken.
  void Note(std::string line, const auto&... things) {
    ((line += " " + std::to_string(things.GetOriginalDataID())), ...);
    const std::lock_guard lock(m_Mutex);
    m_Heard.push_back(std::move(line));
  }

  // Leaves an empty list behind, so a line is handed out once.
  Heard Take() {
    const std::lock_guard lock(m_Mutex);
    return std::exchange(m_Heard, {});
  }

  std::mutex m_Mutex;
  Heard m_Heard;
};

}  // namespace zul::test
