#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Defines, aliases and the header names read by one compile. Names and values are
// lower-case single tokens; the first definition of a name wins.
namespace korvex::compiler {

class SymbolTable {
 public:
  struct Pair {
    std::string name;   // define: name; alias: the word replaced
    std::string value;  // define: value; alias: the replacement
  };

  // Pairs in the order added, each with a unique key; removal leaves the order of
  // the others as it was.
  class OrderedPairs {
   public:
    // Does nothing when the key is there already: the first definition wins.
    void Add(std::string key, Pair pair);
    void Remove(std::string_view key);
    void Clear();
    std::vector<const Pair*> Live() const;
    std::size_t Size() const { return index_.size(); }

   private:
    std::vector<Pair> pairs_;
    std::vector<bool> live_;
    std::unordered_map<std::string, std::size_t> index_;
  };

  void AddDefine(std::string_view name, std::string_view value);
  void RemoveDefine(std::string_view name);
  void ClearDefines();
  // Live defines in the order added.
  std::vector<const Pair*> Defines() const;

  // "#alias replacement word": keyed by the replacement.
  void AddAlias(std::string_view replacement, std::string_view word);
  void RemoveAlias(std::string_view replacement);
  void ClearAliases();
  bool HasAliases() const { return aliases_.Size() > 0; }

  // Header file names read so far; a name counts once its file was read.
  bool HeaderRead(const std::string& file_name) const { return headers_read_.contains(file_name); }
  void MarkHeaderRead(const std::string& file_name) { headers_read_.insert(file_name); }

  // First-pass alias substitution of one line, alias by alias in the order added.
  void ApplyAliases(std::string& line) const;

  // The substitution between the passes over the second-pass buffer: every define
  // and alias, sorted descending by the text to find, each replacing all of its
  // occurrences left to right before the next one is applied. The result equals
  // that whole-buffer rewrite, but each line is rewritten only by the names that
  // occur in it.
  void SubstituteAll(std::vector<std::string>& lines) const;

 private:
  OrderedPairs defines_;  // keyed by name
  OrderedPairs aliases_;  // keyed by replacement
  std::unordered_set<std::string> headers_read_;
};

// Replaces every occurrence of find in text, left to right, not overlapping.
// Returns true when anything was replaced.
bool ReplaceAll(std::string& text, std::string_view find, std::string_view replacement);

// The part of a prepared line that the substitution may reach: the lines of the
// symbol directives keep their names as written. Returns the index where
// substitution starts (0 for most lines; npos for lines it must not touch).
std::size_t SubstitutionStart(std::string_view line);

}  // namespace korvex::compiler
