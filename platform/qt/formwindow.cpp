#include "platform/qt/formwindow.h"

#include <QCloseEvent>
#include <QIcon>
#include <QTimer>

#include "platform/qt/convert.h"

namespace qtb {

FormWindow::FormWindow(ui::Form& form) : QWidget(nullptr, Qt::Window), form_(&form) {
  setObjectName(form.Name());
  setAutoFillBackground(true);
  // A keyboard program: the style draws the focus frame of buttons, tabs and the current cell
  // whatever moved the focus there (the model's SetFocus, a click), not only after a Tab.
  setAttribute(Qt::WA_KeyboardFocusChange);
  form.SetView(this);
  for (ui::Control* c : form.Controls()) AddBinding(c);
  // Containers may come after the controls they hold: place everything once all exist.
  for (auto& [c, b] : bindings_) b->SyncAll();
  SyncForm();
}

FormWindow::~FormWindow() {
  Detach();
}

void FormWindow::Detach() {
  if (!form_) return;
  for (auto& [c, b] : bindings_) b->Detach();
  if (form_->View() == this) form_->SetView(nullptr);
  form_ = nullptr;
  if (auto f = std::move(onDetached)) f(this);
}

Binding* FormWindow::BindingOf(const ui::Control* c) const {
  auto it = bindings_.find(c);
  return it == bindings_.end() ? nullptr : it->second.get();
}

QWidget* FormWindow::WidgetOf(const ui::Control* c) const {
  Binding* b = BindingOf(c);
  return b ? b->Widget() : nullptr;
}

QWidget* FormWindow::ContentOf(const ui::Control* container) const {
  if (!container) return const_cast<FormWindow*>(this);
  Binding* b = BindingOf(container);
  QWidget* w = b ? b->ContentWidget() : nullptr;
  return w ? w : const_cast<FormWindow*>(this);
}

void FormWindow::AddBinding(ui::Control* c) {
  if (!c || bindings_.count(c)) return;
  bindings_[c] = MakeBinding(this, *c);
}

void FormWindow::RemoveBinding(ui::Control* c) {
  auto it = bindings_.find(c);
  if (it == bindings_.end()) return;
  auto b = std::move(it->second);
  bindings_.erase(it);
  b->Detach();
  // The operator's event that unloaded the control may still be running on its widget.
  if (QWidget* w = b->Widget()) {
    w->hide();
    w->deleteLater();
  }
  retired_.push_back(std::move(b));
  QTimer::singleShot(0, this, [this] { retired_.clear(); });
}

void FormWindow::SyncForm() {
  if (!form_) return;
  const bool was = syncing_;
  syncing_ = true;
  setWindowTitle(form_->Caption());
  if (!form_->Icon().isEmpty()) setWindowIcon(QIcon(form_->Icon()));
  QPalette pal = palette();
  const QColor back = ColorFromLong(form_->BackColor());
  if (back.isValid()) pal.setColor(QPalette::Window, back);
  setPalette(pal);
  const QFont f(form_->Font().Name, -1, form_->Font().Bold ? QFont::Bold : QFont::Normal,
                form_->Font().Italic);
  QFont font = f;
  if (form_->Font().Size > 0) font.setPointSizeF(form_->Font().Size);
  setFont(font);
  // Width/Height are the outer size; the window's client area is the inner one.
  const int w = std::max(1, TwipsToPixelsX(form_->ScaleWidth()));
  const int h = std::max(1, TwipsToPixelsY(form_->ScaleHeight()));
  if (form_->BorderStyle() == 1 || form_->BorderStyle() == 3) {
    setFixedSize(w, h);
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(w, h);
  }
  move(TwipsToPixelsX(form_->Left()), TwipsToPixelsY(form_->Top()));
  // The window state follows the form only when the form's value changes, so that the
  // operator's own maximising is not undone by an unrelated change.
  if (form_->WindowState() != appliedState_) {
    appliedState_ = form_->WindowState();
    Qt::WindowStates st = Qt::WindowNoState;
    if (appliedState_ == 1) st = Qt::WindowMinimized;
    if (appliedState_ == 2) st = Qt::WindowMaximized;
    setWindowState(st);
  }
  syncing_ = was;
}

void FormWindow::Changed(ui::Control& control, const ui::Change& change) {
  if (!form_) return;
  switch (change.prop) {
    case ui::Prop::ControlAdded:
      AddBinding(change.control);
      if (Binding* b = BindingOf(change.control)) b->SyncAll();
      break;
    case ui::Prop::ControlRemoved:
      RemoveBinding(change.control);
      break;
    case ui::Prop::Visible:
      // Showing goes through the Host (modal or not); hiding is immediate.
      if (!form_->Visible()) hide();
      break;
    case ui::Prop::Unloaded:
      break;  // the Host's Unloaded releases the window
    case ui::Prop::Destroyed:
      // Read nothing more of the form; the window goes once the running event is over.
      form_ = nullptr;  // the form and its controls are no longer there to be told
      for (auto& [c, b] : bindings_) b->Detach();
      hide();
      if (auto f = std::move(onDetached)) f(this);
      deleteLater();
      break;
    default:
      SyncForm();
      break;
  }
}

void FormWindow::closeEvent(QCloseEvent* e) {
  if (!form_) {
    e->accept();
    return;
  }
  // The close box: Unload(Cancel). A cancelled unload keeps the window.
  if (form_->OperatorClose()) {
    e->accept();
  } else {
    e->ignore();
  }
}

void FormWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!form_ || syncing_ || !isVisible()) return;
  // The outer size keeps the frame the form counts around its inner size.
  const int w = qRound(PixelsToTwipsX(width())) + (form_->Width() - form_->ScaleWidth());
  const int h = qRound(PixelsToTwipsY(height())) + (form_->Height() - form_->ScaleHeight());
  const int sw = TwipsToPixelsX(form_->ScaleWidth()), sh = TwipsToPixelsY(form_->ScaleHeight());
  if (sw == width() && sh == height()) return;  // the same size in pixels: no change
  form_->OperatorResize(w, h);
}

void FormWindow::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (!form_ || syncing_ || !isVisible()) return;
  const int l = qRound(PixelsToTwipsX(x())), t = qRound(PixelsToTwipsY(y()));
  if (TwipsToPixelsX(form_->Left()) == x() && TwipsToPixelsY(form_->Top()) == y()) return;
  form_->OperatorMove(l, t);
}

void FormWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && form_ && isActiveWindow() && !syncing_)
    form_->OperatorActivate();
}

}  // namespace qtb
