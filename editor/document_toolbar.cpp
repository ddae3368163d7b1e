/*
 * Builds a script document's toolbar and keeps its buttons in step with the document.
 * ComputeToolbarStates turns a few facts about the document into flags without touching a widget,
 * and Apply copies those flags onto the actions. The constructor creates the widgets and actions
 * under one QToolBar, in the order they appear from left to right. No command runs from here: the
 * actions are handed out through the header's accessors for others to connect.
 */
#include "editor/document_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "ui_common/offset_field.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// The desktop theme's icon where it has one, else the style's.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  // The style's icon is fetched on each call, and fromTheme returns it when the theme has no icon
  // of that name.
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

// NativeText gives the platform's own spelling of a shortcut, such as modifier symbols on macOS,
// for use inside a tooltip.
QString KeyText(const char* keys) {
  return QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText);
}

}  // namespace

ToolbarStates ComputeToolbarStates(const ToolbarInputs& in) {
  ToolbarStates s;
  // With no text the flags in this block keep their false defaults, so Show Log is also drawn
  // unpressed, even while the log switch is on.
  if (!in.text_empty) {
    s.save = in.save_wanted;
    s.debug = true;
    // Compile needs a ROM slot as well as text; Debug needs only the text.
    s.compile = in.rom_slot;
    s.show_log = true;
    s.show_log_pressed = in.log_shown;
  }
  s.offset_box = in.rom_slot;
  s.decompile = in.rom_slot && in.offset_usable;
  s.level_script = s.decompile;
  // The pressed mark follows the switch even when the button is greyed, so the setting stays
  // visible.
  s.level_script_pressed = in.level_script;
  return s;
}

DocumentToolbar::DocumentToolbar(QWidget* parent) : QObject(parent) {
  bar_ = new QToolBar(parent);
  bar_->setObjectName(QStringLiteral("tbrDocument"));
  bar_->setMovable(false);
  bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The button that shows the controls a narrow window has no room for.
  if (auto* more = bar_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
    // The button is found by the object name Qt gives it internally, so a missing one is tolerated
    // and only the texts are lost.
    const QString name = Txt(txt::kMoreTools);
    more->setAccessibleName(name);
    more->setToolTip(name);
  }
  const auto label = [this](int number) { return new QLabel(Txt(number) + u' ', bar_); };
  // An action made here belongs to the bar but is not shown on it until addActions places it.
  const auto make = [this](const char* name, int number, QIcon icon) {
    auto* a = new QAction(icon, Txt(number), bar_);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(a->text());
    return a;
  };

  QLabel* file_label = label(txt::kFileLabel);
  bar_->addWidget(file_label);
  cbo_file_ = new QComboBox(bar_);
  cbo_file_->setObjectName(QStringLiteral("cboFile"));
  cbo_file_->setEditable(false);
  // Two blank rows exist from the start, so rows 0 and 1 can be given their text without inserting
  // anything.
  cbo_file_->addItems({QString(), QString()});
  // The list takes the room the bar has to spare, and gives it back down to
  // the window's smallest width; its tooltip names the file.
  cbo_file_->setMinimumContentsLength(14);
  cbo_file_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbo_file_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  cbo_file_->setAccessibleName(Txt(txt::kFileLabel));
  file_label->setBuddy(cbo_file_);
  bar_->addWidget(cbo_file_);

  open_ = make("cmdOpen", txt::kOpen, ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
  save_ =
      make("cmdSave", txt::kSaveScript, ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
  compile_ = make("cmdCompile", txt::kCompile, ThemeIcon("run-build", QStyle::SP_MediaPlay));
  debug_ = make("cmdDebug", txt::kDebug, ThemeIcon("debug-run", QStyle::SP_MediaSeekForward));
  show_log_ = make("cmdShowLog", txt::kShowLog,
                   ThemeIcon("text-x-generic", QStyle::SP_FileDialogDetailedView));
  show_log_->setCheckable(true);
  decompile_ = make("cmdDecompile", txt::kDecompile, ThemeIcon("go-jump", QStyle::SP_ArrowForward));
  level_script_ = make("cmdLevelScript", txt::kLevelScript,
                       ThemeIcon("view-list-tree", QStyle::SP_FileDialogListView));
  level_script_->setCheckable(true);
  // The keys of the commands, as the desktop writes them.
  debug_->setToolTip(debug_->text() + QStringLiteral(" (") + KeyText("Ctrl+Shift+G") + u')');
  decompile_->setToolTip(decompile_->text() + QStringLiteral(" (") + KeyText("Ctrl+Shift+D") +
                         QStringLiteral(", ") + Txt(txt::kEnterInOffsetBox) + u')');
  bar_->addActions({open_, save_});
  bar_->addSeparator();
  bar_->addActions({compile_, debug_, show_log_});
  bar_->addSeparator();

  QLabel* offset_label = label(txt::kOffsetLabel);
  bar_->addWidget(offset_label);
  txt_prefix_ = new QLineEdit(QStringLiteral("0x"), bar_);
  txt_prefix_->setObjectName(QStringLiteral("txtPrefix"));
  txt_prefix_->setEnabled(false);
  txt_prefix_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The width is measured from the font, so the prefix still fits when the desktop uses larger
  // text.
  txt_prefix_->setFixedWidth(txt_prefix_->fontMetrics().horizontalAdvance(QStringLiteral("0x")) +
                             12);
  txt_prefix_->setAccessibleName(QStringLiteral("0x"));
  bar_->addWidget(txt_prefix_);
  txt_offset_ = new OffsetField(bar_);
  txt_offset_->setObjectName(QStringLiteral("txtOffset"));
  txt_offset_->setAccessibleName(Txt(txt::kOffsetLabel));
  offset_label->setBuddy(txt_offset_);
  bar_->addWidget(txt_offset_);
  bar_->addActions({decompile_, level_script_});
  // Starts from the same assumption as ToolbarInputs, no ROM slot, until the first Apply. It must
  // come after compile_ is created.
  SetCompileTip(false);
}

// Rebuilds the tip from the action's text each time, so repeated calls do not pile up the note
// about the ROM.
void DocumentToolbar::SetCompileTip(bool rom_slot) {
  // A Compile greyed for want of a ROM says so; the user would have to guess.
  QString tip = compile_->text() + QStringLiteral(" (") + KeyText("Ctrl+Shift+C") + u')';
  if (!rom_slot) tip += u'\n' + Txt(txt::kCompileNeedsRom);
  compile_->setToolTip(tip);
}

void DocumentToolbar::Apply(const ToolbarStates& s) {
  save_->setEnabled(s.save);
  compile_->setEnabled(s.compile);
  // offset_box equals the ROM slot input in ComputeToolbarStates, so it stands in for it here. The
  // compile flag would not do: it is also false for an empty text, and the tip would then blame a
  // missing ROM.
  SetCompileTip(s.offset_box);
  debug_->setEnabled(s.debug);
  show_log_->setEnabled(s.show_log);
  // setChecked emits toggled but not triggered, so a refresh does not run a command that is
  // connected to triggered.
  show_log_->setChecked(s.show_log_pressed);
  decompile_->setEnabled(s.decompile);
  level_script_->setEnabled(s.level_script);
  level_script_->setChecked(s.level_script_pressed);
}

}  // namespace korvex
