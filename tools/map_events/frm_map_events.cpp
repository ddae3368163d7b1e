#include "tools/map_events/frm_map_events.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui_common/file_kind.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// The event an item stands for: its index in its map's event list, or -1 on a
// bank or map item.
constexpr int kMapRole = Qt::UserRole;
// Both roles are stored on the event column. A bank item has -1 in both, a map item its map index
// and -1, an event item two real indices.
constexpr int kEventRole = Qt::UserRole + 1;

// The order must match the header labels and the texts Fill gives each event item; MarkUsed also
// counts on there being three.
enum Column { kEventColumn, kPositionColumn, kScriptColumn };

}  // namespace

FrmMapEvents::FrmMapEvents(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("frmMapEvents"));
  setWindowTitle(Txt(txt::kMapEvents));
  setModal(false);
  resize(520, 560);

  auto* filter_label = new QLabel(Txt(txt::kMapEventsFilter), this);
  txt_filter_ = new QLineEdit(this);
  txt_filter_->setObjectName(QStringLiteral("txtFilter"));
  txt_filter_->setAccessibleName(Txt(txt::kMapEventsFilter));
  txt_filter_->setClearButtonEnabled(true);
  filter_label->setBuddy(txt_filter_);

  tvw_events_ = new QTreeWidget(this);
  tvw_events_->setObjectName(QStringLiteral("tvwEvents"));
  tvw_events_->setAccessibleName(Txt(txt::kMapEvents));
  tvw_events_->setColumnCount(3);
  tvw_events_->setHeaderLabels(
      {Txt(txt::kEventHeading), Txt(txt::kPositionHeading), Txt(txt::kScriptHeading)});
  // The event titles take the spare width, so the header's default of stretching the last column
  // is turned off.
  tvw_events_->header()->setSectionResizeMode(kEventColumn, QHeaderView::Stretch);
  tvw_events_->header()->setStretchLastSection(false);
  tvw_events_->setUniformRowHeights(true);

  lbl_used_by_ = new QLabel(this);
  lbl_used_by_->setObjectName(QStringLiteral("lblUsedBy"));
  lbl_used_by_->setWordWrap(true);
  lbl_used_by_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lbl_status_ = new QLabel(this);
  lbl_status_->setObjectName(QStringLiteral("lblStatus"));
  cmd_set_script_ = new QPushButton(Txt(txt::kSetScript), this);
  cmd_set_script_->setObjectName(QStringLiteral("cmdSetScript"));
  cmd_set_script_->setAccessibleName(Txt(txt::kSetScript));
  // In a QDialog an auto-default button would be pressed by Enter, for instance while typing in
  // the filter.
  cmd_set_script_->setAutoDefault(false);
  cmd_set_script_->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(filter_label);
  layout->addWidget(txt_filter_);
  layout->addWidget(tvw_events_, 1);
  layout->addWidget(lbl_used_by_);
  layout->addWidget(cmd_set_script_, 0, Qt::AlignLeft);
  layout->addWidget(lbl_status_);

  connect(txt_filter_, &QLineEdit::textChanged, this, &FrmMapEvents::ApplyFilter);
  // Enter and a double click both activate an item.
  // Activating a bank or a map, by Enter or a double click, opens or closes it
  // once: the tree's own double click would toggle it a second time.
  tvw_events_->setExpandsOnDoubleClick(false);
  connect(tvw_events_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { OnActivated(item); });
  // The item is null when the tree is cleared; EventOf then returns null and the button is
  // disabled.
  connect(tvw_events_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    const maps::MapEvent* event = EventOf(item);
    cmd_set_script_->setEnabled(event && event->scriptable);
  });
  connect(cmd_set_script_, &QPushButton::clicked, this, &FrmMapEvents::SetScript);
  // Nothing can be used until Fill runs with a ROM path set.
  setEnabled(false);
}

// Returns null for no item, a bank, a map or missing tables. The indices are not checked against
// the tables, so the item must come from the Fill that followed the latest load. The pointer leads
// into the model's tables and must not be kept across a reload.
const maps::MapEvent* FrmMapEvents::EventOf(const QTreeWidgetItem* item) const {
  const auto& tables = model_.Tables();
  if (!item || !tables) return nullptr;
  const int m = item->data(kEventColumn, kMapRole).toInt();
  const int e = item->data(kEventColumn, kEventRole).toInt();
  if (m < 0 || e < 0) return nullptr;
  return &tables->maps[m].events[e];
}

void FrmMapEvents::SetScript() {
  const maps::MapEvent* found = EventOf(tvw_events_->currentItem());
  if (!found || !found->scriptable) return;
  const maps::MapEvent event = *found;  // the tables are read again below
  bool ok = false;
  const QString answer = QInputDialog::getText(
      this, Txt(txt::kSetScript), Txt(txt::kNewScriptPrompt), QLineEdit::Normal, QString(), &ok);
  if (!ok) return;
  // The answer is an offset or a label that the model resolves; without a result the user is told
  // and the ROM is left alone.
  const std::optional<std::uint32_t> offset = model_.ScriptTarget(answer);
  if (!offset) {
    ShowMessage(this, Txt(txt::kNotOffsetOrLabel), MsgIcon::kWarning);
    return;
  }
  // An event without a script shows "-" as its old pointer.
  const QString old_pointer =
      event.script ? MapEventsModel::PointerText(*event.script) : QStringLiteral("-");
  const QString question = Txt(txt::kOldPointer) + u' ' + old_pointer + u'\n' +
                           Txt(txt::kNewPointer) + u' ' + MapEventsModel::PointerText(*offset);
  if (ShowMessage(this, question, MsgIcon::kQuestion, MsgButtons::kYesNo) != MsgAnswer::kYes)
    return;
  // The same open, patch and safe save as a compile; nothing is written on a refusal.
  std::optional<RomImage> rom = RomImage::Open(LocalPath(model_.RomPath()));
  std::string error;
  // Each step runs only if the one before it succeeded. A ROM that does not open leaves error
  // empty, which is why the message falls back to a general text.
  if (!rom || !maps::SetEventScript(*rom, event, *offset, &error) || !rom->Save(&error)) {
    ShowMessage(this, error.empty() ? Txt(txt::kRomNotWritten) : QString::fromStdString(error),
                MsgIcon::kWarning);
    return;
  }
  // Shows the new pointer and marks the events afresh against the same document offsets.
  Reload();
}

// Switching between two documents of the same ROM just redoes the marks, which keeps the opened
// branches and the selection. Another ROM, or an empty path, rebuilds the tree.
void FrmMapEvents::DocumentActivated(const QString& rom_path,
                                     const std::set<std::uint32_t>& org_offsets) {
  org_offsets_ = org_offsets;
  if (rom_path != model_.RomPath() || rom_path.isEmpty()) {
    if (rom_path.isEmpty()) {
      model_.Clear();
    } else {
      model_.Load(rom_path);
    }
    Fill();
  } else {
    MarkUsed();
  }
}

void FrmMapEvents::Reload() {
  // A copy, so the argument stays intact whatever Load does to the model's own path.
  const QString path = model_.RomPath();
  if (path.isEmpty()) return;
  model_.Load(path);
  Fill();
}

void FrmMapEvents::Fill() {
  // The old items carry indices into the previous tables, so they go before anything looks them up
  // in the new ones.
  tvw_events_->clear();
  const auto& tables = model_.Tables();
  // Depends on the path alone: a ROM without a map table leaves the window enabled, with the
  // reason in the status line.
  setEnabled(!model_.RomPath().isEmpty());
  if (model_.RomPath().isEmpty()) {
    lbl_status_->setText(Txt(txt::kMapEventsNeedRom));
  } else if (!tables) {
    lbl_status_->setText(Txt(txt::kNoMapTable));
  } else {
    lbl_status_->setText(Txt(txt::kMapCount) + u' ' + QString::number(tables->maps.size()));
  }
  lbl_status_->setAccessibleName(lbl_status_->text());
  // MarkUsed still runs here, to empty and hide the list left from the previous ROM.
  if (!tables) {
    MarkUsed();
    return;
  }
  QTreeWidgetItem* bank_item = nullptr;
  int bank = -1;
  for (int m = 0; m < static_cast<int>(tables->maps.size()); ++m) {
    const maps::MapEntry& map = tables->maps[m];
    // A bank item begins wherever the bank number changes, so maps of one bank must be adjacent:
    // banks 0, 0, 1 give two items, while 0, 1, 0 would give three.
    if (!bank_item || map.bank != bank) {
      bank = map.bank;
      bank_item = new QTreeWidgetItem(tvw_events_, {MapEventsModel::BankTitle(bank)});
      bank_item->setData(kEventColumn, kMapRole, -1);
      bank_item->setData(kEventColumn, kEventRole, -1);
    }
    auto* map_item = new QTreeWidgetItem(bank_item, {MapEventsModel::MapTitle(map)});
    map_item->setData(kEventColumn, kMapRole, m);
    map_item->setData(kEventColumn, kEventRole, -1);
    for (int e = 0; e < static_cast<int>(map.events.size()); ++e) {
      const maps::MapEvent& event = map.events[e];
      auto* item = new QTreeWidgetItem(
          map_item, {MapEventsModel::EventTitle(event), MapEventsModel::PositionText(event),
                     MapEventsModel::ScriptText(event)});
      item->setData(kEventColumn, kMapRole, m);
      item->setData(kEventColumn, kEventRole, e);
    }
  }
  ApplyFilter();
  MarkUsed();
}

// Hides items without rebuilding the tree. A filter that matches the map itself shows all its
// events and leaves the map closed; one that matches just some events shows those and opens the
// map. With five events and one match, four are hidden. An empty filter closes all banks and maps.
void FrmMapEvents::ApplyFilter() {
  const auto& tables = model_.Tables();
  if (!tables) return;
  const QString filter = txt_filter_->text().trimmed();
  for (int b = 0; b < tvw_events_->topLevelItemCount(); ++b) {
    QTreeWidgetItem* bank_item = tvw_events_->topLevelItem(b);
    bool bank_shown = false;
    for (int i = 0; i < bank_item->childCount(); ++i) {
      QTreeWidgetItem* map_item = bank_item->child(i);
      // The index comes from the item's data because its position under the bank is not its
      // position in the tables.
      const maps::MapEntry& map = tables->maps[map_item->data(kEventColumn, kMapRole).toInt()];
      const bool whole_map = MapEventsModel::MapMatches(map, filter);
      bool map_shown = whole_map;
      for (int e = 0; e < map_item->childCount(); ++e) {
        QTreeWidgetItem* item = map_item->child(e);
        const bool shown =
            whole_map || MapEventsModel::EventMatches(
                             map.events[item->data(kEventColumn, kEventRole).toInt()], filter);
        item->setHidden(!shown);
        map_shown = map_shown || shown;
      }
      map_item->setHidden(!map_shown);
      // A narrowed list opens to its matches.
      map_item->setExpanded(map_shown && !filter.isEmpty() && !whole_map);
      bank_shown = bank_shown || map_shown;
    }
    bank_item->setHidden(!bank_shown);
    bank_item->setExpanded(bank_shown && !filter.isEmpty());
  }
}

// Goes through hidden items too, so the list under the tree names users that the filter hides. Two
// events sharing one script are both marked and listed.
void FrmMapEvents::MarkUsed() {
  QStringList users;
  const auto& tables = model_.Tables();
  if (tables) {
    for (int b = 0; b < tvw_events_->topLevelItemCount(); ++b) {
      QTreeWidgetItem* bank_item = tvw_events_->topLevelItem(b);
      for (int i = 0; i < bank_item->childCount(); ++i) {
        QTreeWidgetItem* map_item = bank_item->child(i);
        const maps::MapEntry& map = tables->maps[map_item->data(kEventColumn, kMapRole).toInt()];
        bool map_used = false;
        for (int e = 0; e < map_item->childCount(); ++e) {
          QTreeWidgetItem* item = map_item->child(e);
          const maps::MapEvent& event = map.events[item->data(kEventColumn, kEventRole).toInt()];
          const bool used = event.script && org_offsets_.count(*event.script);
          QFont font = item->font(kEventColumn);
          // Set in both directions, so the bold of the previous document goes away.
          font.setBold(used);
          for (int c = 0; c < 3; ++c) item->setFont(c, font);
          if (used) {
            users << MapEventsModel::EventLabel(map, event);
          }
          map_used = map_used || used;
        }
        QFont font = map_item->font(kEventColumn);
        // A closed map still shows that one of its events is used.
        font.setBold(map_used);
        map_item->setFont(kEventColumn, font);
      }
    }
  }
  lbl_used_by_->setVisible(!users.isEmpty());
  lbl_used_by_->setText(users.isEmpty()
                            ? QString()
                            : Txt(txt::kUsedByDocument) + u' ' + users.join(QStringLiteral("; ")));
  lbl_used_by_->setAccessibleName(lbl_used_by_->text());
}

// A map without events has no children to open and reaches EventOf, which returns null for it, so
// nothing is requested. Neither is anything for an event without a script.
void FrmMapEvents::OnActivated(QTreeWidgetItem* item) {
  if (item && item->childCount() > 0) {
    item->setExpanded(!item->isExpanded());
    return;
  }
  const maps::MapEvent* event = EventOf(item);
  if (event && event->script) emit DecompileRequested(*event->script);
}

}  // namespace korvex
