/*
 * Closes the descriptor when its owner goes away, unless it holds none.
 */
#include "platform/Descriptor.h"

#include <unistd.h>

namespace zul {

Descriptor::~Descriptor() {
  if (*this) close(m_Number);
}

}  // namespace zul
