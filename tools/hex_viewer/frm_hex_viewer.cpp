/*
 * Shows one window of the ROM file as a hex dump and moves it by typed offset, step buttons or
 * scroll bar. These paths set view_offset_ and end in Redraw, which reads the file, corrects the
 * offset to the file's length, and brings dump, scroll bar, buttons and status line into line with
 * it. Redraw also records what it showed, and a timer compares the file with that record to pick
 * up outside changes. Controls are set under signal blockers where their signals would start
 * another redraw.
 */
#include "tools/hex_viewer/frm_hex_viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

#include "core/text_codec.h"
#include "ui_common/editor_font.h"
#include "ui_common/file_kind.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

constexpr char kSection[] = "Options";
constexpr char kFilterKey[] = "HexViewerFilter";
constexpr double kDumpPoints = 8.25;
// The separators stand in the middle of the gaps before the bytes and before
// the characters.
constexpr double kSeparatorColumns[] = {10.5, 43.0};

// Two thin light-grey lines over the dump.
class Separators : public QWidget {
 public:
  // A child of the viewport, so it lies over the text and is deleted with it. No layout manages
  // it, hence the event filter that copies each new viewport size; mouse events pass through to
  // the text for selecting.
  explicit Separators(QPlainTextEdit* box) : QWidget(box->viewport()), box_(box) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    box->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) setGeometry(box_->viewport()->rect());
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QColor(192, 192, 192));
    // The lines follow the text when it scrolls sideways. Unscrolled, with a margin of 4 and
    // digits 7 pixels wide, column 10.5 gives 4 + 73.5, drawn at x = 77.
    const double left = box_->document()->documentMargin() - box_->horizontalScrollBar()->value();
    const double advance = QFontMetricsF(box_->font()).horizontalAdvance(u'0');
    for (const double column : kSeparatorColumns) {
      const int x = static_cast<int>(left + advance * column);
      painter.drawLine(x, 0, x, height());
    }
  }

 private:
  QPlainTextEdit* box_;
};

}  // namespace

FrmHexViewer::FrmHexViewer(const QString& settings_path, std::function<QString()> rom_path,
                           QWidget* owner)
    : QDialog(owner, Qt::Tool), settings_(settings_path), rom_path_(std::move(rom_path)) {
  setObjectName(QStringLiteral("frmHexViewer"));
  setWindowTitle(Txt(txt::kHexViewer));
  setModal(false);

  const QFont dump_font = EditorFont(QString::fromLatin1(kDefaultFontName), kDumpPoints);
  const QString offset_word = Txt(txt::kHexOffset);

  txt_prefix_ = new QLineEdit(QStringLiteral("0x"), this);
  txt_prefix_->setObjectName(QStringLiteral("txtPrefix"));
  txt_prefix_->setEnabled(false);
  txt_prefix_->setAccessibleName(QStringLiteral("0x"));
  txt_prefix_->setFixedWidth(txt_prefix_->fontMetrics().horizontalAdvance(QStringLiteral("0x")) +
                             12);
  txt_offset_ = new OffsetField(this);
  txt_offset_->setObjectName(QStringLiteral("txtOffset"));
  txt_offset_->setAccessibleName(offset_word);
  txt_offset_->installEventFilter(this);
  cmd_go_ = new QPushButton(QStringLiteral("Go"), this);
  cmd_go_->setObjectName(QStringLiteral("cmdGo"));
  cmd_go_->setAccessibleName(QStringLiteral("Go"));
  cmd_go_->setAutoDefault(false);
  chk_filter_ = new QCheckBox(QStringLiteral("ASCII/Poké"), this);
  chk_filter_->setObjectName(QStringLiteral("chkFilter"));
  chk_filter_->setAccessibleName(QStringLiteral("ASCII/Poké"));
  const char* const step_captions[] = {"<<", "<", ">", ">>"};
  const char* const step_names[] = {"cmdBackSeven", "cmdBackOne", "cmdOnOne", "cmdOnSeven"};
  for (int i = 0; i < 4; ++i) {
    cmd_steps_[i] = new QPushButton(QString::fromLatin1(step_captions[i]), this);
    cmd_steps_[i]->setObjectName(QString::fromLatin1(step_names[i]));
    cmd_steps_[i]->setAccessibleName(QString::fromLatin1(step_captions[i]));
    cmd_steps_[i]->setAutoDefault(false);
    cmd_steps_[i]->setFixedWidth(cmd_steps_[i]->fontMetrics().horizontalAdvance(u'W') * 2 + 16);
  }

  txt_hex_ = new QPlainTextEdit(this);
  txt_hex_->setObjectName(QStringLiteral("txtHex"));
  txt_hex_->setAccessibleName(Txt(txt::kHexViewer));
  txt_hex_->setReadOnly(true);
  txt_hex_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  txt_hex_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The text box holds just the rows of one window; moving through the ROM is the work of
  // scr_offset_, which counts in bytes.
  txt_hex_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txt_hex_->setFont(dump_font);
  const QFontMetrics metrics(dump_font);
  // Sized from the font's own metrics, so that every row and column of the dump fits: one spare
  // character, the document margin on both sides and 8 pixels more.
  txt_hex_->setFixedSize(metrics.horizontalAdvance(QString(hex_view::kRowChars + 1, u'0')) +
                             2 * static_cast<int>(txt_hex_->document()->documentMargin()) + 8,
                         metrics.lineSpacing() * hex_view::kRows +
                             2 * static_cast<int>(txt_hex_->document()->documentMargin()) + 8);
  new Separators(txt_hex_);
  scr_offset_ = new QScrollBar(Qt::Vertical, this);
  scr_offset_->setObjectName(QStringLiteral("scrOffset"));
  scr_offset_->setAccessibleName(offset_word);
  scr_offset_->setSingleStep(hex_view::kRowBytes);
  scr_offset_->setPageStep(hex_view::kWindowBytes);
  scr_offset_->setRange(0, 0);

  txt_status_ = new QLineEdit(this);
  txt_status_->setObjectName(QStringLiteral("txtStatus"));
  txt_status_->setAccessibleName(offset_word + QStringLiteral(" / ") + Txt(txt::kHexValue));
  txt_status_->setReadOnly(true);
  txt_status_->setFont(EditorFont(QString::fromLatin1(kDefaultFontName), kDumpPoints));
  QPalette grey = txt_status_->palette();
  grey.setColor(QPalette::Text, Qt::darkGray);
  txt_status_->setPalette(grey);

  auto* top = new QHBoxLayout;
  top->setSpacing(2);
  top->addWidget(txt_prefix_);
  top->addWidget(txt_offset_);
  top->addWidget(cmd_go_);
  top->addSpacing(8);
  top->addWidget(chk_filter_);
  top->addStretch(1);
  for (QPushButton* step : cmd_steps_) top->addWidget(step);
  auto* dump = new QHBoxLayout;
  dump->setSpacing(0);
  dump->addWidget(txt_hex_);
  dump->addWidget(scr_offset_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(dump);
  layout->addWidget(txt_status_);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  tmr_watch_ = new QTimer(this);
  tmr_watch_->setInterval(kWatchMilliseconds);
  connect(tmr_watch_, &QTimer::timeout, this, &FrmHexViewer::Watch);

  connect(txt_offset_, &OffsetField::Edited, this, &FrmHexViewer::OnOffsetChanged);
  connect(cmd_go_, &QPushButton::clicked, this, &FrmHexViewer::Go);
  connect(chk_filter_, &QCheckBox::toggled, this, [this] { Redraw(true); });
  // Same order as the buttons in cmd_steps_, since both are reached by the same index. The lambda
  // copies its delta because this array is gone when the button is clicked.
  const int deltas[] = {-hex_view::kLargeStep, -hex_view::kSmallStep, hex_view::kSmallStep,
                        hex_view::kLargeStep};
  for (int i = 0; i < 4; ++i) {
    connect(cmd_steps_[i], &QPushButton::clicked, this, [this, d = deltas[i]] { StepBy(d); });
  }
  connect(scr_offset_, &QScrollBar::valueChanged, this, &FrmHexViewer::OnScroll);
  connect(txt_hex_, &QPlainTextEdit::cursorPositionChanged, this, &FrmHexViewer::RefreshStatus);
}

QString FrmHexViewer::RomPath() const {
  return rom_path_ ? rom_path_() : QString();
}

// The caller gets its window at once and any recovery notice waits for the event loop. With this
// as the timer's context, the notice is dropped if the dialog is destroyed first.
hex_view::Window FrmHexViewer::ReadRom(const QString& path, std::uint32_t offset) {
  hex_view::Window window = hex_view::ReadWindow(LocalPath(path), offset);
  if (!window.recovery_notice.empty()) {
    // After the read that found it, not inside it: a timer or a key may have asked.
    QTimer::singleShot(0, this, [this, notice = QString::fromStdString(window.recovery_notice)] {
      ShowMessage(this, notice, MsgIcon::kInformation);
    });
  }
  return window;
}

// Reads the file anew on each call, so a ROM resized by another program is measured as it is now.
// A failed read counts as length 0; when the current document isn't a ROM, the length of the last
// one drawn is returned.
std::uint64_t FrmHexViewer::CurrentLength() {
  const QString path = RomPath();
  if (!IsRomPath(path)) return rom_length_;
  const hex_view::Window probe = ReadRom(path, 0);
  return probe.ok ? probe.rom_length : 0;
}

void FrmHexViewer::Open(const QString& offset_text) {
  {
    // Blocked because toggled would redraw at the old offset, before the new one is in the box.
    const QSignalBlocker block(chk_filter_);
    chk_filter_->setChecked(settings_.ReadNumber(QString::fromLatin1(kSection),
                                                 QString::fromLatin1(kFilterKey), 0) == 1);
  }
  const bool was_open = isVisible();
  show();
  raise();
  activateWindow();
  // Goes before the box is filled: it enables the controls, and OnOffsetChanged leaves the step
  // buttons alone while the offset box is disabled.
  DocumentActivated(RomPath());
  SetBoxText(offset_text.isEmpty() ? std::string("000000") : offset_text.toStdString());
  // An offset that doesn't pass the check leaves view_offset_ as it was, so the window opens on
  // its former place.
  if (const auto box = hex_view::CheckOffsetBox(txt_offset_->text().toStdString(), CurrentLength());
      box.offset) {
    view_offset_ = *box.offset;
  }
  Redraw(false);
  // Redraw moves the caret only in an active window, and activation may not have arrived this soon
  // after show, so a first opening places it here. The redraw after it keeps that caret.
  if (!was_open) CaretToFirstByte();
  Redraw(true);
  tmr_watch_->start();
}

// Offsets up to FFFFFF get six digits and larger ones seven. Go makes the jump in both cases; when
// the window is already open, Open is skipped, so the filter isn't read again from the settings.
void FrmHexViewer::OpenAt(std::uint32_t offset) {
  const std::string text = HexPad(offset, offset > 0xFFFFFF ? 7 : 6);
  if (!isVisible()) Open(QString::fromStdString(text));
  SetBoxText(text);
  Go();
}

// For a document that isn't a ROM the controls are only disabled; the last dump stays in the box.
// Enabling comes before Redraw, which sets the buttons according to the state of the offset box.
void FrmHexViewer::DocumentActivated(const QString& loaded_file) {
  const bool rom = IsRomPath(loaded_file);
  // What the status said was about the ROM shown before.
  if (loaded_file != shown_path_) txt_status_->clear();
  shown_path_ = loaded_file;
  SetControlsEnabled(rom);
  if (rom) Redraw(true);
}

void FrmHexViewer::SetControlsEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{txt_offset_, chk_filter_, txt_hex_, scr_offset_,
                                                    cmd_steps_[0], cmd_steps_[1], cmd_steps_[2],
                                                    cmd_steps_[3]}) {
    w->setEnabled(on);
  }
  if (on) {
    // Replaces the blanket enabling above: a step that has no room to move is disabled again.
    OnOffsetChanged();  // Go and the steps follow the box
  } else {
    cmd_go_->setEnabled(false);
  }
}

void FrmHexViewer::SetBoxText(const std::string& text) {
  txt_offset_->setText(QString::fromStdString(text));  // the box's own checks run
}

// Runs after typing and after each successful redraw. Go depends on the text in the box, but the
// steps depend on view_offset_, the place that is really shown, so they don't change while a new
// offset is being typed.
void FrmHexViewer::OnOffsetChanged() {
  const std::uint64_t length = CurrentLength();
  const hex_view::OffsetBox box =
      hex_view::CheckOffsetBox(txt_offset_->text().toStdString(), length);
  const QString text = QString::fromStdString(box.text);
  {
    // A corrected text would otherwise come back here through Edited. The size is set before the
    // text, as the box's digit limit follows it.
    const QSignalBlocker block(txt_offset_);
    txt_offset_->SetRomSize(static_cast<qint64>(length));
    if (text != txt_offset_->text()) txt_offset_->setText(text);
  }
  txt_offset_->setCursorPosition(static_cast<int>(text.size()));
  const bool usable = txt_offset_->isEnabled();
  cmd_go_->setEnabled(usable && box.go_enabled);
  if (!usable) return;
  const hex_view::StepStates steps = hex_view::ComputeStepStates(view_offset_, length);
  cmd_steps_[0]->setEnabled(steps.back_seven);
  cmd_steps_[1]->setEnabled(steps.back_one);
  cmd_steps_[2]->setEnabled(steps.on_one);
  cmd_steps_[3]->setEnabled(steps.on_seven);
}

// Reads and shows the window at view_offset_. With keep_caret the caret returns to its old
// position, as for a filter change or an outside edit; without it the caret goes to the first
// byte, but only in an active window, since that step also takes the focus.
void FrmHexViewer::Redraw(bool keep_caret) {
  const QString path = RomPath();
  if (!IsRomPath(path)) return;
  const int caret = txt_hex_->textCursor().position();
  hex_view::Window window = ReadRom(path, view_offset_);
  if (!window.ok) {
    txt_hex_->clear();
    dump_.clear();
    bytes_.clear();
    // Remembered for two uses: the next good read clears the error from the status line, and Watch
    // doesn't report the same failure on every tick.
    read_failed_ = true;
    txt_status_->setText(Txt(txt::kFileNotRead) + QStringLiteral(" ") + path);
    return;
  }
  if (read_failed_) txt_status_->clear();
  read_failed_ = false;
  // The ROM may have been resized since: the view never starts past its last
  // full window, and the digit limit and the scroll range follow the new length.
  rom_length_ = window.rom_length;
  const std::uint32_t pulled = hex_view::PullBack(view_offset_, rom_length_);
  // The bytes just read belong to the old offset, so the window is read again at the corrected one
  // and the box is made to show it.
  if (pulled != view_offset_) {
    view_offset_ = pulled;
    window = ReadRom(path, view_offset_);
    SetBoxText(hex_view::OffsetBoxText(view_offset_, rom_length_));
  }
  {
    // Without the blocker setRange and setValue could emit valueChanged, and OnScroll would call
    // Redraw from inside Redraw.
    const QSignalBlocker block(scr_offset_);
    // The comparison comes first because the lengths are unsigned: for a ROM shorter than one
    // window the subtraction would wrap to a huge number. The INT_MAX limit is there because
    // QScrollBar works in int.
    const std::uint64_t last =
        rom_length_ > hex_view::kWindowBytes ? rom_length_ - hex_view::kWindowBytes : 0;
    scr_offset_->setRange(0, static_cast<int>(std::min<std::uint64_t>(last, INT_MAX)));
    scr_offset_->setValue(static_cast<int>(std::min<std::uint64_t>(view_offset_, INT_MAX)));
  }
  bytes_ = std::move(window.bytes);
  const auto filter =
      chk_filter_->isChecked() ? hex_view::CharFilter::kGame : hex_view::CharFilter::kAscii;
  dump_ = hex_view::DumpText(bytes_, view_offset_, filter);
  {
    const QSignalBlocker block(txt_hex_);
    // The box shows CR LF as one line break; positions count it as two.
    QString shown = QString::fromUcs4(dump_.data(), static_cast<qsizetype>(dump_.size()));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txt_hex_->setPlainText(shown);
    QTextCursor cursor = txt_hex_->textCursor();
    // setPlainText puts the caret at 0, so the saved position is set again, cut to the new text,
    // which may be shorter near the end of a small ROM.
    cursor.setPosition(std::clamp(caret, 0, static_cast<int>(shown.size())));
    txt_hex_->setTextCursor(cursor);
  }
  OnOffsetChanged();
  if (isActiveWindow() && !keep_caret) CaretToFirstByte();
  RefreshStatus();
  // The record Watch compares with. It is taken after the offset has been corrected, so it
  // describes what is on the screen.
  watch_offset_ = view_offset_;
  watch_sum_ = hex_view::WindowSum(bytes_);
  watch_length_ = rom_length_;
}

void FrmHexViewer::CaretToFirstByte() {
  QTextCursor cursor = txt_hex_->textCursor();
  cursor.setPosition(hex_view::kFirstByteColumn);
  txt_hex_->setTextCursor(cursor);
  txt_hex_->setFocus();
  // Called directly because the caret may already stand there, and then cursorPositionChanged
  // isn't emitted although the byte under it may be new.
  RefreshStatus();
}

void FrmHexViewer::RefreshStatus() {
  // The box's positions count one character per line break; the dump's two.
  const QTextCursor cursor = txt_hex_->textCursor();
  const int row = cursor.blockNumber();
  const int column = cursor.positionInBlock();
  // Built from row and column because the two texts drift apart by one character per line: in row
  // 2 the box's own position would be 2 too small for dump_.
  const std::optional<int> byte = hex_view::ByteAtCaret(dump_, row * hex_view::kLineChars + column);
  // A caret that isn't on a byte, or is past the last one read, leaves the status line on the byte
  // it showed before.
  if (!byte || static_cast<std::size_t>(*byte) >= bytes_.size()) return;
  const std::string text = hex_view::StatusText(
      view_offset_ + static_cast<std::uint32_t>(*byte), bytes_[static_cast<std::size_t>(*byte)],
      Txt(txt::kHexOffset).toStdString(), Txt(txt::kHexValue).toStdString());
  txt_status_->setText(QString::fromStdString(text));
}

void FrmHexViewer::Go() {
  const auto box = hex_view::CheckOffsetBox(txt_offset_->text().toStdString(), CurrentLength());
  if (!box.offset) return;
  view_offset_ = *box.offset;
  Redraw(false);
  const QSignalBlocker block(scr_offset_);
  scr_offset_->setValue(static_cast<int>(std::min<std::uint32_t>(view_offset_, INT_MAX)));
}

// The box must hold a valid offset, but the step counts from view_offset_. An offset typed and not
// yet confirmed with Go is therefore overwritten by the stepped one, which Go then reads back from
// the box.
void FrmHexViewer::StepBy(int delta) {
  const auto box = hex_view::CheckOffsetBox(txt_offset_->text().toStdString(), CurrentLength());
  if (!box.offset) return;
  const std::uint64_t length = CurrentLength();
  SetBoxText(hex_view::OffsetBoxText(hex_view::Step(view_offset_, delta, length), length));
  Go();
}

// Redraw and Go block the bar's signals, so this answers moves made on the bar itself. The value
// passes through the offset box, which keeps box and view equal and applies the same check as
// typing.
void FrmHexViewer::OnScroll(int value) {
  const std::uint64_t length = CurrentLength();
  SetBoxText(hex_view::OffsetBoxText(static_cast<std::uint32_t>(std::max(0, value)), length));
  const auto box = hex_view::CheckOffsetBox(txt_offset_->text().toStdString(), length);
  if (box.offset) view_offset_ = *box.offset;
  Redraw(false);
}

// Compares the file with the last redraw on each timer tick. A change outside the shown window
// alters neither the sum nor, by itself, the length, so it causes no redraw.
void FrmHexViewer::Watch() {
  const QString path = RomPath();
  if (!IsRomPath(path)) return;
  const QString text = txt_offset_->text();
  // Acts only while the box still holds the shown offset in full: with the view at 0x1234,
  // "001234" goes on to the read, while a half-typed "0012" stops here, so a redraw doesn't
  // disturb the typing.
  if (text.size() <= 5 || !IsHexNumber(text.toStdString())) return;
  if (text.toUInt(nullptr, 16) != watch_offset_) return;  // the user is editing
  const hex_view::Window window = ReadRom(path, watch_offset_);
  // A ROM deleted or made unreadable is told once; one that comes back is shown.
  if (!window.ok || read_failed_) {
    // The two are equal exactly when the state has changed: both false means the ROM was just
    // lost, both true that it is back. Lost and already reported gives false against true, and
    // nothing happens.
    if (window.ok == read_failed_) Redraw(true);
    return;
  }
  // A resize shows too: the window may be the same, but not the length.
  if (hex_view::WindowSum(window.bytes) != watch_sum_ || window.rom_length != watch_length_)
    Redraw(true);
}

// A window destroyed while still open hasn't gone through done, so its filter choice is stored
// here.
FrmHexViewer::~FrmHexViewer() {
  if (isVisible()) StoreFilter();
}

void FrmHexViewer::StoreFilter() {
  settings_.Write(QString::fromLatin1(kSection), QString::fromLatin1(kFilterKey),
                  chk_filter_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Accepting, rejecting and closing the dialog all lead here in Qt. The timer stops so that a
// closed window doesn't go on reading the file; Open starts it again.
void FrmHexViewer::done(int result) {
  tmr_watch_->stop();
  StoreFilter();
  QDialog::done(result);
}

bool FrmHexViewer::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the box handle the key, true swallows it. Enter is swallowed even when Go
  // can't run, so it doesn't reach the dialog. Editing keys and the copy, paste and cut shortcuts
  // pass; an accepted character is inserted here in upper case. The rest, arrow keys and Delete
  // included, ends at the last return.
  if (watched == txt_offset_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      if (!txt_offset_->text().isEmpty() && IsHexNumber(txt_offset_->text().toStdString()) &&
          cmd_go_->isEnabled())
        Go();
      return true;
    }
    if (k == Qt::Key_Escape || k == Qt::Key_Tab || k == Qt::Key_Backtab) return false;
    if (k == Qt::Key_Backspace) return false;
    if (ctrl && (k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_X)) return false;
    const QString typed = key->text();
    if (!ctrl && typed.size() == 1 && hex_view::AcceptsOffsetCharacter(typed[0].unicode())) {
      txt_offset_->insert(typed.toUpper());
    }
    return true;  // every other key is refused
  }
  return QDialog::eventFilter(watched, event);
}

void FrmHexViewer::changeEvent(QEvent* event) {
  // When the window becomes active with the focus on the status line, the focus goes back to the
  // dump, at its first byte.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && txt_status_->hasFocus()) {
    CaretToFirstByte();
  }
  QDialog::changeEvent(event);
}

}  // namespace korvex
