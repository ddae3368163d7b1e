#pragma once

#include <QDialog>

#include "tools/associate/association_model.h"

class QCheckBox;

// frmAssociate: script files open in Korvex, ROM files offer it.
namespace korvex {

class FrmAssociate : public QDialog {
  Q_OBJECT
 public:
  FrmAssociate(const AssociationPlaces& places, QWidget* owner);

  const AssociationModel& Model() const { return model_; }
  // Reads the registration back into the boxes.
  void Reload();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnApply();

  AssociationModel model_;
  QCheckBox* chk_assoc_ = nullptr;
  QCheckBox* chk_integrate_ = nullptr;
};

}  // namespace korvex
