/*
 * Pairs a handler with a help text for each subcommand, so that the table can point to code and
 * text compiled in other files. A handler takes its arguments and the streams to use and returns
 * the exit code; the help text is no part of that call.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/subcommand.h"

// What each subcommand file offers the table in subcommand_table.cpp: its
// handler and the full text of "help NAME", which lives beside the options the
// handler reads.
namespace korvex::cli {

// The signature has to match SubcommandHandler, because the table stores this function's address
// in Subcommand::run.
int RunBraille(const std::vector<std::string>& args, Io& io);
// A const at namespace scope has internal linkage unless it was declared extern first, so the file
// that defines a help text must include this header or the table will not link.
extern const std::string_view kBrailleHelp;

int RunCheck(const std::vector<std::string>& args, Io& io);
extern const std::string_view kCheckHelp;

int RunCommand(const std::vector<std::string>& args, Io& io);
extern const std::string_view kCommandHelp;

int RunCompile(const std::vector<std::string>& args, Io& io);
extern const std::string_view kCompileHelp;

int RunDecompile(const std::vector<std::string>& args, Io& io);
extern const std::string_view kDecompileHelp;

int RunHexdump(const std::vector<std::string>& args, Io& io);
extern const std::string_view kHexdumpHelp;

int RunHistory(const std::vector<std::string>& args, Io& io);
extern const std::string_view kHistoryHelp;

int RunLsp(const std::vector<std::string>& args, Io& io);
extern const std::string_view kLspHelp;

int RunMaps(const std::vector<std::string>& args, Io& io);
extern const std::string_view kMapsHelp;

int RunRedo(const std::vector<std::string>& args, Io& io);
extern const std::string_view kRedoHelp;

int RunRefs(const std::vector<std::string>& args, Io& io);
extern const std::string_view kRefsHelp;

int RunRom(const std::vector<std::string>& args, Io& io);
extern const std::string_view kRomHelp;

int RunUndo(const std::vector<std::string>& args, Io& io);
extern const std::string_view kUndoHelp;

int RunText(const std::vector<std::string>& args, Io& io);
extern const std::string_view kTextHelp;

}  // namespace korvex::cli
