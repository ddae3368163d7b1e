/*
 * Keeps a compile's defines and aliases and rewrites script lines with them. Both kinds live in
 * ordered pair lists that mark removed entries as dead instead of moving the others. ApplyAliases
 * rewrites one line with the aliases in the order added; SubstituteAll sorts the live defines and
 * aliases together and uses a trie to find which of them a line needs. Both ask SubstitutionStart
 * first which part of the line may change.
 */
#include "compiler/symbol_table.h"

#include <algorithm>
#include <array>
#include <limits>

namespace korvex::compiler {
namespace {

// A trie over the texts to find, so that each line is scanned once per
// replacement instead of once per name.
class NameTrie {
 public:
  // Entries with the same text end at the same node and are all kept there. The texts must not be
  // empty: an empty one would end at node 0, whose entries the search never looks at.
  explicit NameTrie(const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
    // The array starts zeroed, and 0 is the root's own index, so -1 has to mark a missing child.
    root_children_.fill(-1);
    nodes_.emplace_back();
    for (std::size_t index = 0; index < entries.size(); ++index) {
      int node = 0;
      for (char ch : entries[index].first) node = Child(node, static_cast<unsigned char>(ch));
      nodes_[static_cast<std::size_t>(node)].entries.push_back(index);
    }
  }

  // The smallest entry index >= from whose text occurs in line, or npos.
  std::size_t FirstOccurring(std::string_view line, std::size_t from) const {
    // Tries each start position and follows the trie as far as the line matches. A hit does not
    // end the walk, because a longer text or a later start may carry a smaller index.
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (std::size_t start = 0; start < line.size(); ++start) {
      int node = root_children_[static_cast<unsigned char>(line[start])];
      std::size_t at = start + 1;
      while (node >= 0) {
        for (std::size_t index : nodes_[static_cast<std::size_t>(node)].entries) {
          if (index >= from && index < best) best = index;
        }
        // Tested after the node's entries, so that a text ending on the line's last character is
        // still found.
        if (at == line.size()) break;
        node = Find(node, static_cast<unsigned char>(line[at++]));
      }
    }
    return best;
  }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, int>> children;
    std::vector<std::size_t> entries;
  };

  int Find(int node, unsigned char ch) const {
    for (const auto& [key, child] : nodes_[static_cast<std::size_t>(node)].children) {
      if (key == ch) return child;
    }
    return -1;
  }

  int Child(int node, unsigned char ch) {
    int existing = node == 0 ? root_children_[ch] : Find(node, ch);
    if (existing >= 0) return existing;
    int created = static_cast<int>(nodes_.size());
    // May move the nodes, which is why they are addressed by index and no reference is held across
    // this call.
    nodes_.emplace_back();
    if (node == 0) {
      root_children_[ch] = created;
    } else {
      nodes_[static_cast<std::size_t>(node)].children.emplace_back(ch, created);
    }
    return created;
  }

  std::array<int, 256> root_children_{};
  std::vector<Node> nodes_;
};

bool IsOneOf(std::string_view keyword, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), keyword) != words.end();
}

}  // namespace

// Inserted text is not searched again: replacing "a" by "aa" in "aba" gives "aabaa" and stops.
bool ReplaceAll(std::string& text, std::string_view find, std::string_view replacement) {
  // An empty text would match at the same place forever and the loop below would not end.
  if (find.empty()) return false;
  std::size_t at = text.find(find);
  if (at == std::string::npos) return false;
  std::string out;
  out.reserve(text.size() + replacement.size());
  std::size_t from = 0;
  while (at != std::string::npos) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + find.size();
    at = text.find(find, from);
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return true;
}

std::size_t SubstitutionStart(std::string_view line) {
  if (!line.empty() && line.front() == '=') return std::string_view::npos;
  std::size_t space = line.find(' ');
  std::string_view keyword = line.substr(0, space);
  if (IsOneOf(keyword, {"#define", "#const"})) {
    if (space == std::string_view::npos) return std::string_view::npos;
    // The name ends at the second space: for "#define foo bar" that is index 11, so substitution
    // starts at 12 and reaches only the value.
    std::size_t value = line.find(' ', space + 1);
    return value == std::string_view::npos ? std::string_view::npos : value + 1;
  }
  if (IsOneOf(keyword, {"#alias", "#undefine", "#deconst", "#unalias"})) {
    return std::string_view::npos;
  }
  return 0;
}

void SymbolTable::OrderedPairs::Add(std::string key, Pair pair) {
  if (index_.count(key) != 0) return;
  // The size before the push is the position the new pair will take; the two steps must stay in
  // this order.
  index_.emplace(std::move(key), pairs_.size());
  pairs_.push_back(std::move(pair));
  live_.push_back(true);
}

// The pair keeps its slot, since erasing it would shift the positions stored in index_. A key
// added again later gets a new slot at the end.
void SymbolTable::OrderedPairs::Remove(std::string_view key) {
  auto it = index_.find(std::string(key));
  if (it == index_.end()) return;
  live_[it->second] = false;
  index_.erase(it);
}

void SymbolTable::OrderedPairs::Clear() {
  pairs_.clear();
  live_.clear();
  index_.clear();
}

// The pointers refer into pairs_ and are good only until the next Add or Clear.
std::vector<const SymbolTable::Pair*> SymbolTable::OrderedPairs::Live() const {
  std::vector<const Pair*> live;
  live.reserve(index_.size());
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (live_[i]) live.push_back(&pairs_[i]);
  }
  return live;
}

void SymbolTable::AddDefine(std::string_view name, std::string_view value) {
  defines_.Add(std::string(name), {std::string(name), std::string(value)});
}

void SymbolTable::RemoveDefine(std::string_view name) {
  defines_.Remove(name);
}

void SymbolTable::ClearDefines() {
  defines_.Clear();
}

std::vector<const SymbolTable::Pair*> SymbolTable::Defines() const {
  return defines_.Live();
}

// The pair is stored the other way round from the parameters, because substitution looks for the
// word. With the replacement as key, a second alias with the same replacement is ignored even for
// another word.
void SymbolTable::AddAlias(std::string_view replacement, std::string_view word) {
  aliases_.Add(std::string(replacement), {std::string(word), std::string(replacement)});
}

void SymbolTable::RemoveAlias(std::string_view replacement) {
  aliases_.Remove(replacement);
}

void SymbolTable::ClearAliases() {
  aliases_.Clear();
}

void SymbolTable::ApplyAliases(std::string& line) const {
  if (aliases_.Size() == 0) return;
  std::size_t start = SubstitutionStart(line);
  if (start == std::string::npos) return;
  std::string tail = line.substr(start);
  bool changed = false;
  // Each alias sees the result of those before it: with a to b added first and b to c second, "a"
  // ends as "c".
  for (const Pair* alias : aliases_.Live()) changed |= ReplaceAll(tail, alias->name, alias->value);
  if (changed) line = line.substr(0, start) + tail;
}

void SymbolTable::SubstituteAll(std::vector<std::string>& lines) const {
  // (text to find, replacement), defines before aliases among equal texts.
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  for (const OrderedPairs* table : {&defines_, &aliases_}) {
    for (const Pair* pair : table->Live()) {
      if (!pair->name.empty()) entries.emplace_back(pair->name, pair->value);
    }
  }
  if (entries.empty()) return;
  // Descending order puts "abc" before its prefix "ab", so the shorter name can't break up the
  // longer one. The sort must be stable to keep defines ahead of aliases with the same text.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  NameTrie trie(entries);

  std::string tail;
  for (std::string& line : lines) {
    std::size_t start = SubstitutionStart(line);
    if (start == std::string::npos || start >= line.size()) continue;
    std::size_t index = trie.FirstOccurring(std::string_view(line).substr(start), 0);
    if (index == std::numeric_limits<std::size_t>::max()) continue;
    tail.assign(line, start, std::string::npos);
    // Applying the entries in order to this line alone gives what applying each
    // to the whole buffer gives: no name spans a line break.
    while (index != std::numeric_limits<std::size_t>::max()) {
      ReplaceAll(tail, entries[index].first, entries[index].second);
      // Searches the rewritten text, as a replacement may have brought in another name. Only later
      // entries count, so each is applied at most once and the loop ends.
      index = trie.FirstOccurring(tail, index + 1);
    }
    line.resize(start);
    line += tail;
  }
}

}  // namespace korvex::compiler
