#pragma once

#include <QDialog>

#include "search_window_model.h"

namespace gapscan {

// The modal About box: version and a one-line description.
class AboutDialog : public QDialog {
 public:
  AboutDialog(const SearchWindowModel& model, QWidget* parent);
};

}  // namespace gapscan
