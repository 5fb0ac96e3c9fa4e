#pragma once

#include <atomic>
#include <mutex>

#include <zul/values/Scope.h>

namespace zul {

/// One `T` for each server, made from its LID on first use and never destroyed. Only making one takes a lock. Declare
/// it `constinit`, in a source file.
template <class T>
class PerServer {
 public:
  /// When the constructor raises, the next call tries again.
  T& Get(LID lid) {
    if (T* found = Find(lid)) return *found;
    const std::lock_guard lock(m_Making);
    if (!Find(lid)) m_First = new Node{lid, T(lid), m_First};
    return *Find(lid);
  }

  void ForEach(auto visit) {
    for (Node* node = m_First; node; node = node->next) visit(node->object);
  }

 private:
  struct Node {
    LID lid;
    T object;
    Node* next;
  };

  T* Find(LID lid) {
    for (Node* node = m_First; node; node = node->next) {
      if (node->lid == lid) return &node->object;
    }
    return nullptr;
  }

  std::mutex m_Making;
  std::atomic<Node*> m_First = nullptr;
};

}  // namespace zul
