/*
 * Maps error numbers to fixed descriptions and builds the full message around them. The short
 * ErrorText looks the description up and passes it to the long one, which does all the formatting.
 */
#include "core/error_numbers.h"

namespace korvex {

// The views point at string literals, so they stay valid for the whole run.
std::string_view ErrorDescription(int number) {
  switch (number) {
    case kErrOverflow:
      return "Overflow";
    case kErrOutOfMemory:
      return "Out of memory";
    case kErrMissingParameter:
      return "Subscript out of range";
    case kErrDivisionByZero:
      return "Division by zero";
    case kErrTypeMismatch:
      return "Type mismatch";
    case kErrInternal:
      return "Internal error";
    case kErrFileNotFound:
      return "File not found";
    case kErrDiskFull:
      return "Disk full";
    case kErrOutsideRom:
      return "Bad record number";
    case kErrFileAccess:
      return "Path/File access error";
    case kErrDuplicateLabel:
      return "Duplicate key";
    // kErrNone has no case of its own and lands here too.
    default:
      return "Application-defined or object-defined error";
  }
}

std::string ErrorText(int number, std::string_view description, int line, std::string_view word) {
  std::string text(word);
  text += std::to_string(number);
  text += " \"";
  text += description;
  text += '"';
  text += line > 0 ? " on line " + std::to_string(line) + "." : std::string(".");
  return text;
}

std::string ErrorText(int number, int line) {
  return ErrorText(number, ErrorDescription(number), line);
}

}  // namespace korvex
