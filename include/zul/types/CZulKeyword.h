#pragma once

#include <concepts>

#include <zul/foundation/CZulString.h>
#include <zul/types/CZulType.h>
#include <zul/types/Predefined.h>

class CZulACL;
class CZulKeywordRep;

/// One value of a type, as objects carry it. This handle holds a keyword of any kind; those of <zul/types/Keywords.h>
/// make keywords and give their values. Changing a keyword changes neither its copies nor any object.
class CZulKeyword : public CZulHandle {
 public:
  using Predefined = zul::Predefined;
  using enum zul::Predefined;

  static const CZulKeyword NoKeyword;

  constexpr CZulKeyword() = default;
  explicit CZulKeyword(CZulKeywordRep* rep);

  static CZulString GetKeywordNameFromID(Predefined id);
  static zul::DID GetKeywordDIDFromID(Predefined id);

  /// Takes no lock.
  CZulType GetType() const;
  /// Only integers, booleans and attributes check the type's scope, and they lose their sequence.
  void SetType(const CZulType& type);
  /// Deletes the type on its server. This keyword and all its copies then have NoType.
  void DeleteType();

  /// Tells the values of one type on one object apart; -1 until it is stored. Attributes and booleans stay at 0.
  int GetSequence() const;
  void SetSequence(int sequence);

  /// Empty for the kinds that nobody sorts by.
  CZulString GetSortString() const;

  /// Whatever the types. False for attributes, for NoKeyword and for kinds that do not convert to each other.
  bool IsValueEqual(const CZulKeyword& other) const;

  /// Compares only the types.
  bool Equals(const CZulKeyword& other) const;
  bool operator==(const CZulKeyword& other) const { return Equals(other); }
  /// The class on the left decides what `==` means. As a member, a kind's would also be tried the other way round.
  template <std::derived_from<CZulKeyword> Left, std::derived_from<CZulKeyword> Right>
  friend bool operator==(const Left& left, const Right& right) {
    return left.Equals(right);
  }
  /// By type and then by sequence, NoKeyword first.
  bool operator<(const CZulKeyword& other) const;

  /// For the library. NoKeyword raises WrongDataType.
  CZulKeywordRep& Rep() const;

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

extern template class CZulList<CZulKeyword>;
