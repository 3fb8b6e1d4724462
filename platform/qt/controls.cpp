// Bindings of the simple controls: text box, combo box, list box, label, command button,
// frame, picture box, image, scroll bar, tab strip, image list.

#include "platform/ui/controls.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/qt/binding.h"
#include "platform/qt/convert.h"
#include "platform/qt/formwindow.h"
#include "platform/qt/icons.h"
#include "platform/qt/itemviews.h"
#include "platform/ui/tabstrip.h"

namespace qtb {

namespace {

Qt::Alignment TextAlignment(int a) {
  switch (a) {
    case 1:
      return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

QPixmap LoadPicture(const QString& path) {
  return PicturePixmap(path);
}

// A label that draws its picture before its caption, both centred on one line (the toolbar's
// buttons). Disabled, the picture and the caption are greyed.
class PictureLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void SetIcon(const QIcon& icon) {
    icon_ = icon;
    update();
  }
  // The picture, the gap and the caption on one line, with the frame and margins.
  QSize sizeHint() const override {
    if (icon_.isNull()) return QLabel::sizeHint();
    const int frame = 2 * frameWidth() + 2 * kMargin;
    return QSize(frame + kSide + Gap() + fontMetrics().horizontalAdvance(text()),
                 frame + std::max(kSide, fontMetrics().height()));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (icon_.isNull()) return QLabel::paintEvent(e);
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(kMargin, 0, -kMargin, 0);
    const int side = std::min(kSide, r.height());
    const QFontMetrics fm(font());
    const int gap = Gap();
    const int width = std::min(r.width(), side + gap + fm.horizontalAdvance(text()));
    int x = r.left();
    if (alignment() & Qt::AlignHCenter) x += (r.width() - width) / 2;
    if (alignment() & Qt::AlignRight) x = r.right() + 1 - width;
    icon_.paint(&p, QRect(x, r.top() + (r.height() - side) / 2, side, side), Qt::AlignCenter,
                isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect(x + side + gap, r.top(), std::max(0, r.right() + 1 - x - side - gap),
                         r.height());
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          fm.elidedText(text(), Qt::ElideRight, textRect.width()),
                          foregroundRole());
  }

 private:
  static constexpr int kSide = 16;
  static constexpr int kMargin = 2;
  int Gap() const { return text().isEmpty() ? 0 : 4; }
  QIcon icon_;
};

// Clicks and double clicks on widgets that have no click signal of their own.
class ClickFilter : public QObject {
 public:
  ClickFilter(QObject* parent, std::function<void()> click, std::function<void()> dbl)
      : QObject(parent), click_(std::move(click)), dbl_(std::move(dbl)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::MouseButtonRelease && w) {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::LeftButton && w->rect().contains(m->position().toPoint())) click_();
    } else if (e->type() == QEvent::MouseButtonDblClick) {
      dbl_();
    }
    return false;
  }

 private:
  std::function<void()> click_, dbl_;
};

// A binding whose whole widget is brought up to date by one Sync, on SyncAll and on a change of
// any of the properties `props`.
class SimpleBinding : public Binding {
 public:
  SimpleBinding(FormWindow* w, ui::Control& c, std::initializer_list<ui::Prop> props)
      : Binding(w, c), props_(props) {}
  void SyncAll() override {
    Binding::SyncAll();
    if (control_) Syncing([&] { Sync(); });
  }

 protected:
  virtual void Sync() = 0;
  void OnChange(const ui::Change& c) override {
    if (std::find(props_.begin(), props_.end(), c.prop) != props_.end()) Sync();
  }
  // Mouse clicks and double clicks on `widget`, which has no click signal, reach the control.
  void ForwardClicks(QWidget* widget) {
    widget->installEventFilter(new ClickFilter(
        Ctx(),
        [this] {
          if (control_) Guarded([&] { control_->OperatorClick(); });
        },
        [this] {
          if (control_) Guarded([&] { control_->OperatorDblClick(); });
        }));
  }

 private:
  std::vector<ui::Prop> props_;
};

// ---- TextBox and ComboBox -------------------------------------------------------------------

// What the text box's and the editable combo box's bindings share: the line edit shows the
// text and selection of the control object `T`, and the operator's caret moves and the edits
// the widget makes on its own reach the control.
template <class T>
class LineEditBinding : public Binding {
 protected:
  LineEditBinding(FormWindow* w, T& c) : Binding(w, c), ctl_(c) {}

  // The line edit of the widget; nullptr while there is none (a combo box that is a list).
  virtual QLineEdit* LineEdit() const = 0;
  virtual void SyncText() = 0;
  // Whether the caret goes back where the widget had it after the widget's own edit.
  virtual bool KeepsCaret() const = 0;

  void PasteClipboard() override { ctl_.OperatorPaste(QGuiApplication::clipboard()->text()); }

  // Reports the caret moves and the edits of `le` to the control.
  void Watch(QLineEdit* le) {
    QObject::connect(le, &QLineEdit::cursorPositionChanged, Ctx(), [this] { ReportCaret(); });
    QObject::connect(le, &QLineEdit::textEdited, Ctx(), [this](const QString& t) { Edited(t); });
  }
  // Shows the control's text and selection in `le`.
  void ShowText(QLineEdit* le) {
    if (le->text() != ctl_.Text()) le->setText(ctl_.Text());
    const int start = ctl_.SelStart(), len = ctl_.SelLength();
    if (start == 0 && len > 0 && len == le->text().size()) {
      // The whole text selected (a hint, a box entered): the caret at its start, so a text
      // longer than the box shows its beginning.
      le->setSelection(len, -len);
    } else if (len > 0) {
      le->setSelection(start, len);
    } else {
      le->setCursorPosition(start);
    }
  }
  // Only the operator's moves, made in the box that has the focus: the deselection Qt makes
  // when the focus leaves is no choice of the operator's, and the control keeps its selection,
  // as a hint selected to be typed over.
  void ReportCaret() {
    QLineEdit* le = LineEdit();
    if (IsSyncing() || !control_ || !le || !le->hasFocus()) return;
    int start = le->cursorPosition(), len = 0;
    if (le->hasSelectedText()) {
      start = le->selectionStart();
      len = int(le->selectedText().size());
    }
    if (start == ctl_.SelStart() && len == ctl_.SelLength()) return;
    Guarded([&] { ctl_.OperatorSelect(start, len); });
  }
  // A change the widget made on its own (context-menu paste, undo, drag and drop): it goes
  // through the control as a paste over the whole text, so MaxLength and Change apply. The text
  // box then puts the caret back where the widget had it.
  void Edited(const QString& text) {
    QLineEdit* le = LineEdit();
    if (IsSyncing() || !control_ || !le) return;
    const int caret = le->cursorPosition();
    Guarded([&] {
      ctl_.OperatorSelect(0, int(ctl_.Text().size()));
      ctl_.OperatorPaste(text);
      if (control_ && KeepsCaret())
        ctl_.OperatorSelect(std::min(caret, int(ctl_.Text().size())), 0);
    });
    if (control_) Syncing([&] { SyncText(); });
  }

  T& ctl_;
};

class TextBoxBinding : public LineEditBinding<ui::TextBox> {
 public:
  TextBoxBinding(FormWindow* w, ui::TextBox& tb) : LineEditBinding(w, tb) {
    edit_ = new QLineEdit(w);
    SetWidget(edit_);
    // MaxLength limits typing only, which the control object enforces; Qt's maxLength would
    // also cut texts set by code.
    Watch(edit_);
    QObject::connect(edit_, &QLineEdit::selectionChanged, Ctx(), [this] { ReportCaret(); });
    edit_->installEventFilter(new ClickEntry(Ctx(), this));
  }

  void SyncAll() override {
    Binding::SyncAll();
    if (!control_) return;
    Syncing([&] {
      SyncStyle();
      SyncText();
    });
  }

 protected:
  bool EditsText() const override { return true; }
  QLineEdit* LineEdit() const override { return edit_; }
  bool KeepsCaret() const override { return true; }
  void SyncText() override { ShowText(edit_); }

  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      case ui::Prop::Text:
      case ui::Prop::Selection:
        SyncText();
        break;
      case ui::Prop::Style:
        SyncStyle();
        break;
      default:
        break;
    }
  }

 private:
  void SyncStyle() {
    // A right click the form takes for itself shows no edit menu after its MouseDown.
    edit_->setContextMenuPolicy(ctl_.DefaultContextMenu() ? Qt::DefaultContextMenu
                                                          : Qt::PreventContextMenu);
    edit_->setEchoMode(ctl_.PasswordChar().isNull() ? QLineEdit::Normal : QLineEdit::Password);
    edit_->setReadOnly(ctl_.Locked());
    edit_->setAlignment(TextAlignment(ctl_.Alignment()));
  }

  // Whatever brings the focus into the box (Enter moving it, the program, Tab, a click), the box
  // shows the selection the control holds (a hint or a text selected whole, kept while the focus
  // was away): typing then replaces it. A click keeps it too, where Qt would put the caret under
  // the mouse; a drag that selects text keeps what it selected.
  class ClickEntry : public QObject {
   public:
    ClickEntry(QObject* parent, TextBoxBinding* b) : QObject(parent), b_(b) {}
    bool eventFilter(QObject*, QEvent* e) override {
      switch (e->type()) {
        case QEvent::FocusIn:
          entering_ = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason;
          if (b_->control_) b_->Syncing([&] { b_->SyncText(); });
          break;
        case QEvent::MouseButtonPress:
          kept_ = entering_ && b_->control_
                      ? std::optional(std::pair(b_->ctl_.SelStart(), b_->ctl_.SelLength()))
                      : std::nullopt;
          entering_ = false;
          break;
        case QEvent::MouseButtonRelease:
          if (kept_ && kept_->second > 0 && b_->control_ && !b_->edit_->hasSelectedText()) {
            const std::pair<int, int> sel = *kept_;
            Guarded([&] { b_->ctl_.OperatorSelect(sel.first, sel.second); });
            if (b_->control_) b_->Syncing([&] { b_->SyncText(); });
          }
          kept_.reset();
          break;
        default:
          break;
      }
      return false;
    }

   private:
    TextBoxBinding* b_;
    bool entering_ = false;
    std::optional<std::pair<int, int>> kept_;
  };

  QLineEdit* edit_;
};

class ComboBoxBinding : public LineEditBinding<ui::ComboBox> {
 public:
  ComboBoxBinding(FormWindow* w, ui::ComboBox& cb) : LineEditBinding(w, cb) {
    combo_ = new QComboBox(w);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    SetWidget(combo_);
    QObject::connect(combo_, &QComboBox::activated, Ctx(), [this](int i) {
      if (IsSyncing() || !control_) return;
      Guarded([&] { ctl_.OperatorChoose(i); });
      if (control_) Syncing([&] { SyncText(); });
    });
  }

  void SyncAll() override {
    Binding::SyncAll();
    if (!control_) return;
    Syncing([&] {
      SyncStyle();
      SyncItems();
      SyncText();
    });
  }

 protected:
  bool EditsText() const override { return ctl_.Style() != 2; }
  QLineEdit* LineEdit() const override { return combo_->lineEdit(); }
  bool KeepsCaret() const override { return false; }
  void SyncText() override {
    if (combo_->currentIndex() != ctl_.ListIndex()) combo_->setCurrentIndex(ctl_.ListIndex());
    if (QLineEdit* le = combo_->lineEdit()) ShowText(le);
  }

  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      case ui::Prop::Items:
        SyncItems();
        SyncText();
        break;
      case ui::Prop::Text:
      case ui::Prop::Selection:
        SyncText();
        break;
      case ui::Prop::Style:
        SyncStyle();
        SyncText();
        break;
      default:
        break;
    }
  }

 private:
  void SyncStyle() {
    const bool editable = ctl_.Style() != 2;
    if (editable == combo_->isEditable()) return;
    combo_->setEditable(editable);
    if (QLineEdit* le = combo_->lineEdit()) {
      Route(le);
      Watch(le);
    }
  }
  void SyncItems() {
    combo_->clear();
    combo_->addItems(ctl_.All());
  }

  QComboBox* combo_;
};

// ---- ListBox --------------------------------------------------------------------------------

class ListBoxBinding : public Binding {
 protected:
  bool NativeKeys() const override { return false; }  // the list moves its own selection

 public:
  ListBoxBinding(FormWindow* w, ui::ListBox& lb) : Binding(w, lb), lb_(lb) {
    list_ = new QListWidget(w);
    list_->setUniformItemSizes(true);
    SetWidget(list_);
    // The selection follows the control object: presses go to it, not to the view.
    list_->viewport()->installEventFilter(new PressFilter(Ctx(), this));
  }

  void SyncAll() override {
    Binding::SyncAll();
    if (!control_) return;
    Syncing([&] {
      SyncItems();
      SyncSelection();
    });
  }

 protected:
  void OnChange(const ui::Change& c) override {
    if (c.prop == ui::Prop::Items) {
      SyncItems();
      SyncSelection();
    } else if (c.prop == ui::Prop::Selection || c.prop == ui::Prop::TopRow) {
      SyncSelection();
    }
  }

 private:
  class PressFilter : public QObject {
   public:
    PressFilter(QObject* parent, ListBoxBinding* b) : QObject(parent), b_(b) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (!b_->control_) return false;
      if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
        return false;
      auto* m = static_cast<QMouseEvent*>(e);
      const int row = b_->list_->indexAt(m->position().toPoint()).row();
      if (m->button() != Qt::LeftButton || row < 0) return false;
      b_->list_->setFocus(Qt::MouseFocusReason);
      if (!b_->control_) return true;
      Guarded([&] {
        if (e->type() == QEvent::MouseButtonPress) {
          b_->lb_.OperatorClickItem(row);
        } else {
          b_->lb_.OperatorDblClickItem(row);
        }
      });
      return true;
    }

   private:
    ListBoxBinding* b_;
  };

  void SyncItems() {
    list_->clear();
    list_->addItems(lb_.All());
  }
  void SyncSelection() {
    const int i = lb_.ListIndex();
    if (i < 0) {
      list_->setCurrentRow(-1);
      list_->clearSelection();
    } else if (list_->currentRow() != i) {
      list_->setCurrentRow(i);
    }
    if (lb_.TopIndex() >= 0 && lb_.TopIndex() < list_->count())
      list_->scrollToItem(list_->item(lb_.TopIndex()), QAbstractItemView::PositionAtTop);
    if (i >= 0) list_->scrollToItem(list_->item(i));
  }

  ui::ListBox& lb_;
  QListWidget* list_;
};

// ---- Label ----------------------------------------------------------------------------------

class LabelBinding : public SimpleBinding {
 public:
  LabelBinding(FormWindow* w, ui::Label& l)
      : SimpleBinding(w, l,
                      {ui::Prop::Text, ui::Prop::Style, ui::Prop::BackColor, ui::Prop::Picture}),
        label_(l) {
    qlabel_ = new PictureLabel(w);
    SetWidget(qlabel_);
    ForwardClicks(qlabel_);
  }

 protected:
  void Sync() override {
    qlabel_->setText(ui::StripAccelerator(label_.Caption()));
    qlabel_->setWordWrap(label_.WordWrap());
    qlabel_->SetIcon(PictureIcon(label_.GetPicture()));
    Qt::Alignment a = label_.Alignment() == 1   ? Qt::AlignRight
                      : label_.Alignment() == 2 ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
    qlabel_->setAlignment(a | Qt::AlignTop);
    qlabel_->setAutoFillBackground(label_.BackStyle() == 1);
    qlabel_->setFrameStyle(label_.BorderStyle() == 1 ? QFrame::Panel | QFrame::Sunken
                                                     : QFrame::NoFrame);
    if (label_.AutoSize()) qlabel_->adjustSize();
  }

 private:
  ui::Label& label_;
  PictureLabel* qlabel_;
};

// ---- CommandButton --------------------------------------------------------------------------

class ButtonBinding : public SimpleBinding {
 public:
  ButtonBinding(FormWindow* w, ui::CommandButton& b)
      : SimpleBinding(w, b, {ui::Prop::Text, ui::Prop::Style}), button_(b) {
    push_ = new QPushButton(w);
    push_->setAutoDefault(false);
    SetWidget(push_);
    // Space and Enter reach the control object as keys; only mouse clicks come from here.
    QObject::connect(push_, &QPushButton::clicked, Ctx(), [this] {
      if (!IsSyncing() && control_) Guarded([&] { button_.OperatorClick(); });
    });
  }

 protected:
  void Sync() override {
    push_->setText(button_.Caption());  // Qt reads "&" as the accelerator, as the original
    push_->setDefault(button_.Default());
  }

 private:
  ui::CommandButton& button_;
  QPushButton* push_;
};

// ---- Frame ----------------------------------------------------------------------------------

class FrameBinding : public SimpleBinding {
 public:
  FrameBinding(FormWindow* w, ui::Frame& f)
      : SimpleBinding(w, f, {ui::Prop::Text, ui::Prop::Style}), frame_(f) {
    box_ = new QGroupBox(w);
    box_->setAutoFillBackground(true);
    SetWidget(box_);
    ForwardClicks(box_);
  }

 protected:
  void Sync() override {
    box_->setTitle(frame_.Caption());
    box_->setFlat(frame_.BorderStyle() == 0);
  }

 private:
  ui::Frame& frame_;
  QGroupBox* box_;
};

// ---- PictureBox and Image -------------------------------------------------------------------

class PictureBinding : public SimpleBinding {
 public:
  PictureBinding(FormWindow* w, ui::Control& c)
      : SimpleBinding(w, c, {ui::Prop::Picture, ui::Prop::Style, ui::Prop::Geometry}) {
    label_ = new QLabel(w);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetWidget(label_);
    ForwardClicks(label_);
  }

 protected:
  void Sync() override {
    QPixmap pix;
    if (control_->Kind() == ui::Kind::PictureBox) {
      auto& p = static_cast<ui::PictureBox&>(*control_);
      pix = LoadPicture(p.GetPicture());
      label_->setAutoFillBackground(true);
      label_->setFrameStyle(p.BorderStyle() == 1 ? QFrame::Panel | QFrame::Sunken
                                                 : QFrame::NoFrame);
    } else {
      auto& im = static_cast<ui::Image&>(*control_);
      pix = LoadPicture(im.GetPicture());
      label_->setScaledContents(im.Stretch());
    }
    label_->setPixmap(pix);
  }

 private:
  QLabel* label_;
};

// ---- HScrollBar -----------------------------------------------------------------------------

class ScrollBarBinding : public SimpleBinding {
 public:
  ScrollBarBinding(FormWindow* w, ui::HScrollBar& s)
      : SimpleBinding(w, s, {ui::Prop::Value, ui::Prop::Style}), bar_(s) {
    sb_ = new QScrollBar(Qt::Horizontal, w);
    SetWidget(sb_);
    QObject::connect(sb_, &QScrollBar::sliderMoved, Ctx(), [this](int v) {
      if (!IsSyncing() && control_) Guarded([&] { bar_.OperatorScroll(v); });
    });
    QObject::connect(sb_, &QScrollBar::valueChanged, Ctx(), [this](int v) {
      if (IsSyncing() || !control_ || sb_->isSliderDown()) return;
      Guarded([&] { bar_.OperatorSetValue(v); });
    });
    QObject::connect(sb_, &QScrollBar::sliderReleased, Ctx(), [this] {
      if (!IsSyncing() && control_) Guarded([&] { bar_.OperatorSetValue(sb_->value()); });
    });
  }

 protected:
  void Sync() override {
    sb_->setRange(std::min(bar_.Min(), bar_.Max()), std::max(bar_.Min(), bar_.Max()));
    sb_->setInvertedAppearance(bar_.Min() > bar_.Max());
    sb_->setSingleStep(bar_.SmallChange());
    sb_->setPageStep(bar_.LargeChange());
    if (!sb_->isSliderDown()) sb_->setValue(bar_.Value());
  }

 private:
  ui::HScrollBar& bar_;
  QScrollBar* sb_;
};

// ---- TabStrip -------------------------------------------------------------------------------

// The strip's controls are children of the strip widget, at twips relative to its corner, and
// show only while their tab is current. Qt's own disabled tabs would move the current tab
// away from a disabled one, so every Qt tab stays enabled: a disabled tab is only greyed, and
// clicks go to the control object, which refuses them.
class TabStripBinding : public Binding {
 public:
  TabStripBinding(FormWindow* w, ui::TabStrip& s) : Binding(w, s), strip_(s) {
    page_ = new QWidget(w);
    page_->setAutoFillBackground(true);
    panel_ = new QFrame(page_);
    panel_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    bar_ = new QTabBar(page_);
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    page_->setFocusProxy(bar_);
    SetWidget(page_);
    Route(bar_);
    bar_->installEventFilter(new TabPressFilter(Ctx(), this));
    QObject::connect(bar_, &QTabBar::currentChanged, Ctx(), [this](int i) {
      // Keyboard or wheel moved Qt's tab: ask the control object, then show what it decided.
      if (IsSyncing() || !control_) return;
      Guarded([&] { strip_.OperatorClickTab(i); });
      if (control_) Syncing([&] { SyncCurrent(); });
    });
  }
  void SyncAll() override {
    Binding::SyncAll();
    if (control_)
      Syncing([&] {
        SyncTabs();
        SyncCurrent();
      });
  }

 protected:
  void OnChange(const ui::Change& c) override {
    if (c.prop == ui::Prop::Tabs) {
      SyncTabs();
      SyncCurrent();
    } else if (c.prop == ui::Prop::CurrentTab) {
      SyncCurrent();
    } else if (c.prop == ui::Prop::Geometry) {
      Layout();
    }
  }

 private:
  class TabPressFilter : public QObject {
   public:
    TabPressFilter(QObject* parent, TabStripBinding* b) : QObject(parent), b_(b) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::MouseButtonPress || !b_->control_) return false;
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::LeftButton) return true;
      const int i = b_->bar_->tabAt(m->position().toPoint());
      if (i < 0) return true;
      Guarded([&] { b_->strip_.OperatorClickTab(i); });
      if (b_->control_) b_->Syncing([&] { b_->SyncCurrent(); });
      return true;
    }

   private:
    TabStripBinding* b_;
  };

  void SyncTabs() {
    while (bar_->count() > strip_.TabCount()) bar_->removeTab(bar_->count() - 1);
    while (bar_->count() < strip_.TabCount()) bar_->addTab(QString());
    const QColor greyed = ColorFromLong(static_cast<ui::Color>(0x80000011));  // grey text
    for (int i = 0; i < strip_.TabCount(); ++i) {
      bar_->setTabText(i, strip_.TabCaption(i));
      bar_->setTabTextColor(i, strip_.TabEnabled(i) ? QColor() : greyed);
    }
    Layout();
  }
  // The tabs on top, the page's panel below them, behind the controls.
  void Layout() {
    const int h = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, page_->width(), h);
    panel_->setGeometry(0, h - 1, page_->width(), std::max(0, page_->height() - h + 1));
    panel_->lower();
  }
  void SyncCurrent() {
    if (bar_->currentIndex() != strip_.CurrentTab()) bar_->setCurrentIndex(strip_.CurrentTab());
    // Controls of the tab that was left hide, those of the new one show.
    for (ui::Control* c : strip_.ParentForm()->Controls()) {
      if (c->Container() != &strip_) continue;
      if (Binding* b = window_->BindingOf(c)) b->SyncVisible();
    }
  }

  ui::TabStrip& strip_;
  QWidget* page_;
  QFrame* panel_;
  QTabBar* bar_;
};

// ---- ImageList ------------------------------------------------------------------------------

// An image list draws nothing; trees read its pictures.
class ImageListBinding : public Binding {
 public:
  ImageListBinding(FormWindow* w, ui::Control& c) : Binding(w, c) {}
};

}  // namespace

std::unique_ptr<Binding> MakeBinding(FormWindow* w, ui::Control& c) {
  switch (c.Kind()) {
    case ui::Kind::TextBox:
      return std::make_unique<TextBoxBinding>(w, static_cast<ui::TextBox&>(c));
    case ui::Kind::ComboBox:
      return std::make_unique<ComboBoxBinding>(w, static_cast<ui::ComboBox&>(c));
    case ui::Kind::ListBox:
      return std::make_unique<ListBoxBinding>(w, static_cast<ui::ListBox&>(c));
    case ui::Kind::Label:
      return std::make_unique<LabelBinding>(w, static_cast<ui::Label&>(c));
    case ui::Kind::CommandButton:
      return std::make_unique<ButtonBinding>(w, static_cast<ui::CommandButton&>(c));
    case ui::Kind::Frame:
      return std::make_unique<FrameBinding>(w, static_cast<ui::Frame&>(c));
    case ui::Kind::PictureBox:
    case ui::Kind::Image:
      return std::make_unique<PictureBinding>(w, c);
    case ui::Kind::HScrollBar:
      return std::make_unique<ScrollBarBinding>(w, static_cast<ui::HScrollBar&>(c));
    case ui::Kind::TabStrip:
      return std::make_unique<TabStripBinding>(w, static_cast<ui::TabStrip&>(c));
    case ui::Kind::FlexGrid:
      return MakeFlexGridBinding(w, static_cast<ui::FlexGrid&>(c));
    case ui::Kind::ListView:
      return MakeListViewBinding(w, static_cast<ui::ListView&>(c));
    case ui::Kind::TreeView:
      return MakeTreeViewBinding(w, static_cast<ui::TreeView&>(c));
    case ui::Kind::ImageList:
    case ui::Kind::Form:
      return std::make_unique<ImageListBinding>(w, c);
  }
  return std::make_unique<ImageListBinding>(w, c);
}

}  // namespace qtb
