/*
 * Tests that an error code chooses the message and the class of an exception, and that its fields
 * survive being copied, handed to another thread, streamed and shown. The helpers make this
 * comparable: one fixes the place of raising, one finds the class really thrown, and one collects
 * what a user would see.
 */
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include <zul/foundation/CZulDTFException.h>
#include <zul/foundation/CZulDeadLockException.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulOSException.h>
#include <zul/foundation/CZulQueryParseException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulString.h>

#include "foundation/HandedFailure.h"
#include "foundation/Messages.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using Owned = std::unique_ptr<CZulException>;
using testing::EndsWith;
using testing::HasSubstr;

/// As if raised in line 7 of the file "f".
template <class Kind>
Kind Placed(Kind exception) {
  // Assigns the base part alone, so the fields of the derived class stay as they are while file
  // and line become the same wherever the test made the exception.
  exception.CZulException::operator=(CZulException(exception.GetType(), "f", 7));
  return exception;
}

// `typeid` on a caught reference gives the class of the object thrown, so a throw that cut the
// exception down to its base would show. Gives `void` when nothing is thrown.
const std::type_info& ThrownClass(const CZulException& exception) {
  try {
    exception.ThrowException();
  } catch (const CZulException& caught) {
    return typeid(caught);
  }
  return typeid(void);
}

/// All that `show` tells the user.
std::string Shown(auto show) {
  // Static, so that the hook can reach it without a capture, and therefore cleared on each call.
  // Several messages are appended to one another, and an empty result means that none was shown.
  static std::string shown;
  shown.clear();
  const MessageHook former = SetMessageHook([](const Message& message) {
    shown.append(message.title).append("|").append(message.text).append("|").append(message.details);
    return false;
  });
  show();
  SetMessageHook(former);
  return shown;
}

TEST(Exception, TheCodeChoosesTheMessage) {
  EXPECT_STREQ(CZulException(Error::ServerOffLine).what(), "The server is offline.");
  for (int code = -1; code <= 101; ++code) {
    // The codes from -1 to 101 that have no message of their own. They must give the fallback
    // text, and the others must not.
    const bool unnamed = code == -1 || code == 9 || code == 10 || code == 79 || code == 101;
    const std::string message = CZulException(Error{code}).what();
    EXPECT_EQ(message == "Unknown Tolvex Kindrel Exception!", unnamed) << code;
  }
}

TEST(Exception, KnowsWhereItWasRaised) {
  const CZulSecurityException exception(Error::NoReadAccess);
  // The exception takes its place from the line that constructs it, so these two lines must stay
  // next to each other.
  EXPECT_EQ(exception.GetLine(), __LINE__ - 1);
  EXPECT_THAT(exception.GetFile(), EndsWith("ExceptionTest.cpp"));
}

TEST(Exception, CutsTextsToTheirFieldsAndBuffers) {
  const std::string tooLong(300, 'x');
  char narrow[400];
  char16_t wide[10];
  // The buffer has room for all 300 characters, so it is the field that cuts the name to 127.
  // Below, the SQL state is cut to five characters, and a buffer of 10 takes nine and the closing
  // zero.
  EXPECT_EQ(CZulException(Error::Unknown, tooLong.c_str(), 1).GetFile(narrow, 400), tooLong.substr(0, 127));
  EXPECT_EQ(CZulODBCException(Error::ODBC, "2300099", tooLong).GetSQLState(), "23000");
  EXPECT_EQ(CZulException(Error::ServerOffLine).GetError(wide, 10), std::u16string(u"The serve"));
}

TEST(Exception, CreateChoosesTheClassByTheCode) {
  // Neighbours such as 34 and 35 show where the range of a class ends. A code without a class of
  // its own gives the base class.
  const std::pair<int, const std::type_info&> cases[] = {
      {11, typeid(CZulDTFException)},      {12, typeid(CZulODBCException)},     {13, typeid(CZulSecurityException)},
      {34, typeid(CZulSecurityException)}, {35, typeid(CZulException)},         {58, typeid(CZulException)},
      {84, typeid(CZulOSException)},       {91, typeid(CZulDeadLockException)},
  };
  for (const auto& [code, kind] : cases) {
    // The source is a plain CZulException, so the class of the copy can come from the code alone.
    // The copy lies in the shared heap and belongs to the caller.
    const Owned copy(CZulException::Create(CZulException(Error{code}, "f", 7)));
    EXPECT_TRUE(CZulSharedHeap::IsSharedPointer(copy.get()));
    EXPECT_EQ(ThrownClass(*copy), kind) << code;
    EXPECT_EQ(copy->GetType(), Error{code});
    EXPECT_EQ(copy->GetLine(), 7);
  }
}

TEST(Exception, CreateCopiesOnlyTheFieldsThatExist) {
  const CZulOSException full(std::system_error(std::make_error_code(std::errc::no_space_on_device)));
  EXPECT_THAT(Dumped(*Owned(CZulException::Create(full))), EndsWith("    OS Error: 28\n"));
  // The code asks for a CZulOSException, but the source is of another class and has no system
  // error to copy. The field is therefore 0, not the 5 given here, while the 28 above is kept.
  const CZulDTFException other(Error::OperatingSystem, 5, "other");
  EXPECT_THAT(Dumped(*Owned(CZulException::Create(other))), EndsWith("    OS Error: 0\n"));
}

// A failure handed to another thread is a copy with the class and fields of the one caught, and each thread that
// throws it throws a copy again; any other kind is handed on as it is.
TEST(Exception, AFailureHandedToAnotherThreadIsACopyOfItsOwnClass) {
  // Gives the copy and the original together. Both are taken inside the handler, as there is no
  // current exception outside it.
  const auto handed = [](const auto& thrown) {
    try {
      throw thrown;
    } catch (...) {
      return std::make_pair(CopyOfCurrentFailure(), std::current_exception());
    }
  };
  // The address of the exception that a pointer holds, to tell a copy from the original. It is
  // compared and not read, and stays valid as long as `failure` holds the object.
  const auto held = [](const std::exception_ptr& failure) -> const void* {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
      return &caught;
    }
  };
  const auto [copy, original] = handed(CZulODBCException(Error::ODBC, "40001", "gone", 3));
  EXPECT_NE(held(copy), held(original));
  try {
    ThrowCopyOf(copy);
    ADD_FAILURE() << "nothing thrown";
  } catch (const CZulODBCException& odbc) {
    // What arrives is neither the original nor the held copy, so threads that throw the same
    // failure do not share one object.
    EXPECT_NE(&odbc, held(copy));
    EXPECT_EQ(odbc.GetSQLState(), "40001");
    EXPECT_EQ(odbc.GetSQLError(), "gone");
    EXPECT_EQ(odbc.GetNativeError(), 3);
  }

  const auto [other, itself] = handed(std::runtime_error("other"));
  // Equal pointers mean the same exception: a class from outside the CZulException family is not
  // copied.
  EXPECT_EQ(other, itself);
  EXPECT_THROW(ThrowCopyOf(other), std::runtime_error);
}

TEST(Exception, EachKindTravelsWithItsFields) {
  const auto check = [](const auto& exception, const std::string& head, const std::string& fields) {
    const std::string bytes = head + " 00 00 00 66 00 07 00 00 00" + fields;
    EXPECT_EQ(Streamed(Placed(exception)), bytes);
    const Owned received(StreamOf(bytes).CreateObject<CZulException>());
    EXPECT_EQ(ThrownClass(*received), typeid(exception));
    EXPECT_EQ(Streamed(*received), bytes);
  };
  check(CZulException(Error::Conflict), "CA 9C 8C 61 4C", "");
  check(CZulSecurityException(Error::NoReadAccess), "57 5A 73 5D 1D", "");
  check(CZulDeadLockException(), "E5 AE DC 55 5B", "");
  check(CZulOSException(Error::OperatingSystem, -2), "D2 5C DE F0 54", " FE FF FF FF");
  // The error text travels before the SQL state, though the constructor takes them the other way
  // round. 13 is the native error 19.
  check(CZulODBCException(Error::ODBC, "S1", "e", 19), "AC ED C5 87 0C", " 65 00 53 31 00 13 00 00 00");
  // Just the low 16 bits of the number travel: 0x10005 arrives as 5.
  check(CZulDTFException(Error::DTF, 0x10005, "e"), "A2 65 0F AA 0B", " 65 00 05 00");
  // The query text is not sent, just the parse error and the position.
  check(CZulQueryParseException(Error::QueryParse, "query", "e", 3), "55 87 43 D4 3A", " 65 00 03 00 00 00");
}

TEST(Exception, AReceivedTextMustFitItsField) {
  // One character more than the 127 that the field keeps. A constructor cuts such a text, but
  // reading one from a stream is an error.
  CZulMemoryBlockStream stream = StreamOf("CA 9C 8C 61 4C 00 00 00 " + Hex(std::string(128, 'f')) + " 00 07 00 00 00");
  EXPECT_EQ(ErrorOf([&] { stream.CreateObject(); }), Error::StreamRead);
}

TEST(Exception, DumpsOneFieldPerLine) {
  EXPECT_EQ(Dumped(Placed(CZulODBCException(Error::ODBC, "S1000", "locked"))),
            "\nZulException: ODBC error\n        File: f\n        Line: 7\n  ODBC ERROR: locked\n");
}

TEST(Exception, ShowsItselfThroughTheHook) {
  // The "%s" must come out as it is, which it would not if the text were used as a format.
  const auto odbc = Placed(CZulODBCException(Error::ODBC, "S1000", "100%s"));
  EXPECT_EQ(
      Shown([&] { odbc.ShowMessage(); }),
      "Tolvex Kindrel Exception|ODBC error\n\nSQL state:  S1000\nSQL error:  100%s\n     File:  f\n     Line:  7\n|");
  EXPECT_THAT(Shown([&] { odbc.ShowMessage("g", 8); }),
              EndsWith("|SQL state: S1000, SQL error: 100%s\r\nODBC error\r\n\r\n"
                       "Exception Description:\r\nODBC error\r\n\r\nRaised in File: f\r\nOn line: 7\r\n\r\n"
                       "Caught in File: g\r\nLine: 8\r\n\r\n"));
  EXPECT_THAT(Shown([] { CZulQueryParseException(Error::QueryParse, "a =", "end", 3).ShowMessage(); }),
              HasSubstr(" Query text:  a =\n   Position:  3\nParse error:  end\n"));
  // Exceptions made without arguments show nothing in either form, so all three calls together
  // leave the text empty.
  EXPECT_EQ(Shown([] {
              CZulOSException().ShowMessage();
              CZulOSException().ShowMessage("g", 8);
              CZulDTFException().ShowMessage("g", 8);
            }),
            "");
}

}  // namespace
}  // namespace zul::test
