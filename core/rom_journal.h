#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/rom_file.h"

// Saving a ROM in place without ever leaving half a save on disk. Before the
// file changes, a journal beside it ("ROM.korvex-journal") records every
// changed range's old and new bytes and is synced; then the ROM is written in
// place and synced, and deleting the journal commits. Every open of a ROM first
// finishes a journal a crash left behind, so readers never see a mix. The file
// keeps its inode, links, owner, mode and extended attributes.
namespace korvex::rom_journal {

struct ChangedRange {
  std::uint32_t offset = 0;
  std::vector<std::uint8_t> old_bytes;
  std::vector<std::uint8_t> new_bytes;  // as many as old_bytes
};

// One save: the journal's contents, and an entry of the undo history.
struct Journal {
  std::uint64_t file_length = 0;  // the ROM's length, which the save does not change
  std::int64_t time = 0;          // seconds since the epoch
  std::string script;             // what was compiled, when known
  std::vector<ChangedRange> ranges;

  std::uint64_t ByteCount() const;
};

// The bytes of a journal, ending in a checksum of all before it.
std::vector<std::uint8_t> Encode(const Journal& journal);
// nullopt when the bytes are cut short, damaged or not a journal.
std::optional<Journal> Decode(std::span<const std::uint8_t> bytes);

// The journal of the ROM at path (after links): "FOLDER/NAME.korvex-journal".
std::string JournalPath(const std::string& rom_path);

struct SaveOptions {
  std::string script;  // recorded with the save in the undo history
  bool record = true;  // false for an undo or redo, which moves within the history
  rom_file::SaveHook hook;
};

// Writes bytes[begin, end) of every range into the ROM at path, journaled as
// above; the ranges lie inside the file. On failure before the commit the ROM
// is as it was, no journal is left and *error says why. A hook that returns
// false stops the save right there, as a crash would (tests).
bool SaveInPlace(const std::string& path, std::span<const rom_file::Range> ranges,
                 const std::uint8_t* bytes, const SaveOptions& options, std::string* error);

// The same for ranges given with their new bytes (undo, redo); on success
// *saved holds the journal written, old bytes included.
bool SaveChanges(const std::string& path, const std::vector<ChangedRange>& changes,
                 const SaveOptions& options, std::string* error, Journal* saved = nullptr);

// Finishes a save that a crash interrupted, before anything reads the ROM at
// path: an intact journal is applied (its new bytes written, the save recorded
// in the undo history) and deleted; a damaged one is not applied but renamed
// aside. Returns what the user should be told, once, or "" when there was no
// journal.
std::string Recover(const std::string& path);

}  // namespace korvex::rom_journal
