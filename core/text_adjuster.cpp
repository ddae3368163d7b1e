/*
 * Keeps a game text as an editor shows it, with bracket texts swapped for "$" short forms and
 * lines broken at a limit, and turns it back into a "= " string line. TakeText is the way in:
 * FollowEdit carries the marks across the user's edit, then WrapPass replaces bracket texts,
 * breaks lines and cuts to the maximum length. A mark ties a short form in the text to its table
 * entry; marks stay sorted by start and do not overlap. Passes that rebuild the text do so through
 * Rewrite and end in Adopt, which updates text, caret and marks together.
 */
#include "core/text_adjuster.h"

#include <algorithm>
#include <unordered_map>

#include "core/text_width.h"

namespace korvex {

namespace {

// Marks hold indexes into this table. The code relies on its form: a bracket text has its only
// brackets at the two ends, and a shown form starts with "$" and has at least one character more.
// One shown form may begin another, as "$K" begins "$Ke", so reading them back tries the longest
// first.
constexpr ShortForm kShortForms[] = {
    {U"[Lv]", U"$Lv"},
    {U"[PK]", U"$PK"},
    {U"[PO]", U"$PO"},
    {U"[Ke]", U"$Ke"},
    {U"[BL]", U"$BL"},
    {U"[OC]", U"$OC"},
    {U"[K]", U"$K"},
    {U"[Po]", U"$Po"},
    {U"[Ké]", U"$Ké"},
    {U"[ME]", U"$ME"},
    {U"[LL]", U"$LL"},
    {U"[A]", U"$A"},
    {U"[E]", U"$E"},
    {U"[U]", U"$U"},
    {U"[D]", U"$D"},
    {U"[L]", U"$L"},
    {U"[R]", U"$R"},
    {U"[.]", U"$."},
    {U"[\"]", U"$\""},
    {U"[']", U"$'"},
    {U"[m]", U"$m"},
    {U"[f]", U"$f"},
    {U"[$]", U"$$"},
    {U"[x]", U"$x"},
    {U"[>]", U"$>"},
    {U"[player]", U"$player"},
    {U"[buffer1]", U"$buffer1"},
    {U"[buffer2]", U"$buffer2"},
    {U"[buffer3]", U"$buffer3"},
    {U"[rival]", U"$rival"},
    {U"[game]", U"$game"},
    {U"[team]", U"$team"},
    {U"[otherteam]", U"$otherteam"},
    {U"[teamleader]", U"$teamleader"},
    {U"[otherteamleader]", U"$otherleader"},
    {U"[legend]", U"$legend"},
    {U"[small]", U"$sm"},
    {U"[jap]", U"$jp"},
    {U"[west]", U"$ws"},
    {U"[transp_rs]", U"$tr"},
    {U"[darkgrey_rs]", U"$dgyr"},
    {U"[red_rs]", U"$rr"},
    {U"[lightgreen_rs]", U"$lgnr"},
    {U"[blue_rs]", U"$ber"},
    {U"[yellow_rs]", U"$yr"},
    {U"[cyan_rs]", U"$cr"},
    {U"[magenta_rs]", U"$mr"},
    {U"[grey_rs]", U"$gyr"},
    {U"[black_rs]", U"$bkr"},
    {U"[black2_rs]", U"$bkr2"},
    {U"[lightgrey_rs]", U"$lgyr"},
    {U"[white_rs]", U"$wr"},
    {U"[skyblue_rs]", U"$sbr"},
    {U"[darkskyblue_rs]", U"$dsbr"},
    {U"[white2_rs]", U"$wr2"},
    {U"[black_rst]", U"$bkrt"},
    {U"[white_rst]", U"$wrt"},
    {U"[red_rst]", U"$rrt"},
    {U"[navy_rst]", U"$nrt"},
    {U"[lightnavy_rst]", U"$lnrt"},
    {U"[white2_rst]", U"$wrt2"},
    {U"[darkpurple_rst]", U"$dprt"},
    {U"[lightpurple_rst]", U"$lprt"},
    {U"[darknavy_rst]", U"$dnrt"},
    {U"[darkgrey_rst]", U"$dgrt"},
    {U"[grey_rst]", U"$gyrt"},
    {U"[darkbronze_rst]", U"$dbzrt"},
    {U"[bronze_rst]", U"$bzrt"},
    {U"[darkred_rst]", U"$drrt"},
    {U"[purple_rst]", U"$prt"},
    {U"[transp_rst]", U"$trt"},
    {U"[white_fr]", U"$wf"},
    {U"[white2_fr]", U"$wf2"},
    {U"[black_fr]", U"$bkf"},
    {U"[grey_fr]", U"$gyf"},
    {U"[red_fr]", U"$rf"},
    {U"[orange_fr]", U"$of"},
    {U"[green_fr]", U"$gnf"},
    {U"[lightgreen_fr]", U"$lgnf"},
    {U"[blue_fr]", U"$bef"},
    {U"[lightblue_fr]", U"$lbef"},
    {U"[white3_fr]", U"$wf3"},
    {U"[lightblue2_fr]", U"$lbef2"},
    {U"[cyan_fr]", U"$cf"},
    {U"[lightblue3_fr]", U"$lbef3"},
    {U"[navyblue_fr]", U"$nbef"},
    {U"[darknavyblue_fr]", U"$dnbef"},
    {U"[darknavy_frt]", U"$dnft"},
    {U"[white_frt]", U"$wft"},
    {U"[red_frt]", U"$rft"},
    {U"[navy_frt]", U"$nft"},
    {U"[lightnavy_frt]", U"$lnft"},
    {U"[white2_frt]", U"$wft2"},
    {U"[purple2_frt]", U"$pft2"},
    {U"[grey_frt]", U"$gyft"},
    {U"[darkpurple_frt]", U"$dpft"},
    {U"[black_frt]", U"$bkft"},
    {U"[magenta_frt]", U"$mft"},
    {U"[white3_frt]", U"$wft3"},
    {U"[magenta2_frt]", U"$mft2"},
    {U"[gold_frt]", U"$gdft"},
    {U"[lightgold_frt]", U"$lgdft"},
    {U"[darknavy2_frt]", U"$dnft2"},
    {U"[white_em]", U"$we"},
    {U"[white2_em]", U"$we2"},
    {U"[darkgrey_em]", U"$dgye"},
    {U"[grey_em]", U"$gye"},
    {U"[red_em]", U"$re"},
    {U"[orange_em]", U"$oe"},
    {U"[green_em]", U"$gne"},
    {U"[lightgreen_em]", U"$lgne"},
    {U"[blue_em]", U"$be"},
    {U"[lightblue_em]", U"$lbe"},
    {U"[white3_em]", U"$we3"},
    {U"[white4_em]", U"$we4"},
    {U"[white5_em]", U"$we5"},
    {U"[limegreen2_em]", U"$lgne2"},
    {U"[aqua_em]", U"$ae"},
    {U"[navy_em]", U"$ne"},
    {U"[transp_emt]", U"$tet"},
    {U"[white_emt]", U"$wet"},
    {U"[red_emt]", U"$ret"},
    {U"[darknavy_emt]", U"$dnet"},
    {U"[navy_emt]", U"$net"},
    {U"[white2_emt]", U"$wet2"},
    {U"[grey_emt]", U"$gyet"},
    {U"[lightgrey_emt]", U"$lgyet"},
    {U"[darknavy2_emt]", U"$dnet2"},
    {U"[darkgrey_emt]", U"$dgyet"},
    {U"[lightgrey2_emt]", U"$lgyet2"},
    {U"[brown_emt]", U"$bet"},
    {U"[lightbrown_emt]", U"$lbet"},
    {U"[darkred_emt]", U"$dret"},
    {U"[purple_emt]", U"$pet"},
    {U"[transp2_emt]", U"$tet2"},
};

using Index = std::unordered_map<std::u32string_view, std::size_t>;

// Built on the first call. The keys are views of the table's literals, which live as long as the
// program. If two entries had the same key, emplace would keep the earlier one.
const Index& BracketIndex() {
  static const Index index = [] {
    Index built;
    for (std::size_t i = 0; i < std::size(kShortForms); ++i)
      built.emplace(kShortForms[i].bracket, i);
    return built;
  }();
  return index;
}

const Index& ShownIndex() {
  static const Index index = [] {
    Index built;
    for (std::size_t i = 0; i < std::size(kShortForms); ++i) built.emplace(kShortForms[i].shown, i);
    return built;
  }();
  return index;
}

// The member pointer picks which side of the table is measured: 17 characters for the bracket side
// ("[otherteamleader]"), 12 for the shown side ("$otherleader").
std::size_t Longest(std::u32string_view ShortForm::*side) {
  std::size_t n = 0;
  for (const ShortForm& form : kShortForms) n = std::max(n, (form.*side).size());
  return n;
}

std::size_t LongestBracketText() {
  static const std::size_t longest = Longest(&ShortForm::bracket);
  return longest;
}

std::size_t LongestShortForm() {
  static const std::size_t longest = Longest(&ShortForm::shown);
  return longest;
}

// A rewrite of a text into a new one, from copied stretches of the old text
// and inserted pieces; old positions (the caret, short forms) are carried over.
class Rewrite {
 public:
  explicit Rewrite(std::u32string_view from) : from_(from) { out_.reserve(from.size()); }

  // Calls must go through the old text from left to right: Map and MapWhole search the segments by
  // binary search. An empty stretch leaves no segment, so a position there moves on to the next
  // copied one.
  void Copy(std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    segments_.push_back({begin, end, out_.size()});
    out_.append(from_.substr(begin, end - begin));
  }
  void Put(std::u32string_view piece) { out_.append(piece); }
  std::u32string& Out() { return out_; }

  // Where an old position lands; a position in a dropped or replaced stretch
  // goes to the next copied one.
  std::size_t Map(std::size_t old) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), old,
                               [](std::size_t p, const Segment& s) { return p < s.begin; });
    // Before the first segment, or with no segment at all: the first copied character, or the end
    // of the new text.
    if (it == segments_.begin()) return it == segments_.end() ? out_.size() : it->out;
    const Segment& s = *std::prev(it);
    // The end counts as inside, so a caret right behind a copied stretch stays there. In "a[PK]b"
    // rewritten to "a$PKb", old position 1 stays 1, while 3, inside the bracket text, goes to 4,
    // where "b" now stands.
    if (old <= s.end) return s.out + (old - s.begin);
    return it == segments_.end() ? out_.size() : it->out;
  }
  // A stretch that was copied whole, at its new place; nothing when it was cut.
  std::optional<std::size_t> MapWhole(std::size_t begin, std::size_t end) const {
    // Finds the last segment that begins at or before the stretch. The stretch must lie in that
    // one segment; if it runs on into a second, something may have been put between them, and it
    // counts as cut.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), begin,
                               [](std::size_t p, const Segment& s) { return p < s.begin; });
    if (it == segments_.begin()) return std::nullopt;
    const Segment& s = *std::prev(it);
    if (end > s.end) return std::nullopt;
    return s.out + (begin - s.begin);
  }

 private:
  struct Segment {
    std::size_t begin;
    std::size_t end;
    std::size_t out;
  };
  std::u32string_view from_;
  std::u32string out_;
  std::vector<Segment> segments_;
};

// Calls f(begin, end, last) for each line of a text, the last one included.
template <typename F>
void ForEachLine(std::u32string_view text, F&& f) {
  // A text that ends in a line break has an empty last line: "a\n" gives (0, 1, false), then (2,
  // 2, true). An empty text gives one call, (0, 0, true).
  for (std::size_t begin = 0;;) {
    std::size_t end = text.find(U'\n', begin);
    const bool last = end == std::u32string_view::npos;
    f(begin, last ? text.size() : end, last);
    if (last) return;
    begin = end + 1;
  }
}

// The text a rewrite made, with the caret and the short forms that came
// through whole carried over; `added` are short forms already in their place.
void Adopt(Rewrite& rewrite, std::u32string& text, std::size_t& caret,
           std::vector<ShortFormMark>& marks, std::vector<ShortFormMark> added = {}) {
  // The marks still hold positions in the old text here, so they are mapped before they are
  // replaced.
  for (const ShortFormMark& mark : marks) {
    if (auto start = rewrite.MapWhole(mark.start, mark.End()))
      added.push_back({*start, mark.entry});
  }
  // Carried and added marks can interleave, and the code that walks the marks expects them in
  // order of start.
  std::sort(added.begin(), added.end(),
            [](const ShortFormMark& a, const ShortFormMark& b) { return a.start < b.start; });
  // Mapped before the new text is moved out, because Map falls back on the length of that text.
  // The rewrite must not be used after the move.
  caret = rewrite.Map(caret);
  text = std::move(rewrite.Out());
  marks = std::move(added);
}

std::u32string Digits(int value) {
  std::u32string text;
  for (char c : std::to_string(value)) text.push_back(static_cast<char32_t>(c));
  return text;
}

// The box's number, when it holds digits only (at most a few of them).
std::optional<int> BoxNumber(std::u32string_view box) {
  // Six digits give at most 999999, so the sum below cannot overflow an int.
  if (box.empty() || box.size() > 6) return std::nullopt;
  int value = 0;
  for (char32_t c : box) {
    if (c < U'0' || c > U'9') return std::nullopt;
    value = value * 10 + static_cast<int>(c - U'0');
  }
  return value;
}

// Calls f(open, close, entry) for each bracket text of the table in text, left
// to right. No bracket text holds a bracket inside, so each "[" has at most one
// candidate: the stretch up to the next "]". Matches never overlap, which makes
// one scan the same as replacing the table's entries one by one.
template <typename F>
void ForEachBracketText(std::u32string_view text, F&& f) {
  const Index& index = BracketIndex();
  // Many "[" before one far "]" share that "]", found once; a stretch longer
  // than any bracket text is no candidate (a pasted text stays linear).
  std::size_t close = 0;
  // A "[" that starts no bracket text does not hide a later one: in "[[A]" the stretch from the
  // first "[" is not in the table, the search moves to the second "[" with the same "]", and "[A]"
  // matches. After a match the search goes on behind its "]".
  for (std::size_t open = text.find(U'['); open != std::u32string_view::npos;
       open = text.find(U'[', open + 1)) {
    if (close <= open) close = text.find(U']', open + 1);
    if (close == std::u32string_view::npos) break;
    if (close - open + 1 > LongestBracketText()) continue;
    const auto it = index.find(text.substr(open, close - open + 1));
    if (it == index.end()) continue;
    f(open, close, it->second);
    open = close;
  }
}

}  // namespace

std::span<const ShortForm> ShortFormTable() {
  return kShortForms;
}

std::u32string WithShortForms(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  // The end of the part of the text already dealt with; each match first copies what lies between
  // that point and its "[".
  std::size_t copied = 0;
  ForEachBracketText(text, [&](std::size_t open, std::size_t close, std::size_t entry) {
    out.append(text.substr(copied, open - copied));
    out.append(kShortForms[entry].shown);
    copied = close + 1;
  });
  out.append(text.substr(copied));
  return out;
}

// One past the last character of the shown form, which is what stands in the text.
std::size_t ShortFormMark::End() const {
  return start + kShortForms[entry].shown.size();
}

CountColour CountColourFor(int count, int limit) {
  // Whole-number division: a limit of 35 gives green up to 16, orange from 17 to 25 and red from
  // 26.
  if (count < limit / 2) return CountColour::kGreen;
  if (count < limit * 3 / 4) return CountColour::kOrange;
  return CountColour::kRed;
}

TypedKey ClassifyTypedCharacter(char32_t typed, char32_t before_caret, int line_length, int limit) {
  // Tested first, so a space on a line already over the limit becomes a line break and is not
  // refused.
  if (typed == U' ' && line_length >= limit) return TypedKey::kNewLine;
  if (typed == U']' && before_caret == U'[') return TypedKey::kRefuse;
  // A line exactly at the limit still accepts the character; the wrap pass then breaks the line.
  if (line_length > limit) return TypedKey::kRefuseAndWrap;
  return TypedKey::kAccept;
}

// Undoes the line codes StringLine writes: "= Hi\nyou\pBye" becomes "Hi", a line break, "you", two
// line breaks and "Bye". At least one character must follow "= ". Any other backslash pair, and a
// backslash at the very end, stays as it is; bracket texts are left for the wrap pass.
std::optional<std::u32string> AdjusterTextFromStringLine(std::u32string_view line) {
  if (line.size() < 3 || line.substr(0, 2) != U"= ") return std::nullopt;
  const std::u32string_view body = line.substr(2);
  std::u32string text;
  text.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == U'\\' && i + 1 < body.size()) {
      const char32_t letter = body[i + 1] | 0x20;  // either case
      if (letter == U'n' || letter == U'l') {
        text.push_back(U'\n');
        ++i;
        continue;
      }
      if (letter == U'p') {
        text.append(U"\n\n");
        ++i;
        continue;
      }
    }
    text.push_back(body[i]);
  }
  return text;
}

// Sets the limit only; the text keeps its lines until the next wrap pass. BreakLines needs a limit
// of at least 1, since with 0 its hard cut would not move forward.
void TextAdjuster::SetLimit(int limit) {
  limit_ = std::clamp(limit, kMinTextLimit, kMaxTextLimit);
}

int TextAdjuster::CaretLineLength() const {
  const auto [begin, end] = LineAt(caret_);
  return static_cast<int>(end - begin);
}

void TextAdjuster::TakeText(std::u32string_view text, std::size_t caret) {
  // FollowEdit cuts both texts at the caret, and substr throws for a start beyond the end.
  caret = std::min(caret, text.size());
  // Must run before the assignment: it compares the new text with the old one still in text_.
  FollowEdit(text, caret);
  text_.assign(text);
  caret_ = caret;
  WrapPass();
}

void TextAdjuster::Clear() {
  text_.clear();
  marks_.clear();
  caret_ = 0;
  caret_to_end_ = false;
}

// Short forms survive an edit that leaves them alone; one the edit reaches
// into is plain text from now on.
void TextAdjuster::FollowEdit(std::u32string_view now, std::size_t caret) {
  const std::u32string_view before = text_;
  if (before == now || marks_.empty()) return;
  const auto same = [&](std::size_t a, std::size_t b, std::size_t n) {
    return before.substr(a, n) == now.substr(b, n);
  };
  // The edit replaced the old text from start to old_end; the two are equal for a plain insertion.
  std::size_t start = 0;
  std::size_t old_end = 0;
  bool found = false;
  // Typing and pasting end at the caret, deleting happens at it; this tells
  // "x" typed before "x" from "x" typed after it.
  if (now.size() >= before.size()) {
    // With equal lengths added is 0 and the test below fails, since the texts are known to differ;
    // such an edit goes to the general comparison.
    const std::size_t added = now.size() - before.size();
    if (caret >= added && same(0, 0, caret - added) &&
        same(caret - added, caret, std::u32string::npos)) {
      start = old_end = caret - added;
      found = true;
    }
  } else {
    const std::size_t removed = before.size() - now.size();
    if (same(0, 0, caret) && same(caret + removed, caret, std::u32string::npos)) {
      start = caret;
      old_end = caret + removed;
      found = true;
    }
  }
  if (!found) {
    // Neither guess fits, as when a selection is typed over: what the two texts share at the front
    // and at the back bounds the edit.
    const std::size_t shortest = std::min(before.size(), now.size());
    while (start < shortest && before[start] == now[start]) ++start;
    std::size_t suffix = 0;
    // Held to what the common front left over. From "aa" to "aaa" the front already takes both old
    // characters; counting them again from the back would put old_end before start.
    while (suffix < shortest - start &&
           before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
      ++suffix;
    old_end = before.size() - suffix;
  }
  // Signed, because the text may have shrunk.
  const std::ptrdiff_t growth =
      static_cast<std::ptrdiff_t>(now.size()) - static_cast<std::ptrdiff_t>(before.size());
  std::vector<ShortFormMark> kept;
  for (const ShortFormMark& mark : marks_) {
    // An edit right at either edge keeps the mark. With "$PK" at 2 to 5, an insertion at 2 moves
    // the mark, one at 5 leaves it in place, and one at 3 satisfies neither test and drops it.
    if (mark.End() <= start) {
      kept.push_back(mark);
    } else if (mark.start >= old_end) {
      kept.push_back(
          {static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mark.start) + growth), mark.entry});
    }
  }
  marks_ = std::move(kept);
}

void TextAdjuster::WrapPass() {
  if (text_.empty()) {
    caret_ = 0;
    caret_to_end_ = false;
    marks_.clear();
    return;
  }
  // The order matters: line lengths are counted with the short forms in place, and the maximum
  // length includes the line breaks that BreakLines puts in.
  ReplaceBracketTexts();
  BreakLines();
  CutToMaxLength();
  // A request for one pass only; it is carried out last, when the final length is known.
  if (caret_to_end_) {
    caret_ = text_.size();
    caret_to_end_ = false;
  }
}

void TextAdjuster::ReplaceBracketTexts() {
  std::vector<ShortFormMark> added;
  Rewrite rewrite(text_);
  std::size_t copied = 0;
  ForEachBracketText(text_, [&](std::size_t open, std::size_t close, std::size_t entry) {
    rewrite.Copy(copied, open);
    // Taken before the Put, so it is the place where the short form will begin.
    added.push_back({rewrite.Out().size(), entry});
    rewrite.Put(kShortForms[entry].shown);
    copied = close + 1;
  });
  if (added.empty()) return;
  rewrite.Copy(copied, text_.size());
  Adopt(rewrite, text_, caret_, marks_, std::move(added));
}

void TextAdjuster::BreakLines() {
  const auto limit = static_cast<std::size_t>(limit_);
  bool fits = true;
  // A text whose lines all fit is left untouched. The "<=" also lets the empty line after a final
  // line break through.
  for (std::size_t begin = 0; begin <= text_.size() && fits;) {
    std::size_t end = text_.find(U'\n', begin);
    if (end == std::u32string::npos) end = text_.size();
    fits = end - begin <= limit;
    begin = end + 1;
  }
  if (fits) return;

  // Each line is broken until every piece fits: at the last space within the
  // limit (that space and the ones before it go), or hard after `limit`
  // characters. A hard cut never splits a short form: it moves before it, or
  // after one that is itself longer than the limit.
  Rewrite rewrite(text_);
  std::size_t next_mark = 0;
  ForEachLine(text_, [&](std::size_t begin, std::size_t end, bool last) {
    std::size_t pos = begin;
    while (end - pos > limit) {
      const std::u32string_view window = std::u32string_view(text_).substr(pos, limit);
      const std::size_t space = window.rfind(U' ');
      if (space != std::u32string_view::npos) {
        // With a limit of 10, "hello big world" has its last space in the window at 9: "hello big"
        // is kept, the space becomes the line break, and "world" starts the next piece.
        std::size_t keep = pos + space;
        while (keep > pos && text_[keep - 1] == U' ') --keep;
        rewrite.Copy(pos, keep);
        rewrite.Put(U"\n");
        pos = pos + space + 1;
        continue;
      }
      std::size_t cut = pos + limit;
      while (next_mark < marks_.size() && marks_[next_mark].End() <= cut) ++next_mark;
      // The first mark that ends behind the cut; if it also starts before the cut, the cut would
      // split it. With a limit of 10 and "$player" at 8 to 15, the cut moves from 10 back to 8.
      if (next_mark < marks_.size() && marks_[next_mark].start < cut) {
        const ShortFormMark& mark = marks_[next_mark];
        // A form at the start of the piece cannot go to a next line any shorter, so the cut goes
        // behind it; this also keeps the loop moving forward.
        cut = mark.start > pos ? mark.start : mark.End();
        if (cut >= end) break;  // the line is that one short form
      }
      rewrite.Copy(pos, cut);
      rewrite.Put(U"\n");
      pos = cut;
    }
    // The line break is copied along with its line, so a caret next to it keeps its place.
    rewrite.Copy(pos, last ? end : end + 1);
  });
  Adopt(rewrite, text_, caret_, marks_);
}

void TextAdjuster::CutToMaxLength() {
  if (max_length_ == std::u32string::npos || text_.size() <= max_length_) return;
  text_.resize(max_length_);
  // A short form cut in two loses its mark, and what is left of it is plain text.
  std::erase_if(marks_, [this](const ShortFormMark& m) { return m.End() > max_length_; });
  caret_ = std::min(caret_, text_.size());
}

// Works on the held text itself, not on a copy. What stands beyond the limit is dropped here, not
// moved to a new line, which matters when the limit was lowered without a wrap pass since.
std::u32string TextAdjuster::Convert() {
  // Every line cut to the limit (never inside a short form) and trimmed.
  const auto limit = static_cast<std::size_t>(limit_);
  Rewrite rewrite(text_);
  std::size_t next_mark = 0;
  ForEachLine(text_, [&](std::size_t begin, std::size_t end, bool last) {
    std::size_t keep_end = std::min(end, begin + limit);
    while (next_mark < marks_.size() && marks_[next_mark].End() <= keep_end) ++next_mark;
    // A short form across the limit is kept whole, so the line may end up longer than the limit;
    // the WrapPass below deals with that. Shown forms hold no line break, so the end stays within
    // the line.
    if (next_mark < marks_.size() && marks_[next_mark].start < keep_end)
      keep_end = marks_[next_mark].End();
    std::size_t keep_begin = begin;
    while (keep_begin < keep_end && text_[keep_begin] == U' ') ++keep_begin;
    while (keep_end > keep_begin && text_[keep_end - 1] == U' ') --keep_end;
    rewrite.Copy(keep_begin, keep_end);
    if (!last) rewrite.Put(U"\n");
  });
  Adopt(rewrite, text_, caret_, marks_);
  WrapPass();
  return StringLine();
}

std::u32string TextAdjuster::WithBracketTexts(std::size_t begin, std::size_t end) const {
  // Short forms back to bracket texts: those the wrap pass made exactly as
  // typed; any other the longest one that stands there.
  std::u32string full;
  full.reserve((end - begin) * 2);
  const Index& shown = ShownIndex();
  // The first mark at or after begin; marks of earlier lines are skipped.
  std::size_t next_mark = static_cast<std::size_t>(
      std::lower_bound(marks_.begin(), marks_.end(), begin,
                       [](const ShortFormMark& mark, std::size_t at) { return mark.start < at; }) -
      marks_.begin());
  for (std::size_t i = begin; i < end;) {
    if (next_mark < marks_.size() && marks_[next_mark].start == i) {
      const ShortForm& form = kShortForms[marks_[next_mark].entry];
      ++next_mark;
      // The mark counts only if its whole form stands inside the range; otherwise the characters
      // are read like unmarked ones.
      if (i + form.shown.size() <= end &&
          std::u32string_view(text_).substr(i, form.shown.size()) == form.shown) {
        full.append(form.bracket);
        i += form.shown.size();
        continue;
      }
    }
    if (text_[i] == U'$') {
      // The search stops at the next mark, so typed text cannot swallow part of a marked form. The
      // subtraction needs that mark to start at or after i, which holds as long as marks are
      // sorted and do not overlap.
      const std::size_t room =
          std::min(next_mark < marks_.size() ? marks_[next_mark].start : end, end) - i;
      bool matched = false;
      // Longest first: an unmarked "$Kelp" fails at five and four characters, matches "$Ke" at
      // three and gives "[Ke]lp". With a mark on "$K" the branch above gives "[K]elp" instead.
      for (std::size_t n = std::min(room, LongestShortForm()); n >= 2 && !matched; --n) {
        const auto it = shown.find(std::u32string_view(text_).substr(i, n));
        if (it == shown.end()) continue;
        full.append(kShortForms[it->second].bracket);
        i += n;
        matched = true;
      }
      if (matched) continue;
    }
    full.push_back(text_[i]);
    ++i;
  }
  return full;
}

// A position on a line break belongs to the line it ends, one right after it to the next line: in
// "ab\ncd", 2 gives 0 to 2 and 3 gives 3 to 5.
std::pair<std::size_t, std::size_t> TextAdjuster::LineAt(std::size_t position) const {
  position = std::min(position, text_.size());
  // At position 0 the subtraction would wrap round and rfind would search the whole text, so that
  // case is handled apart.
  const std::size_t before =
      position == 0 ? std::u32string::npos : text_.rfind(U'\n', position - 1);
  const std::size_t begin = before == std::u32string::npos ? 0 : before + 1;
  std::size_t end = text_.find(U'\n', position);
  if (end == std::u32string::npos) end = text_.size();
  return {begin, end};
}

// Measures the line with its bracket texts restored, unlike CaretLineLength, which counts the
// characters shown.
int TextAdjuster::LineWidth(std::size_t position, GameFamily family) const {
  const auto [begin, end] = LineAt(position);
  return TextLineWidth(WithBracketTexts(begin, end), family);
}

// Two line breaks in a row end a paragraph and become "\p"; within a paragraph the first single
// break becomes "\n" and the later ones "\l". Lines A, B and C, an empty line and D give "=
// A\nB\lC\pD".
std::u32string TextAdjuster::StringLine() const {
  const std::u32string full = WithBracketTexts(0, text_.size());

  std::u32string line = U"= ";
  for (std::size_t begin = 0;;) {
    const std::size_t end = full.find(U"\n\n", begin);
    const std::u32string_view paragraph = std::u32string_view(full).substr(
        begin, end == std::u32string::npos ? std::u32string::npos : end - begin);
    std::size_t line_begin = 0;
    bool first = true;
    for (std::size_t br = paragraph.find(U'\n'); br != std::u32string_view::npos;
         br = paragraph.find(U'\n', line_begin)) {
      line.append(paragraph.substr(line_begin, br - line_begin));
      line.append(first ? U"\\n" : U"\\l");
      first = false;
      line_begin = br + 1;
    }
    line.append(paragraph.substr(line_begin));
    line.append(U"\\p");
    if (end == std::u32string::npos) break;
    begin = end + 2;
  }
  // Each paragraph, the last one included, had a two-character "\p" added; the final one goes. An
  // empty text gives just "= ".
  line.resize(line.size() - 2);
  return line;
}

LimitBoxResult TextAdjuster::EditLimitBox(std::u32string_view box) {
  // An emptied box is left empty while the user types, and the limit stays as it was.
  if (box.empty()) return {std::u32string(box), false};
  const int before = limit_;
  LimitBoxResult result{std::u32string(box), false};
  const std::optional<int> value = BoxNumber(box);
  // Input that is not a number is put back to the current limit. A number below the minimum falls
  // through all the branches: the box keeps it and the limit does not change, so the first digit
  // of a longer number can be typed.
  if (!value) {
    result.box = Digits(limit_);
  } else if (*value > kMaxTextLimit) {
    limit_ = kMaxTextLimit;
    result.box = Digits(limit_);
  } else if (*value >= kMinTextLimit) {
    limit_ = *value;
  }
  // Only a new limit re-flows: retyping the same one keeps the paragraphs.
  result.reflow = result.box.size() == 2 && limit_ != before;
  return result;
}

// Settles what EditLimitBox let stand, an empty box or a number below the minimum. Another number
// is returned as typed without being stored, so EditLimitBox must have seen it first.
LimitBoxResult TextAdjuster::LeaveLimitBox(std::u32string_view box) {
  const std::optional<int> value = BoxNumber(box);
  if (!value) return {Digits(limit_), false};
  if (*value < kMinTextLimit) {
    const int before = limit_;
    limit_ = kMinTextLimit;
    return {Digits(limit_), limit_ != before};
  }
  return {std::u32string(box), false};
}

// Joins all lines into one and wraps them again at the current limit. A run of line breaks becomes
// a single joint, so paragraph breaks go as well: "one two", an empty line and "three" become "one
// two three".
void TextAdjuster::Reflow() {
  // A text without a single space is joined without one, so "abc" and "def" become "abcdef".
  const std::u32string_view joint = text_.find(U' ') != std::u32string::npos ? U" " : U"";
  Rewrite rewrite(text_);
  for (std::size_t begin = 0; begin < text_.size();) {
    std::size_t end = text_.find(U'\n', begin);
    if (end == std::u32string::npos) {
      rewrite.Copy(begin, text_.size());
      break;
    }
    rewrite.Copy(begin, end);
    rewrite.Put(joint);
    begin = text_.find_first_not_of(U'\n', end);
    if (begin == std::u32string::npos) break;
  }
  Adopt(rewrite, text_, caret_, marks_);
  WrapPass();
}

std::u32string WrapAndConvert(std::u32string_view typed, int limit) {
  std::u32string text;
  text.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == U'\r') {
      text.push_back(U'\n');
      // A carriage return with a line feed behind it is one line break, not two, which would read
      // as a paragraph.
      if (i + 1 < typed.size() && typed[i + 1] == U'\n') ++i;
    } else {
      text.push_back(typed[i]);
    }
  }
  TextAdjuster adjuster(std::u32string::npos);
  // Set before TakeText, which already wraps the text at the limit.
  adjuster.SetLimit(limit);
  adjuster.TakeText(text, text.size());
  return adjuster.Convert();
}

}  // namespace korvex
