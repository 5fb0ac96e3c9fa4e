#pragma once

#include <exception>
#include <source_location>
#include <string>

#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulDiagObject.h>
#include <zul/foundation/CZulSharedHeap.h>
#include <zul/foundation/CZulStreamable.h>
#include <zul/foundation/Error.h>

class CZulString;

/// Every failure of the library: a type code and the place where it was raised. One raised on a server is thrown again
/// in the caller's thread, with its own class.
class CZulException : public std::exception, public CZulDiagObject, public CZulStreamable, public zul::InSharedHeap {
 public:
  using TYPE = zul::Error;

  static const CZulClassInfo classCZulException;

  explicit CZulException(TYPE type = TYPE::Unknown, std::source_location where = std::source_location::current());
  CZulException(TYPE type, const char* file, int line);

  /// A copy in the shared heap, of the class that belongs to the type code. The caller owns it.
  static CZulException* Create(const CZulException& exception);
  /// Throws a copy that has this object's own class.
  [[noreturn]] virtual void ThrowException() const;

  TYPE GetType() const { return m_Type; }
  const char* GetFile() const { return m_File; }
  int GetLine() const { return m_Line; }
  /// The message for the type code.
  const char* what() const noexcept override;
  /// These fill `buffer` with as much as fits, terminated, and return it.
  char* GetError(char* buffer, int size) const;
  char16_t* GetError(char16_t* buffer, int size) const;
  char* GetFile(char* buffer, int size) const;
  char16_t* GetFile(char16_t* buffer, int size) const;

  /// Tells the user, and returns when that is acknowledged. The second form offers the details.
  virtual void ShowMessage() const;
  virtual void ShowMessage(const CZulString& caughtFile, int caughtLine) const;

  void Dump(CZulDump& dump) const override;
  const CZulClassInfo* GetClassInfo() const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 protected:
  /// What the message box says.
  virtual std::string MessageText() const;
  /// What the dialog adds to the details that every exception has.
  virtual std::string ExtraDetail() const;

 private:
  static constexpr int kFileSize = 128;

  TYPE m_Type;
  char m_File[kFileSize]{};
  int32_t m_Line;
};
