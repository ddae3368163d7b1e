#pragma once

// Numbers of the string-table texts the editor shell uses by name.
namespace korvex::txt {

inline constexpr int kHello = 1001;
inline constexpr int kPressF1 = 1002;
inline constexpr int kScriptCaption = 1003;
inline constexpr int kFileEmpty = 1004;
inline constexpr int kSaveChanges = 1005;
inline constexpr int kCannotOpen = 1006;
inline constexpr int kAllSupportedFiles = 1007;
inline constexpr int kScriptFiles = 1008;
inline constexpr int kRomFiles = 1009;
inline constexpr int kPreviousTab = 1010;
inline constexpr int kNextTab = 1011;
inline constexpr int kTabList = 1012;
inline constexpr int kCancel = 3003;
inline constexpr int kAskYes = 12000;
inline constexpr int kAskYesToAll = 12001;
inline constexpr int kAskNo = 12002;
inline constexpr int kAskNoToAll = 12003;
inline constexpr int kFileLoadedIn = 13001;
inline constexpr int kSeconds = 13025;
inline constexpr int kFileLabel = 13024;
inline constexpr int kOffsetLabel = 13026;
inline constexpr int kIvrelCodeFiles = 13031;
inline constexpr int kIvrelHeaderFiles = 13032;
inline constexpr int kIvrelTemplateFiles = 13033;
inline constexpr int kFileNotRead = 13038;
inline constexpr int kFileNotSaved = 13039;
inline constexpr int kTextNotStorable = 13040;
inline constexpr int kEnterInOffsetBox = 13049;
inline constexpr int kCompileNeedsRom = 13050;
inline constexpr int kUnknownGame = 13051;

}  // namespace korvex::txt
