#include "platform/qt/binding.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/qt/convert.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/formwindow.h"
#include "platform/runtime/err.h"
#include "platform/ui/form.h"
#include "platform/ui/host.h"
#include "platform/ui/tabstrip.h"

namespace qtb {

namespace {

void ShowUnhandled(const rt::Error& e) {
  RunMessageBox(QApplication::activeWindow(),
                QStringLiteral("Se ha producido el error '%1' en tiempo de ejecución:\n\n%2")
                    .arg(e.Number())
                    .arg(e.Description()),
                16, ui::CurrentHost().AppTitle());
}

}  // namespace

bool Guarded(const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const rt::Error& e) {
    ShowUnhandled(e);
  } catch (const rt::ProgramEnded& end) {
    QCoreApplication::exit(end.status);
  } catch (const std::exception& e) {
    ShowUnhandled(rt::ToError(e));
  }
  return false;
}

static bool IsEditShortcut(const QKeyEvent* k) {
  for (auto key : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Undo,
                   QKeySequence::Redo, QKeySequence::SelectAll}) {
    if (k->matches(key)) return true;
  }
  return false;
}

// Sends the keys, focus changes and mouse presses of a widget to the control object, in the
// original order, and swallows what the control consumed.
class KeyRouter : public QObject {
 public:
  KeyRouter(QObject* parent, Binding* b) : QObject(parent), binding_(b) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!binding_) return false;
    ui::Control* c = binding_->control_;
    if (!c) return false;
    switch (e->type()) {
      case QEvent::KeyPress:
        // A key the focus widget left unhandled travels up to its parents: it is only the
        // focused control's key.
        if (watched != QApplication::focusWidget()) return false;
        return KeyPress(c, static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease: {
        if (watched != QApplication::focusWidget()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (!k->isAutoRepeat() && KeyCodeOf(k) != 0)
          Guarded([&] { c->OperatorKeyUp(KeyCodeOf(k), ShiftOf(k->modifiers())); });
        return false;
      }
      case QEvent::ShortcutOverride: {
        // Keys the control object handles must reach it, not a window shortcut.
        // Alt combinations stay accelerators of the window's buttons.
        auto* k = static_cast<QKeyEvent*>(e);
        if (watched == QApplication::focusWidget() && KeyCodeOf(k) != 0 &&
            !(k->modifiers() & Qt::AltModifier))
          e->accept();
        return false;
      }
      case QEvent::FocusIn: {
        // Qt forgets the keyboard's focus frame after a click: the focus stays visible.
        if (auto* w = qobject_cast<QWidget*>(watched))
          w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        ui::Form* f = c->ParentForm();
        if (f && f->ActiveControl() != c && !binding_->IsSyncing())
          Guarded([&] { f->OperatorFocus(c); });
        return false;
      }
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A press the child under the mouse left unhandled travels up to its parents.
        static std::pair<quint64, QPointF> last;
        const std::pair<quint64, QPointF> id{m->timestamp(), m->globalPosition()};
        if (id == last) return false;
        last = id;
        auto* w = qobject_cast<QWidget*>(watched);
        QPoint p = m->position().toPoint();
        if (w && binding_->Widget() && w != binding_->Widget()) p = w->mapTo(binding_->Widget(), p);
        Guarded([&] {
          c->OperatorMouseDown(MouseButtonOf(m->button()), ShiftOf(m->modifiers()),
                               PixelsToTwipsX(p.x()), PixelsToTwipsY(p.y()));
        });
        return false;
      }
      default:
        return false;
    }
  }

 private:
  bool KeyPress(ui::Control* c, QKeyEvent* k) {
    const int code = KeyCodeOf(k);
    const int shift = ShiftOf(k->modifiers());
    // Tab and Shift+Tab walk the form's tab order (TabIndex), not Qt's focus chain.
    if (code == ui::Key::Tab && !(shift & ui::kCtrlMask)) {
      ui::Form* f = c->ParentForm();
      if (!f) return false;
      if (ui::Control* next = f->NextControl(c, !(shift & ui::kShiftMask))) {
        if (next != c) Guarded([&] { next->SetFocus(); });
      }
      return true;
    }
    if (code == 0 && KeyAsciiOf(k) == 0) return false;
    if (binding_->EditsText() && IsEditShortcut(k)) {
      bool consumed = true;
      Guarded([&] { consumed = c->OperatorKey(code, shift, 0); });
      if (consumed || !binding_ || !binding_->control_) return true;
      if (!k->matches(QKeySequence::Paste)) return false;
      Guarded([&] { binding_->PasteClipboard(); });
      return true;
    }
    bool consumed = true;
    Guarded([&] { consumed = c->OperatorKey(code, shift, KeyAsciiOf(k)); });
    if (!binding_ || !binding_->control_) return true;
    return consumed || !binding_->NativeKeys();
  }

  Binding* binding_;
};

Binding::Binding(FormWindow* window, ui::Control& control)
    : control_(&control), window_(window), ctx_(new QObject) {
  control.SetView(this);
}

// Bindings are destroyed outside their own handlers (FormWindow defers it), so their filters
// and connections can go at once.
Binding::~Binding() {
  Detach();
  delete ctx_.data();
}

// Detaching may happen inside one of the binding's own handlers (a click that unloads the
// form): the filters and connections stay until the event is over, and do nothing more.
void Binding::Detach() {
  if (control_ && control_->View() == this) control_->SetView(nullptr);
  control_ = nullptr;
  if (ctx_) ctx_->deleteLater();
}

void Binding::SetWidget(QWidget* w) {
  widget_ = w;
  if (!w) return;
  w->setObjectName(control_->Index() >= 0
                       ? QStringLiteral("%1(%2)").arg(control_->Name()).arg(control_->Index())
                       : control_->Name());
  Route(w);
}

void Binding::Route(QWidget* w) {
  if (!router_) router_ = new KeyRouter(ctx_, this);
  w->installEventFilter(router_);
}

void Binding::SyncAll() {
  if (!control_ || !widget_) return;
  Syncing([&] {
    SyncGeometry();
    SyncColors();
    SyncFont();
    widget_->setEnabled(control_->Enabled());
    widget_->setToolTip(control_->ToolTipText());
    SyncVisible();
  });
}

void Binding::SyncGeometry() {
  if (!control_ || !widget_) return;
  QWidget* parent = window_->ContentOf(control_->Container());
  if (widget_->parentWidget() != parent) {
    const bool vis = widget_->isVisibleTo(widget_->parentWidget());
    widget_->setParent(parent);
    widget_->setVisible(vis);
  }
  widget_->setGeometry(TwipsToPixelsX(control_->Left()), TwipsToPixelsY(control_->Top()),
                       TwipsToPixelsX(control_->Width()), TwipsToPixelsY(control_->Height()));
}

void Binding::SyncVisible() {
  if (!control_ || !widget_) return;
  bool visible = control_->Visible();
  // A control on a tab strip shows only while its tab is current.
  ui::Control* box = control_->Container();
  if (box && box->Kind() == ui::Kind::TabStrip && control_->ContainerTab() >= 0) {
    auto* strip = static_cast<ui::TabStrip*>(box);
    visible = visible && strip->CurrentTab() == control_->ContainerTab();
  }
  // A widget that hides while it holds the keyboard focus makes Qt pass the focus to the next
  // widget of its own chain, which would reach the form as the operator's move. When the form
  // has already given the focus to another control (the grid taking it back from its editor),
  // that control's widget takes it first.
  QWidget* focus = QApplication::focusWidget();
  if (!visible && focus && (focus == widget_ || widget_->isAncestorOf(focus))) {
    ui::Form* f = control_->ParentForm();
    ui::Control* active = f ? f->ActiveControl() : nullptr;
    if (active && active != control_) {
      if (Binding* b = window_->BindingOf(active)) b->FocusWidget();
    }
  }
  widget_->setVisible(visible);
}

void Binding::SyncColors() {
  if (!control_ || !widget_) return;
  QPalette pal = widget_->palette();
  const QColor back = ColorFromLong(control_->BackColor());
  const QColor fore = ColorFromLong(control_->ForeColor());
  if (back.isValid()) {
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Button, back);
  }
  // The text colour of an enabled control only: a disabled one keeps the style's grey text, so
  // that it reads as disabled.
  if (fore.isValid()) {
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
      pal.setColor(g, QPalette::Text, fore);
      pal.setColor(g, QPalette::WindowText, fore);
      pal.setColor(g, QPalette::ButtonText, fore);
    }
  }
  widget_->setPalette(pal);
}

void Binding::SyncFont() {
  if (!control_ || !widget_) return;
  widget_->setFont(QtFont(control_->Font()));
}

void Binding::FocusWidget() {
  if (!widget_) return;
  QWidget* target = widget_->focusProxy() ? widget_->focusProxy() : widget_.data();
  if (QApplication::focusWidget() == target) return;
  Syncing([&] { target->setFocus(Qt::OtherFocusReason); });
}

void Binding::Changed(ui::Control& control, const ui::Change& change) {
  if (change.prop == ui::Prop::Destroyed) {
    // Only let go: hiding now would move the focus and raise events on a form that is
    // being destroyed.
    Detach();
    return;
  }
  if (!control_ || !widget_) {
    if (control_) Syncing([&] { OnChange(change); });
    return;
  }
  Syncing([&] {
    switch (change.prop) {
      case ui::Prop::Geometry:
      case ui::Prop::Container:
        SyncGeometry();
        SyncVisible();
        break;
      case ui::Prop::Visible:
        SyncVisible();
        break;
      case ui::Prop::Enabled:
        widget_->setEnabled(control_->Enabled());
        break;
      case ui::Prop::BackColor:
      case ui::Prop::ForeColor:
        SyncColors();
        break;
      case ui::Prop::Font:
        SyncFont();
        break;
      case ui::Prop::ToolTipText:
        widget_->setToolTip(control_->ToolTipText());
        break;
      default:
        break;
    }
    OnChange(change);
  });
}

}  // namespace qtb
