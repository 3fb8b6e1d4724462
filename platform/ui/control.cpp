/*
 * Implements the behaviour shared by every control model. Each setter stores the value and
 * notifies the registered view, but only when the value actually changes. Focus moves through the
 * owning Form, and the Host is asked to focus the widget afterwards. The operator entry points
 * raise events in order: Default/Cancel button, the form's preview, the control's own handler,
 * then DefaultKeyAction. Also holds the colour conversion, accelerator parsing and kind naming
 * helpers.
 */
#include "platform/ui/control.h"

#include "platform/runtime/err.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/host.h"
#include "platform/ui/tabstrip.h"

namespace ui {

bool IsSystemColor(Color c) {
  return (static_cast<uint32_t>(c) & 0x80000000u) != 0;
}

uint32_t ToRgb(Color c) {
  if (IsSystemColor(c)) {
    // The low byte selects the system colour. Any index not listed falls back to the button-face
    // grey.
    switch (static_cast<uint32_t>(c) & 0xFF) {
      case 0x05:
        return 0xFFFFFF;  // window
      case 0x08:
        return 0x000000;  // window text
      case 0x0D:
        return 0x0078D7;  // highlight
      case 0x0E:
        return 0xFFFFFF;  // highlight text
      case 0x0F:
        return 0xF0F0F0;  // button face
      case 0x10:
        return 0xA0A0A0;  // button shadow
      case 0x11:
        return 0x6D6D6D;  // grey text
      case 0x12:
        return 0x000000;  // button text
      case 0x18:
        return 0xFFFFE1;  // tool tip
      default:
        return 0xF0F0F0;
    }
  }
  uint32_t v = static_cast<uint32_t>(c);
  // Swaps the BGR Long to 0xRRGGBB and drops the top byte: Rgb(255,0,0) is 0x0000FF and becomes
  // 0xFF0000.
  return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

QString StripAccelerator(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // A single "&" is dropped, and "&&" emits one "&". A trailing "&" is dropped as well: "A&"
    // gives "A".
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

QChar AcceleratorOf(const QString& caption) {
  // Stopping one character early means a trailing "&" names nothing. "&&" pairs are skipped whole:
  // "A&&B &c" gives 'C'.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return {};
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Form:
      return "Form";
    case Kind::TextBox:
      return "TextBox";
    case Kind::ComboBox:
      return "ComboBox";
    case Kind::ListBox:
      return "ListBox";
    case Kind::Label:
      return "Label";
    case Kind::CommandButton:
      return "CommandButton";
    case Kind::Frame:
      return "Frame";
    case Kind::PictureBox:
      return "PictureBox";
    case Kind::Image:
      return "Image";
    case Kind::HScrollBar:
      return "HScrollBar";
    case Kind::FlexGrid:
      return "FlexGrid";
    case Kind::TreeView:
      return "TreeView";
    case Kind::ListView:
      return "ListView";
    case Kind::TabStrip:
      return "TabStrip";
    case Kind::ImageList:
      return "ImageList";
  }
  // Reached only for a value outside the listed enumerators.
  return "Control";
}

Control::Control(Form* form, ui::Kind kind, QString name, int index)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index) {}

Control::~Control() {
  // view_ is still set at this point, so the binding hears Destroyed and can drop its pointer
  // before the object goes.
  Notify(Prop::Destroyed);
}

void Control::Notify(const Change& c) {
  if (view_) view_->Changed(*this, c);
}

void Control::SetContainer(Control* container, int tab) {
  // Returning early when nothing changed keeps the view from hearing no-op changes. Every setter
  // below follows this pattern.
  if (container == container_ && tab == containerTab_) return;
  container_ = container;
  containerTab_ = tab;
  Notify(Prop::Container);
}

void Control::Move(int left, int top, int width, int height) {
  // A negative size raises before any field changes. Negative Left and Top values are accepted.
  if (width < 0 || height < 0) rt::Raise(rt::kErrInvalidProperty);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Notify(Prop::Geometry);
}

void Control::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Notify(Prop::Visible);
  // A control that disappears gives up the focus.
  if (!v && form_ && form_->ActiveControl() == this) form_->ChangeFocus(nullptr);
}

void Control::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Notify(Prop::Enabled);
}

void Control::SetBackColor(Color c) {
  if (c == backColor_) return;
  backColor_ = c;
  Notify(Prop::BackColor);
}

void Control::SetForeColor(Color c) {
  if (c == foreColor_) return;
  foreColor_ = c;
  Notify(Prop::ForeColor);
}

void Control::SetFont(const ui::Font& f) {
  if (f == font_) return;
  font_ = f;
  Notify(Prop::Font);
}

void Control::SetToolTipText(const QString& t) {
  if (t == toolTip_) return;
  toolTip_ = t;
  Notify(Prop::ToolTipText);
}

void Control::SetTabIndex(int i) {
  if (i < 0) rt::Raise(rt::kErrInvalidProperty);
  if (i == tabIndex_) return;
  tabIndex_ = i;
  Notify(Prop::TabIndex);
}

bool Control::IsReachable() const {
  // Walks up the container chain to the form level, where container_ is nullptr. A control inside
  // a TabStrip is reachable only while its tab is current.
  for (const Control* c = this; c; c = c->container_) {
    if (!c->visible_ || !c->enabled_) return false;
    if (c->containerTab_ >= 0 && c->container_ && c->container_->kind_ == ui::Kind::TabStrip) {
      auto* strip = static_cast<const TabStrip*>(c->container_);
      if (strip->CurrentTab() != c->containerTab_) return false;
    }
  }
  return true;
}

void Control::SetFocus() {
  if (!CanFocus() || !IsReachable()) {
    rt::Raise(rt::kErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
  }
  if (!form_) return;
  form_->ChangeFocus(this);
  // ChangeFocus may leave another control active. The Host is asked to focus the widget only when
  // this control really became the active one.
  if (form_->ActiveControl() == this) CurrentHost().SetFocus(*this);
}

bool Control::HasFocus() const {
  return form_ && form_->ActiveControl() == this;
}

bool Control::OperatorKey(int keyCode, int shift, int keyAscii) {
  // A disabled control consumes every key, so the widget performs no native action either.
  if (!enabled_) return true;
  Form* f = form_;
  // Command buttons skip this lookup, so a focused button handles Enter through its own key action
  // instead.
  if (f && kind_ != ui::Kind::CommandButton && (keyCode == Key::Return || keyCode == Key::Escape)) {
    if (CommandButton* b = f->ButtonFor(keyCode == Key::Return)) {
      b->OperatorPress();
      return true;
    }
  }
  // The f != this check keeps a form receiving keys itself from previewing its own event. Handlers
  // take keyCode by reference, so setting it to 0 stops everything that follows.
  if (f && f != this && f->KeyPreview() && f->OnKeyDown) {
    f->OnKeyDown(keyCode, shift);
    if (keyCode == 0) return true;
  }
  if (OnKeyDown) {
    OnKeyDown(keyCode, shift);
    if (keyCode == 0) return true;
  }
  if (keyAscii != 0) {
    if (f && f != this && f->KeyPreview() && f->OnKeyPress) {
      f->OnKeyPress(keyAscii);
      if (keyAscii == 0) return true;
    }
    if (OnKeyPress) {
      OnKeyPress(keyAscii);
      if (keyAscii == 0) return true;
    }
  }
  return DefaultKeyAction(keyCode, shift, keyAscii);
}

void Control::OperatorKeyUp(int keyCode, int shift) {
  Form* f = form_;
  if (f && f != this && f->KeyPreview() && f->OnKeyUp) {
    f->OnKeyUp(keyCode, shift);
    // A zero left by the form's KeyUp skips the control's KeyUp. Key release is not gated by
    // Enabled.
    if (keyCode == 0) return;
  }
  if (OnKeyUp) OnKeyUp(keyCode, shift);
}

void Control::OperatorMouseDown(int button, int shift, double x, double y) {
  if (!enabled_) return;
  if (OnMouseDown) OnMouseDown(button, shift, x, y);
}

void Control::OperatorClick() {
  if (!enabled_) return;
  Raise(OnClick);
}

void Control::OperatorDblClick() {
  if (!enabled_) return;
  Raise(OnDblClick);
}

void Control::CopyPropertiesFrom(const Control& o) {
  // Visibility, TabIndex, name and index are not copied, so a loaded element keeps its own. A
  // single Geometry notification covers all the copied fields.
  container_ = o.container_;
  containerTab_ = o.containerTab_;
  left_ = o.left_;
  top_ = o.top_;
  width_ = o.width_;
  height_ = o.height_;
  enabled_ = o.enabled_;
  backColor_ = o.backColor_;
  foreColor_ = o.foreColor_;
  font_ = o.font_;
  toolTip_ = o.toolTip_;
  tag_ = o.tag_;
  tabStop_ = o.tabStop_;
  Notify(Prop::Geometry);
}

}  // namespace ui
