/*
 * Gives names to the numbers under which StringTable keeps the interface texts, so callers write
 * Txt(txt::kOpen) rather than a bare number. The values are keys into the resource files of every
 * language: changing one here without changing those files makes the lookup return another text or
 * an empty string, with no error from the compiler. Being inline constexpr, they can be included
 * anywhere without duplicate definitions.
 */
#pragma once

// Numbers of the string-table texts, by name: a number written out anywhere
// else could name the wrong text unnoticed.
namespace korvex::txt {

// Separate from kClose (11001): entries with similar names have their own numbers, so a
// translation can word a menu item and a button differently.
inline constexpr int kCloseMenuItem = 6;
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
// The cancel entries 7010 and 8002 are looked up separately through Txt. Should their English
// wording be the same as this one's, Tr would resolve it to 3003, the lowest number.
inline constexpr int kCancel = 3003;
inline constexpr int kAskYes = 12000;
inline constexpr int kAskYesToAll = 12001;
inline constexpr int kAskNo = 12002;
inline constexpr int kAskNoToAll = 12003;
inline constexpr int kFileLoadedIn = 13001;
// TimedStatus appends this directly after the figure, so the text has to bring its own leading
// space: 0.012 followed by " seconds." reads "0.012 seconds."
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

// The order of the entries carries no meaning, since lookups go by value; what matters is that a
// new entry takes a number not already used in either group.
inline constexpr int kClear = 57;
inline constexpr int kOK = 3002;
inline constexpr int kScriptTemplates = 6000;
inline constexpr int kBrowse = 6001;
inline constexpr int kInsert = 6002;
inline constexpr int kChooseTemplateFolder = 6003;
inline constexpr int kPreview = 6004;
inline constexpr int kDecompileOptions = 7000;
inline constexpr int kDecompileMode = 7001;
inline constexpr int kComments = 7005;
inline constexpr int kRefactoring = 7006;
inline constexpr int kCommentsToUse = 7007;
inline constexpr int kRefactoringCheck = 7008;
inline constexpr int kApply = 7009;
inline constexpr int kDecompileOptionsCancel = 7010;
inline constexpr int kAbout = 9000;
inline constexpr int kDescription = 9001;
inline constexpr int kAboutTagline = 9002;
inline constexpr int kThanksAndGreetings = 9003;
inline constexpr int kYay = 9009;
inline constexpr int kCompilerOutput = 11000;
inline constexpr int kClose = 11001;
inline constexpr int kSaveLog = 11002;
inline constexpr int kDynamicOffsets = 11003;
inline constexpr int kCopy = 11004;
inline constexpr int kError = 13023;
inline constexpr int kOpen = 13027;
inline constexpr int kShowLog = 13028;
inline constexpr int kDecompile = 13029;
inline constexpr int kLevelScript = 13030;
inline constexpr int kProgramFiles = 13034;
inline constexpr int kSaveScript = 13035;
inline constexpr int kCompile = 13036;
inline constexpr int kSelectEmulator = 13037;
inline constexpr int kCompilerLogFiles = 13041;
inline constexpr int kDebug = 13043;
inline constexpr int kUndoItem = 10;
inline constexpr int kSelectAllItem = 20;
inline constexpr int kCutItem = 69;
inline constexpr int kCopyItem = 70;
inline constexpr int kPasteItem = 71;
inline constexpr int kSpecialCharacters = 8000;
inline constexpr int kSpecialCharactersInsert = 8001;
inline constexpr int kSpecialCharactersCancel = 8002;
inline constexpr int kTextAdjuster = 15000;
inline constexpr int kTextAdjusterClear = 15001;
inline constexpr int kTextAdjusterInsert = 15002;
inline constexpr int kConvert = 15003;
inline constexpr int kAreYouSure = 15004;
inline constexpr int kInsertSpecialChar = 15005;
inline constexpr int kCaretLineLength = 15006;
inline constexpr int kLineLengthLimit = 15007;
inline constexpr int kAutoSave = 17000;
inline constexpr int kAutoSaveEvery = 17001;

}  // namespace korvex::txt
