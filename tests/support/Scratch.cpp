#include "support/Scratch.h"

#include <sys/stat.h>

#include "platform/File.h"
#include "platform/Instance.h"
#include "support/Cluster.h"

namespace zul::test {

std::string ScratchPath(const std::string& name) { return HarnessPath("scratch", name); }

Environment OtherInstance(const std::string& name) {
  GiveOwnDatabase(EnvironmentVariable(kTestDirectoryVariable).value(), name);
  return {{Instance::kVariable, HarnessPath(folder::kInstances, name)}};
}

std::string HarnessPath(const char* folder, const std::string& name) {
  const std::string directory = JoinPath(EnvironmentVariable(kTestDirectoryVariable).value(), folder);
  mkdir(directory.c_str(), S_IRWXU);
  return JoinPath(directory, name);
}

}  // namespace zul::test
