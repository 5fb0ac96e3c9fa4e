#pragma once

#include <string>

#include <zul/foundation/CZulDump.h>

namespace zul::test {

/// A dump into a string, with lines that end in "\n".
class StringDump : public CZulDump {
 public:
  const std::string& Text() const { return m_Text; }

 protected:
  void RenderData(std::string_view text) override { m_Text += text; }
  void EndLine() override { m_Text += '\n'; }
  void Flush() override {}

 private:
  std::string m_Text;
};

/// What a new dump shows of `values`, which may include manipulators: `Dumped(brief, list)`.
std::string Dumped(const auto&... values) {
  StringDump dump;
  (dump << ... << values);
  return dump.Text();
}

}  // namespace zul::test
