#pragma once

#include <QValidator>
#include <functional>
#include <optional>

namespace gapscan {

// Holds a box to one of the model's input rules: an edit (typed or pasted)
// that the rule refuses does not happen, and the rule may rewrite the text,
// e.g. to upper case.
class RuleValidator : public QValidator {
 public:
  using Rule = std::function<std::optional<QString>(const QString&)>;

  RuleValidator(Rule rule, QObject* parent) : QValidator(parent), rule_(std::move(rule)) {}

  State validate(QString& input, int& pos) const override;

 private:
  Rule rule_;
};

}  // namespace gapscan
