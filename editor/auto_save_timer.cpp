#include "editor/auto_save_timer.h"

#include <QFileInfo>
#include <QTimer>

#include "editor/frm_ivrel_ide.h"
#include "ui_common/file_kind.h"

namespace korvex {

AutoSaveTimer::AutoSaveTimer(DocumentGetter active_document, QObject* parent)
    : QObject(parent), active_document_(std::move(active_document)) {
  tmr_auto_save_ = new QTimer(this);
  tmr_auto_save_->setObjectName(QStringLiteral("tmrAutoSave"));
  connect(tmr_auto_save_, &QTimer::timeout, this, &AutoSaveTimer::OnTick);
}

void AutoSaveTimer::Apply(bool on, int seconds) {
  if (on) {
    tmr_auto_save_->start(seconds * 1000);
  } else {
    tmr_auto_save_->stop();
  }
}

bool AutoSaveTimer::IsRunning() const {
  return tmr_auto_save_->isActive();
}

int AutoSaveTimer::IntervalSeconds() const {
  return tmr_auto_save_->interval() / 1000;
}

bool AutoSaveTimer::SaveIfDue(FrmIvrelIDE* doc) {
  if (doc == nullptr || !doc->Model()->IsDirty()) return false;
  const QString path = doc->Model()->LoadedFile();
  if (!IsScriptKind(FileKind(path))) return false;
  // A file that cannot be written would make Save ask for a new name: a timer
  // must never open a dialog on its own, so such a file waits for the user.
  const QFileInfo info(path);
  if (info.exists() && !info.isWritable()) return false;
  return doc->Save(true);
}

void AutoSaveTimer::OnTick() {
  // A message box shown by a save runs its own event loop; ticks meanwhile wait.
  if (saving_) return;
  saving_ = true;
  FrmIvrelIDE* doc = active_document_ ? active_document_() : nullptr;
  if (SaveIfDue(doc)) emit Saved(doc);
  saving_ = false;
}

}  // namespace korvex
