#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <set>

#include "tools/map_events/map_events_model.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// frmMapEvents: every bank and map of the active document's ROM with its map
// scripts, people, triggers and signs; Enter or a double click on an event asks
// the editor to decompile its script. Events pointing at the document's own
// "#org" offsets are shown in bold and named below the list.
namespace korvex {

class FrmMapEvents : public QDialog {
  Q_OBJECT
 public:
  explicit FrmMapEvents(QWidget* owner);

  // The active document changed: its ROM (empty off a ROM) and the offsets of
  // its "#org" lines. The tables are read again only for another file.
  void DocumentActivated(const QString& rom_path, const std::set<std::uint32_t>& org_offsets);
  // A compile may have moved scripts: the tables are read again.
  void Reload();
  // The labels and offsets of the active document's last compile.
  void SetLabels(std::map<QString, std::uint32_t> labels) { model_.SetLabels(std::move(labels)); }
  // Points the current event at a script the user names; asks before writing.
  void SetScript();

  const MapEventsModel& Model() const { return model_; }
  QLineEdit* txtFilter() const { return txt_filter_; }
  QTreeWidget* tvwEvents() const { return tvw_events_; }
  QLabel* lblStatus() const { return lbl_status_; }
  QLabel* lblUsedBy() const { return lbl_used_by_; }
  QPushButton* cmdSetScript() const { return cmd_set_script_; }

 signals:
  void DecompileRequested(std::uint32_t offset);

 private:
  void Fill();
  void ApplyFilter();
  void MarkUsed();
  void OnActivated(QTreeWidgetItem* item);
  const maps::MapEvent* EventOf(const QTreeWidgetItem* item) const;

  MapEventsModel model_;
  std::set<std::uint32_t> org_offsets_;
  QLineEdit* txt_filter_ = nullptr;
  QTreeWidget* tvw_events_ = nullptr;
  QLabel* lbl_status_ = nullptr;
  QLabel* lbl_used_by_ = nullptr;
  QPushButton* cmd_set_script_ = nullptr;
};

}  // namespace korvex
