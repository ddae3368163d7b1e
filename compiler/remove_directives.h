#pragma once

#include "compiler/statement_table.h"

// The directives that give old scripts and their data back to free space:
// #remove, #removeall, #removestring, #removemove, #removemart and #clean. All of
// them act on the compile's image in the first pass, before the free-space search,
// so the dynamic blocks of the same compile may take the room they free.
namespace korvex::compiler {

void AddRemoveDirectives(StatementTable& table);

}  // namespace korvex::compiler
