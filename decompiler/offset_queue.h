#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace korvex {

// A work queue of ROM offsets in the order they were first added; an offset that
// is already queued is not added again, so loops and shared items are read once.
// The index is an open-addressed table of entry numbers in one allocation: a
// walk over every script of a game adds thousands of offsets, and a node per
// offset cost more than reading the scripts.
class OffsetQueue {
 public:
  // The entry's index in the queue, whether new or already there.
  std::size_t Add(std::uint32_t offset) {
    if (4 * (entries_.size() + 1) > 3 * slots_.size()) {
      Rehash(std::max<std::size_t>(64, 2 * slots_.size()));
    }
    std::uint32_t& slot = slots_[SlotOf(offset)];
    if (slot != 0) return slot - 1;
    entries_.push_back(offset);
    slot = static_cast<std::uint32_t>(entries_.size());
    return entries_.size() - 1;
  }
  // Room for `count` entries in all, so that adding them allocates nothing more.
  void Reserve(std::size_t count) {
    entries_.reserve(count);
    std::size_t slots = 64;
    while (3 * slots < 4 * count) slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
  }
  bool Contains(std::uint32_t offset) const {
    return !slots_.empty() && slots_[SlotOf(offset)] != 0;
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::uint32_t operator[](std::size_t index) const { return entries_[index]; }
  const std::vector<std::uint32_t>& entries() const { return entries_; }

 private:
  // The slot holding `offset`'s entry number, or the empty one where it would go.
  std::size_t SlotOf(std::uint32_t offset) const {
    const std::size_t mask = slots_.size() - 1;
    // Offsets of neighbouring items differ in their low bits; the multiply and
    // the fold spread them over the table.
    const std::uint32_t hash = offset * 0x9E3779B1u;
    std::size_t at = (hash ^ hash >> 16) & mask;
    while (slots_[at] != 0 && entries_[slots_[at] - 1] != offset) at = (at + 1) & mask;
    return at;
  }

  void Rehash(std::size_t slots) {
    slots_.assign(slots, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      slots_[SlotOf(entries_[i])] = static_cast<std::uint32_t>(i + 1);
    }
  }

  std::vector<std::uint32_t> entries_;
  std::vector<std::uint32_t> slots_;  // entry number + 1, or 0; a power of two, at most 3/4 full
};

}  // namespace korvex
