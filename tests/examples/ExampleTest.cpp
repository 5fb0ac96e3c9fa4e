#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/File.h"
#include "support/PeerServers.h"

namespace zul::test {
namespace {

using JoinExample = PeerServerTest;

/// What the program of examples/<name>.cpp writes, run with these arguments and this line as its standard input in
/// the instance of the child that calls this.
std::string Example(std::string name, std::string arguments, std::string input) {
  const std::string program = JoinPath(DirectoryOf(ServerProgram()), "example_" + name);
  FILE* pipe = popen(("echo '" + input + "' | " + program + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return "cannot run " + program;
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  return status == 0 ? output : output + "exit status " + std::to_string(WEXITSTATUS(status));
}

/// The join example's output in that server's instance.
std::string On(const PeerServer& server, const std::string& arguments, const std::string& input = {}) {
  return InChild(server.GetEnvironment(), Example, std::string("join"), arguments, input);
}

TEST_F(JoinExample, StoresAContactOnTheOtherServerAsTheReadmeSays) {
  m_A.Start();
  m_B.Start();
  EXPECT_EQ(On(m_A, "name A"), "This is server 2101, A.\n");
  EXPECT_EQ(On(m_B, "name B"), "This is server 2102, B.\n");
  EXPECT_EQ(On(m_B, "user Ada", "open sesame"), "Ada may log in from other servers.\n");

  const std::string join = "join " + std::string(kLoopback) + " " + std::to_string(m_B.Port()) + " Ada";
  const std::string joined = On(m_A, join, "open sesame");
  unsigned did = 0;
  ASSERT_EQ(std::sscanf(joined.c_str(), "B is server 2102.\nStored contact %u on B as Ada.\n", &did), 1) << joined;
  EXPECT_EQ(On(m_B, "contacts"), "Contact " + std::to_string(did) + ": Ada Lovelace of Analytical Engines.\n");

  EXPECT_EQ(On(m_A, join, "open sesame"),
            "B is server 2102.\nStored contact " + std::to_string(did + 1) + " on B as Ada.\n")
      << "the second join finds the record of the first";
  EXPECT_EQ(On(m_A, join, "wrong"), "B is server 2102.\nB refused the login of Ada.\nexit status 1");
}

TEST(ContactExample, FindsTheContactWholeAfterItsServerHasRestarted) {
  const std::string told = InChild(Example, std::string("contact"), std::string(), std::string());
  EXPECT_TRUE(told.ends_with("The contact came back whole.\n")) << told;
}

}  // namespace
}  // namespace zul::test
