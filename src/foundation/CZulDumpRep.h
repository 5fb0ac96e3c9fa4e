#pragma once

/// What the copies of a dump share. A kind of dump adds its sink in a derived class.
struct CZulDumpRep {
  static constexpr int kMaxIndent = 64;
  static constexpr int kBinary = 2;
  static constexpr int kDecimal = 10;
  static constexpr int kHexadecimal = 16;

  bool endOfLine = true;
  bool verbose = true;
  bool minimum = false;
  bool emphasisChanged = false;
  int indentLevel = 0;
  int emphasisLevel = 0;
  int radix = kDecimal;
};
