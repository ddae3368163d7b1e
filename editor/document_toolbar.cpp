#include "editor/document_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>

#include "editor/frm_ivrel_ide.h"
#include "editor/string_table.h"

namespace korvex {

namespace {

constexpr qint64 kLargeRom = 0x1000000;

// The desktop theme's icon where it has one, else the style's.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

QAction* WidgetAction(QToolBar* bar, QWidget* widget) {
  for (QAction* a : bar->actions()) {
    if (bar->widgetForAction(a) == widget) return a;
  }
  return nullptr;
}

// The action right after `action` on the bar, or nullptr at its end.
QAction* ActionAfter(QToolBar* bar, QAction* action) {
  const QList<QAction*> all = bar->actions();
  const qsizetype i = all.indexOf(action);
  return i >= 0 && i + 1 < all.size() ? all[i + 1] : nullptr;
}

}  // namespace

int OffsetLimitForSize(qint64 file_size) {
  return file_size > kLargeRom ? 7 : 6;
}

bool OffsetAcceptsCharacter(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

QString CleanOffsetText(const QString& typed, int limit) {
  QString out;
  for (QChar c : typed) {
    if (OffsetAcceptsCharacter(c)) out += c.toUpper();
  }
  return out.left(limit);
}

bool OffsetUsable(const QString& text) {
  if (text.size() <= 5) return false;
  return std::all_of(text.begin(), text.end(), OffsetAcceptsCharacter);
}

ToolbarStates ComputeToolbarStates(const ToolbarInputs& in) {
  ToolbarStates s;
  if (!in.text_empty) {
    s.save = in.save_wanted;
    s.debug = true;
    s.compile = in.rom_slot;
    s.show_log = true;
    s.show_log_pressed = in.log_shown;
  }
  s.offset_box = in.rom_slot;
  s.decompile = in.rom_slot && in.offset_usable;
  s.level_script = s.decompile;
  s.level_script_pressed = in.level_script;
  return s;
}

DocumentToolbar::DocumentToolbar(FrmIvrelIDE* doc) : QObject(doc) {
  auto* bar = doc->findChild<QToolBar*>(QStringLiteral("tbrDocument"));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The bar must hold everything down to the window's smallest width, so the
  // file list gives way; its tooltip names the file.
  doc->cboFile()->setMinimumContentsLength(14);
  doc->cboFile()->setMaximumWidth(doc->cboFile()->fontMetrics().averageCharWidth() * 18 + 32);
  const auto make = [bar](const char* name, int number, const char* english, QIcon icon) {
    auto* a = new QAction(icon, Txt(number, QString::fromLatin1(english)), bar);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(a->text());
    return a;
  };
  open_ =
      make("cmdOpen", 13027, "Open...", ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
  save_ = make("cmdSave", 13035, "Save Script",
               ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
  compile_ = make("cmdCompile", 13036, "Compile", ThemeIcon("run-build", QStyle::SP_MediaPlay));
  debug_ = make("cmdDebug", 13043, "Debug", ThemeIcon("debug-run", QStyle::SP_MediaSeekForward));
  show_log_ = make("cmdShowLog", 13028, "Show Log",
                   ThemeIcon("text-x-generic", QStyle::SP_FileDialogDetailedView));
  show_log_->setCheckable(true);
  decompile_ =
      make("cmdDecompile", 13029, "Decompile", ThemeIcon("go-jump", QStyle::SP_ArrowForward));
  level_script_ = make("cmdLevelScript", 13030, "Level Script",
                       ThemeIcon("view-list-tree", QStyle::SP_FileDialogListView));
  level_script_->setCheckable(true);

  QAction* after_files = ActionAfter(bar, WidgetAction(bar, doc->cboFile()));
  bar->insertActions(after_files, {open_, save_});
  bar->insertSeparator(after_files);
  bar->insertActions(after_files, {compile_, debug_, show_log_});

  txt_prefix_ = new QLineEdit(QStringLiteral("0x"), bar);
  txt_prefix_->setObjectName(QStringLiteral("txtPrefix"));
  txt_prefix_->setEnabled(false);
  txt_prefix_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txt_prefix_->setFixedWidth(txt_prefix_->fontMetrics().horizontalAdvance(QStringLiteral("0x")) +
                             12);
  bar->insertWidget(WidgetAction(bar, doc->txtOffset()), txt_prefix_);
  doc->txtOffset()->setFixedWidth(doc->txtOffset()->fontMetrics().horizontalAdvance(u'F') * 7 + 16);
  bar->addActions({decompile_, level_script_});
}

void DocumentToolbar::Apply(const ToolbarStates& s) {
  save_->setEnabled(s.save);
  compile_->setEnabled(s.compile);
  debug_->setEnabled(s.debug);
  show_log_->setEnabled(s.show_log);
  show_log_->setChecked(s.show_log_pressed);
  decompile_->setEnabled(s.decompile);
  level_script_->setEnabled(s.level_script);
  level_script_->setChecked(s.level_script_pressed);
}

}  // namespace korvex
