/*
 * Checks the exact error strings built from a number, a description and a line number. One test
 * walks a table that pairs a number and a line with the full text; the other passes the
 * description itself, and once the leading word too.
 */
#include "core/error_numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace korvex {
namespace {

// The warning texts users and their scripts' documentation know by heart.
TEST(ErrorText, StandardTextOfEveryNumber) {
  struct Case {
    int number;
    int line;
    std::string expected;
  };
  // A positive line adds the "on line" part; 0 and -1 leave it out. Number 5 yields the general
  // application-defined text.
  const Case kCases[] = {
      {kErrOverflow, 3, "Error 6 \"Overflow\" on line 3."},
      {kErrOutOfMemory, 0, "Error 7 \"Out of memory\"."},
      {kErrMissingParameter, 12, "Error 9 \"Subscript out of range\" on line 12."},
      {kErrTypeMismatch, 1, "Error 13 \"Type mismatch\" on line 1."},
      {kErrInternal, 0, "Error 51 \"Internal error\"."},
      {kErrFileNotFound, 0, "Error 53 \"File not found\"."},
      {kErrOutsideRom, 0, "Error 63 \"Bad record number\"."},
      {kErrFileAccess, -1, "Error 75 \"Path/File access error\"."},
      {kErrDuplicateLabel, 40, "Error 457 \"Duplicate key\" on line 40."},
      {5, 0, "Error 5 \"Application-defined or object-defined error\"."},
  };
  for (const Case& c : kCases) EXPECT_EQ(ErrorText(c.number, c.line), c.expected) << c.number;
}

TEST(ErrorText, OwnDescriptionAndTranslatedWord) {
  EXPECT_EQ(ErrorText(kErrInternal, "Internal error: bad walk"),
            "Error 51 \"Internal error: bad walk\".");
  // The leading word brings its own trailing space, so "Fehler " joins directly onto 63.
  EXPECT_EQ(ErrorText(kErrOutsideRom, ErrorDescription(kErrOutsideRom), 0, "Fehler "),
            "Fehler 63 \"Bad record number\".");
}

}  // namespace
}  // namespace korvex
