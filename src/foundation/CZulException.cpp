#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulString.h>

#include "foundation/HandedFailure.h"
#include "foundation/Messages.h"
#include "foundation/StringTable.h"
#include "foundation/Text.h"
#include "foundation/Wire.h"

using namespace zul;

namespace {

constexpr std::string_view kTitle = "Tolvex Kindrel Exception";

}  // namespace

const CZulClassInfo CZulException::classCZulException{"CZulException",
                                                      []() -> CZulStreamable* { return new CZulException; }};

CZulException::CZulException(TYPE type, std::source_location where)
    : CZulException(type, where.file_name(), static_cast<int>(where.line())) {}

CZulException::CZulException(TYPE type, const char* file, int line) : m_Type(type), m_Line(line) {
  CopyText(file ? file : "", m_File, kFileSize);
}

void CZulException::ThrowException() const { throw CZulException(*this); }

const char* CZulException::what() const noexcept { return ErrorMessage(m_Type); }

char* CZulException::GetError(char* buffer, int size) const { return CopyText(what(), buffer, size); }
char16_t* CZulException::GetError(char16_t* buffer, int size) const { return CopyText(what(), buffer, size); }
char* CZulException::GetFile(char* buffer, int size) const { return CopyText(m_File, buffer, size); }
char16_t* CZulException::GetFile(char16_t* buffer, int size) const { return CopyText(m_File, buffer, size); }

void CZulException::ShowMessage() const { zul::ShowMessage({.title = kTitle, .text = MessageText()}); }

void CZulException::ShowMessage(const CZulString& caughtFile, int caughtLine) const {
  zul::ShowException(*this, ExtraDetail(), caughtFile, caughtLine);
}

std::string CZulException::MessageText() const {
  return Format("%s\n\nFile:  %s\nLine:  %d\n", what(), m_File, m_Line);
}

std::string CZulException::ExtraDetail() const { return {}; }

void CZulException::Dump(CZulDump& dump) const {
  dump << endl;
  dump << "ZulException: " << what() << endl;
  dump << "        File: " << m_File << endl;
  dump << "        Line: " << m_Line << endl;
}

const CZulClassInfo* CZulException::GetClassInfo() const { return &classCZulException; }

void CZulException::SendTo(CZulStream& stream) const {
  CZulStreamable::SendTo(stream);
  WireWriter{stream}(m_Type, m_File, m_Line);
}

void CZulException::ReceiveFrom(CZulStream& stream) {
  CZulStreamable::ReceiveFrom(stream);
  WireReader{stream}(m_Type, m_File, m_Line);
}

void zul::ThrowCopyOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CZulException& caught) {
    caught.ThrowException();
  }
}

std::exception_ptr zul::CopyOfCurrentFailure() {
  std::exception_ptr caught = std::current_exception();
  try {
    ThrowCopyOf(caught);
  } catch (...) {
    return std::current_exception();
  }
  return caught;
}
