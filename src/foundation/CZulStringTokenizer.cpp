/*
 * Cuts a string into tokens one at a time and keeps its place in m_Position. Dump walks a second
 * tokenizer, so printing does not move this one.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulStringTokenizer.h>

using namespace zul;

CZulString CZulStringTokenizer::Next() {
  if (AtEnd()) return {};
  const std::u16string_view rest = m_Text.View().substr(m_Position);
  CZulString token = rest.substr(0, rest.find(m_Delimiter));
  // The 1 skips the delimiter: for "a,b" the position goes from 0 to 2, then to 4, past the end.
  m_Position += token.len() + 1;
  return token;
}

bool CZulStringTokenizer::Next(CZulString& token) {
  const bool found = !AtEnd();
  token = Next();
  return found;
}

void CZulStringTokenizer::Dump(CZulDump& dump) const {
  if (dump.IsVerbose()) {
    dump << brief << "CZulTokenizer:  Data: " << m_Text << ", Delimiter: '" << uint32_t{m_Delimiter} << "'" << endl
         << "              Tokens: ";
  }
  CZulStringTokenizer tokens(m_Text, m_Delimiter);
  for (CZulString token = tokens.Next(); !token.empty(); token = tokens.Next()) dump << '"' << token << "\" ";
  dump << endl << verbose;
}
