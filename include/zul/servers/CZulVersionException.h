#pragma once

#include <string_view>

#include <zul/servers/CZulConnectionException.h>

/// A server or a file has a version that this build cannot work with. Making one for a server records the versions
/// there.
class CZulVersionException : public CZulExceptionT<CZulVersionException, CZulConnectionException> {
 public:
  static constexpr const char* kClassName = "CZulVersionException";

  CZulVersionException();
  CZulVersionException(TYPE type, const CZulServer& server, uint32_t majorExpected, uint32_t minorExpected,
                       uint32_t majorFound, uint32_t minorFound, std::string_view className,
                       std::source_location where = std::source_location::current());
  CZulVersionException(TYPE type, const CZulServer& server, uint32_t majorExpected, uint32_t minorExpected,
                       uint32_t majorFound, uint32_t minorFound, std::string_view className, const char* file,
                       int line);

  uint32_t GetMajorVersionExpected() const { return m_MajorExpected; }
  uint32_t GetMinorVersionExpected() const { return m_MinorExpected; }
  uint32_t GetMajorVersionFound() const { return m_MajorFound; }
  uint32_t GetMinorVersionFound() const { return m_MinorFound; }
  char* GetVersionedClassName(char* buffer, int size) const;
  char16_t* GetVersionedClassName(char16_t* buffer, int size) const;

  void ShowMessage() const override;
  void ShowMessage(const CZulString& caughtFile, int caughtLine) const override;
  void Dump(CZulDump& dump) const override;
  void Fields(auto& wire) { wire(m_MajorExpected, m_MinorExpected, m_MajorFound, m_MinorFound, m_ClassName); }

 protected:
  std::string MessageText() const override;
  std::string ExtraDetail() const override;

 private:
  static constexpr int kClassNameSize = 128;

  uint32_t m_MajorExpected = 0;
  uint32_t m_MinorExpected = 0;
  uint32_t m_MajorFound = 0;
  uint32_t m_MinorFound = 0;
  char m_ClassName[kClassNameSize]{};
};

extern template class CZulExceptionT<CZulVersionException, CZulConnectionException>;
