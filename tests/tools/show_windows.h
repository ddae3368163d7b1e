/*
 * Declares the call that shows one tool window by name and returns an exit code.
 */
#pragma once

#include <QString>

namespace korvex::testing {
int ShowWindow(const QString& name);
}  // namespace korvex::testing
