#pragma once

#include <string>
#include <string_view>

// The numbered errors that the compiler reports and that the ROM image raises,
// and the one place their texts are built, so the compiler, the decompiler and
// the editor word them alike.
namespace korvex {

enum ErrorNumber : int {
  kErrNone = 0,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrMissingParameter = 9,
  kErrDivisionByZero = 11,
  kErrTypeMismatch = 13,
  kErrInternal = 51,
  kErrFileNotFound = 53,
  kErrDiskFull = 61,
  kErrOutsideRom = 63,
  kErrFileAccess = 75,
  kErrDuplicateLabel = 457,
};

// The standard description of an error number: "Overflow", "Subscript out of
// range", "Bad record number", ...; a generic one for numbers not listed above.
std::string_view ErrorDescription(int number);

// 'Error 63 "Bad record number".', or '... on line 12.' when line > 0.
// word is the leading "Error " (with its space), for a caller that translates it.
std::string ErrorText(int number, std::string_view description, int line = 0,
                      std::string_view word = "Error ");
// The same with the standard description.
std::string ErrorText(int number, int line = 0);

}  // namespace korvex
