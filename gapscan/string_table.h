#pragma once

// Gapscan's numbered texts in its six languages. Every caption and message
// the user reads is looked up here by number.

#include <string_view>

namespace gapscan {

enum class Language { kGerman, kEnglish, kFrench, kItalian, kDutch, kSpanish };

// The numbers of the texts; controls carry them as their caption number.
namespace text {
inline constexpr int kSearchOptions = 1;
inline constexpr int kFreeSpaceByte = 2;
inline constexpr int kNeededBytes = 3;
inline constexpr int kSearchFromBeginning = 4;
inline constexpr int kSearchFromOffset = 5;
inline constexpr int kSearchButton = 6;
inline constexpr int kFindNextButton = 7;
inline constexpr int kCopyButton = 8;
inline constexpr int kHexNote = 9;
inline constexpr int kNone = 10;
inline constexpr int kSearchInterval = 11;
inline constexpr int kFileMenu = 100;
inline constexpr int kOpenRomItem = 101;
inline constexpr int kExitItem = 102;
inline constexpr int kEditMenu = 103;
inline constexpr int kSearchItem = 104;
inline constexpr int kFindNextItem = 105;
inline constexpr int kCopyItem = 106;
inline constexpr int kHelpMenu = 107;
inline constexpr int kReadmeItem = 108;
inline constexpr int kAboutItem = 109;
inline constexpr int kNotEnoughSpace = 1000;
inline constexpr int kNoMoreRecurrences = 1001;
inline constexpr int kOpeningRom = 1002;
inline constexpr int kRomFilter = 1003;
inline constexpr int kFileGone = 1004;
inline constexpr int kFileNoPermission = 1005;
inline constexpr int kFileNotAFile = 1006;
inline constexpr int kFileTooLarge = 1007;
inline constexpr int kFileFailed = 1008;
inline constexpr int kFileTooShort = 1009;
inline constexpr int kReadmeMissing = 1010;
inline constexpr int kReadmeNotOpened = 1011;
inline constexpr int kAboutCaption = 2000;
inline constexpr int kVersion = 2001;
inline constexpr int kDescription = 2002;
inline constexpr int kDescriptionText = 2003;
}  // namespace text

// The text of `number` in `language` (UTF-8); an empty view for an unknown number.
std::string_view Text(Language language, int number);

// The two-letter code of a language ("de", "en", ...).
std::string_view LanguageCode(Language language);

// Reads a language from a locale or language code ("de", "de_AT.UTF-8", "es-ES")
// or a Windows language number ("1031"); English for anything else.
Language LanguageFromCode(std::string_view code);

}  // namespace gapscan
