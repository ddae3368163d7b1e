#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace korvex {

// A work queue of ROM offsets in the order they were first added; an offset that
// is already queued is not added again, so loops and shared items are read once.
class OffsetQueue {
 public:
  // The entry's index in the queue, whether new or already there.
  std::size_t Add(std::uint32_t offset) {
    const auto [it, inserted] = index_.try_emplace(offset, entries_.size());
    if (inserted) entries_.push_back(offset);
    return it->second;
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::uint32_t operator[](std::size_t index) const { return entries_[index]; }
  const std::vector<std::uint32_t>& entries() const { return entries_; }

 private:
  std::vector<std::uint32_t> entries_;
  std::unordered_map<std::uint32_t, std::size_t> index_;
};

}  // namespace korvex
