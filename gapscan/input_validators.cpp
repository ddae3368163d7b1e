/*
 * Puts a pluggable text rule behind Qt's validator interface, so a refused edit never reaches the
 * box.
 */
#include "input_validators.h"

namespace gapscan {

QValidator::State RuleValidator::validate(QString& input, int& pos) const {
  std::optional<QString> accepted = rule_(input);
  if (!accepted) return Invalid;
  input = *accepted;
  pos = std::min<int>(pos, static_cast<int>(input.size()));
  return Acceptable;
}

}  // namespace gapscan
