#pragma once

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulOIDListT.h>
#include <zul/values/Scope.h>

class CZulObject;
class CZulQueryRep;

/// Finds objects by a query text, such as
///
///     events [start(_Time_Range) between {d '2027-01-04'} and {d '2027-01-11'}, order by (_Time_Range)]
///
/// The local server runs every query, over its own objects and the copies that it keeps of other servers'; FROM
/// names the servers whose objects count. Objects that the effective user may not read are left out, and each object
/// comes back with its data cached, so that reading its values asks no server. docs/query.md describes the language.
///
/// The handle lives in the calling process. Copies share the parsed text and the last results; SetQuery and SetServer
/// give the changed handle a query of its own.
class CZulQuery : public CZulHandle {
 public:
  /// No query: assign one before any other use.
  CZulQuery();
  CZulQuery(const CZulString& text, const CZulServer& server);
  explicit CZulQuery(CZulQueryRep* rep);
  CZulQuery(const CZulQuery& other);
  CZulQuery& operator=(const CZulQuery& other);
  ~CZulQuery() override;

  CZulServer GetServer() const;
  CZulString GetQuery() const;
  /// These parse nothing yet.
  void SetServer(const CZulServer& server);
  void SetQuery(const CZulString& text);

  /// Parses the text, whether or not it needs it, and makes sure that the servers of the attributes that it names
  /// keep them for queries. A text that is not a query returns false, or raises QueryParse when `throwOnError`; a
  /// date that is no date raises InvalidDateTime either way.
  bool Parse(bool throwOnError);
  /// Of the last parse; empty and 0 when it succeeded.
  CZulString GetParseErrorMessage() const;
  int GetParseErrorPosition() const;
  /// The statement of the last successful parse, which is kept until the next one succeeds.
  CZulString GetSQL() const;
  /// The types of the SELECT clause of the last successful parse.
  CZulOIDListT<CZulType> GetSelectList() const;
  /// The attribute types that the text names, and their internal names joined by ", ".
  CZulOIDListT<CZulType> GetAttributeList() const;
  CZulString GetAttributeNameList() const;

  /// Parses the text if it changed, and runs it on the local server: the readable objects, in the order of the
  /// statement's rows. Raises QueryParse for a text that is not a query, and what the server raised; the last
  /// results stay then.
  CZulObjectListT<CZulObject> Execute();

  /// From what this process has cached of one server, without asking it: the objects of the kind `scope` that have
  /// a value of any, all, not any or not all of `types`.
  static CZulObjectListT<CZulObject> AnyAttributeQuery(zul::Scope scope, const CZulServer& server,
                                                       const CZulOIDListT<CZulType>& types);
  static CZulObjectListT<CZulObject> AllAttributeQuery(zul::Scope scope, const CZulServer& server,
                                                       const CZulOIDListT<CZulType>& types);
  static CZulObjectListT<CZulObject> NotAnyAttributeQuery(zul::Scope scope, const CZulServer& server,
                                                          const CZulOIDListT<CZulType>& types);
  static CZulObjectListT<CZulObject> NotAllAttributeQuery(zul::Scope scope, const CZulServer& server,
                                                          const CZulOIDListT<CZulType>& types);

 private:
  CZulQueryRep* Rep() const;
};
