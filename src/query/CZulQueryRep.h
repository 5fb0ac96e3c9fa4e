#pragma once

#include <memory>

#include <zul/foundation/CZulRep.h>
#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>

#include "query/CZulQueryParseTree.h"
#include "query/CZulTypeReferenceList.h"

/// What a CZulQuery holds, in the memory of the calling process. A copy has the server and the text only, and must be
/// parsed again.
class CZulQueryRep final : public CZulRep {
 public:
  CZulQueryRep(const CZulString& text, const CZulServer& server);
  ~CZulQueryRep() override;

  CZulRep* Clone() const override;
  /// Parses first, as Parse(false) does, so that the dump shows the SQL of this text.
  void Dump(CZulDump& dump) const override;

  /// Builds a fresh tree for the text; nothing is parsed.
  void Reset();
  /// False with the error recorded, or QueryParse when `throwOnError`.
  bool Parse(bool throwOnError);
  /// Throws the last parse's error as QueryParse.
  [[noreturn]] void ThrowParseError() const;

  CZulServer m_Server;
  CZulString m_Text;
  CZulString m_SQL;
  CZulObjectListT<CZulObject> m_Results;
  std::unique_ptr<CZulQueryParseTree> m_Tree;
  CZulTypeReferenceList m_SelectList;
  bool m_NeedsParse = true;
  CZulQueryParseError m_Error;
};
