#pragma once

// The numbered errors that the compiler reports and that the ROM image raises.
namespace korvex {

enum ErrorNumber : int {
  kErrNone = 0,
  kErrOverflow = 6,
  kErrMissingParameter = 9,
  kErrTypeMismatch = 13,
  kErrFileNotFound = 53,
  kErrOutsideRom = 63,
  kErrFileAccess = 75,
  kErrDuplicateLabel = 457,
};

}  // namespace korvex
