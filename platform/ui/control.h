#pragma once
// Control objects: plain C++ models of the window controls the system's forms use, with the
// original members and event orders. A form owns its controls and handles their events; it never
// sees a widget. A binding (the Qt one, or none in tests) draws them.
//
// Hooks for a binding
// -------------------
// 1. Enumeration. Form::Controls() lists every control (array elements included) in creation
//    order. Control::Kind() gives the concrete type (static_cast to it), Container() the Frame,
//    PictureBox or TabStrip that holds it (nullptr: the form itself; ContainerTab() the tab of a
//    TabStrip), Left/Top/Width/Height the geometry in twips relative to the container.
// 2. Views. A binding registers one ControlView per control (SetView). The control calls
//    ControlView::Changed after a property changes by code, with a Change telling what (Prop)
//    and where (row/col/count, node, item, control). Bulk content is read from the model: grid
//    cells (FlexGrid::TextMatrix, CellBackColorAt...), list items, tree nodes
//    (TreeView::ChildNodes, Node::RowInParent), so a binding can serve item models and never
//    needs one widget per cell. Focus requests go to Host::SetFocus.
// 3. Operator entry points. What the user does is reported through the Operator* members
//    (OperatorKey, OperatorClick, OperatorChoose, OperatorClickCell, OperatorCheckNode,
//    OperatorClickTab, Form::OperatorFocus, Form::OperatorClose...). They raise the events in the
//    original order and change the model; the model then notifies the view. A binding never
//    changes a widget's content on its own where an Operator* member does it: it swallows the
//    input when the member says the key was consumed.
// 4. The Host (host.h) shows forms and message boxes.
//
// Key codes and Shift masks are the original ones (see Key below); colours are BGR Long values
// (ToRgb converts them, including the system colours) and geometry is in twips.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ui {

class Form;
class Control;
class Node;
class ListItem;
class ColumnHeader;
class Tab;

// ---- Values --------------------------------------------------------------------------------

// A colour as a BGR Long (&H00BBGGRR). Values with the top bit set are system colours.
using Color = int32_t;
constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;
constexpr Color kSysWindowBack = static_cast<Color>(0x80000005);  // window background
constexpr Color kSysWindowText = static_cast<Color>(0x80000008);  // window text
constexpr Color kSysButtonFace = static_cast<Color>(0x8000000F);  // forms, labels, buttons
constexpr Color kSysButtonText = static_cast<Color>(0x80000012);
bool IsSystemColor(Color c);
// 0xRRGGBB of a colour; system colours map to the usual desktop values.
uint32_t ToRgb(Color c);
// The BGR Long of red, green and blue (the RGB function).
constexpr Color Rgb(int r, int g, int b) {
  return (b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF);
}

struct Font {
  QString Name = QStringLiteral("Tahoma");
  double Size = 8.25;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool operator==(const Font&) const = default;
};

// A picture is the name of an image: a file path, a Qt resource path (":/icons/x.png"), or
// "theme:" and an icon name of the desktop's icon theme ("theme:document-new"), which a binding
// draws itself when the theme has none.
using Picture = QString;

// Twips per pixel at 96 dpi, and the conversions at a given logical dpi.
constexpr int kTwipsPerInch = 1440;
inline int TwipsToPixels(int twips, double dpi = 96.0) {
  double px = twips * dpi / kTwipsPerInch;
  return static_cast<int>(px >= 0 ? px + 0.5 : px - 0.5);
}
inline int PixelsToTwips(int pixels, double dpi = 96.0) {
  double tw = pixels * kTwipsPerInch / dpi;
  return static_cast<int>(tw >= 0 ? tw + 0.5 : tw - 0.5);
}

// Key codes (KeyDown) and Shift masks.
namespace Key {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Escape = 27, Space = 32,
              PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
              Down = 40, Insert = 45, Delete = 46, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116,
              F6 = 117, F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
}
constexpr int kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;
// Mouse buttons of MouseDown.
constexpr int kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;

// The text of a caption without its "&" accelerator marks ("Ver &Lotes >" -> "Ver Lotes >";
// "&&" stays one "&"), and the accelerator character (upper case; null when none).
QString StripAccelerator(const QString& caption);
QChar AcceleratorOf(const QString& caption);

// ---- Kinds, changes, views ------------------------------------------------------------------

enum class Kind {
  Form,
  TextBox,
  ComboBox,
  ListBox,
  Label,
  CommandButton,
  Frame,
  PictureBox,
  Image,
  HScrollBar,
  FlexGrid,
  TreeView,
  ListView,
  TabStrip,
  ImageList,
};
const char* KindName(Kind k);

// What changed. Where a Change carries more, it says so here.
enum class Prop {
  Text,  // Text of a text box or combo box; Caption of form, label, button, frame
  Visible,
  Enabled,
  Geometry,   // Left/Top/Width/Height
  Container,  // Container()/ContainerTab()
  BackColor,
  ForeColor,
  Font,
  ToolTipText,
  TabIndex,
  Picture,    // Picture/Icon
  Style,      // any other look property (MaxLength, PasswordChar, Alignment, Checkboxes,
              // BorderStyle, Stretch, ImageList, FixedRows/Cols, SortKey...)
  Selection,  // SelStart/SelLength of a text; ListIndex of a list or combo
  Items,      // the whole item list of a combo/list box was replaced (AddItem, Clear...)
  Value,      // scroll bar Min/Max/Value
  // FlexGrid
  GridShape,     // Cols changed; row = Rows, col = the old Cols. Content kept.
  RowsInserted,  // row = first new row, count = how many
  RowsRemoved,   // row = first removed row, count = how many
  Cells,         // text or format of cells changed: row/col = first cell, count = rows (0: all)
  CurrentCell,   // Row/Col/RowSel/ColSel
  ColWidth,      // col = the column (-1: all)
  RowHeight,     // row = the row (-1: all)
  TopRow,        // TopRow/LeftCol
  GridReset,     // Redraw came back on after changes made while it was off: read the whole grid
                 // again (shape, cells, sizes, current cell, look)
  // TreeView
  NodeAdded,    // node = the new node
  NodeRemoved,  // node = the parent of the removed nodes (nullptr: roots); row = its former
                // position among its siblings. Sent before the removed node is destroyed.
  NodeChanged,  // node = the node (Text, Image, Expanded, Checked, Bold, ForeColor)
  NodesCleared,
  SelectedNode,  // node = the new selection (nullptr: none)
  // ListView
  Columns,       // the column headers changed
  ItemsReset,    // the list items were cleared, removed or re-sorted, or a sorted list is
                 // waiting to re-sort (further additions then send nothing: read the items)
  ItemAdded,     // item = the new item, row = its 0-based position
  ItemChanged,   // item = the item; col = the column (0 text, k sub-item; -1 several)
  SelectedItem,  // item = the new selection (nullptr: none)
  // TabStrip
  Tabs,        // the tabs changed (added, removed, caption, enabled)
  CurrentTab,  // row = the new current tab (0-based), col = the previous one
  // Form
  ControlAdded,    // control = the new control (a loaded array element)
  ControlRemoved,  // control = the control, sent before it is destroyed
  Loaded,          // the form was loaded (its Load event ran)
  Unloaded,        // the form was unloaded
  EnsureVisible,   // node/item/row to scroll into view
  Destroyed,       // the control is being destroyed: drop every pointer to it, read nothing
};

struct Change {
  Prop prop;
  int row = -1;
  int col = -1;
  int count = 0;
  const Node* node = nullptr;
  const ListItem* item = nullptr;
  Control* control = nullptr;
};

// A binding's observer of one control.
class ControlView {
 public:
  virtual ~ControlView() = default;
  virtual void Changed(Control& control, const Change& change) = 0;
};

// ---- Control --------------------------------------------------------------------------------

class Control {
 public:
  Control(Form* form, Kind kind, QString name, int index = -1);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  ui::Kind Kind() const { return kind_; }
  const QString& Name() const { return name_; }
  int Index() const { return index_; }  // position in a control array; -1 when not in one
  Form* ParentForm() const { return form_; }

  // The Frame, PictureBox or TabStrip holding this control (nullptr: the form), and for a
  // TabStrip the 0-based tab it sits on.
  Control* Container() const { return container_; }
  int ContainerTab() const { return containerTab_; }
  void SetContainer(Control* container, int tab = -1);

  // Geometry in twips, relative to the container.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { Move(v, top_, width_, height_); }
  void SetTop(int v) { Move(left_, v, width_, height_); }
  void SetWidth(int v) { Move(left_, top_, v, height_); }
  void SetHeight(int v) { Move(left_, top_, width_, v); }
  virtual void Move(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  Color BackColor() const { return backColor_; }
  void SetBackColor(Color c);
  Color ForeColor() const { return foreColor_; }
  void SetForeColor(Color c);
  const ui::Font& Font() const { return font_; }
  void SetFont(const ui::Font& f);
  const QString& ToolTipText() const { return toolTip_; }
  void SetToolTipText(const QString& t);
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& t) { tag_ = t; }
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int i);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool b) { tabStop_ = b; }

  // Whether the control can take the focus at all (labels, frames, images cannot).
  virtual bool CanFocus() const { return true; }
  // Visible and enabled, and so are its containers (and a TabStrip container shows its tab).
  bool IsReachable() const;
  // Moves the focus here: LostFocus on the control that had it, then GotFocus here, and asks
  // the Host to focus the widget. Raises 5 when the control cannot take the focus (disabled,
  // hidden, or of a kind that never takes it).
  void SetFocus();
  bool HasFocus() const;

  // Events every control may raise (a control raises the ones it has).
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void()> OnGotFocus;
  std::function<void()> OnLostFocus;
  std::function<void(int& KeyCode, int Shift)> OnKeyDown;
  std::function<void(int& KeyCode, int Shift)> OnKeyUp;
  std::function<void(int& KeyAscii)> OnKeyPress;
  std::function<void(int Button, int Shift, double X, double Y)> OnMouseDown;

  // ---- Operator entry points ----
  // A key pressed while this control has the focus: KeyDown (the form's first when KeyPreview),
  // and when not cancelled and the key carries a character (keyAscii != 0), KeyPress likewise;
  // a KeyCode or KeyAscii set to 0 cancels. Then the control's own action for the key (a text
  // box inserts the character KeyPress left, a grid moves the current cell...). Returns true
  // when the key was consumed (cancelled or done by the model), false when the widget should
  // perform its native action (caret moves, scrolling) and report the result back.
  // Enter (Esc) clicks the form's Default (Cancel) button, when it has one that can be clicked,
  // before any key event: the focused button itself takes Enter as a click.
  bool OperatorKey(int keyCode, int shift, int keyAscii = 0);
  // A key released: KeyUp (the form's first when KeyPreview).
  void OperatorKeyUp(int keyCode, int shift);
  void OperatorMouseDown(int button, int shift, double x, double y);
  // A click on the control (buttons, labels, frames, images, pictures...).
  virtual void OperatorClick();
  virtual void OperatorDblClick();

  // The binding's observer.
  void SetView(ControlView* v) { view_ = v; }
  ControlView* View() const { return view_; }

  // Copies the common properties (geometry, colours, font, tag, container...) of another
  // control of the same kind; used when a control array loads an element.
  virtual void CopyPropertiesFrom(const Control& other);

 protected:
  void Notify(const Change& c);
  void Notify(Prop p) { Notify(Change{p}); }
  // The control's own action for a key that was not cancelled; `keyAscii` is 0 for keys with
  // no character. Returns whether the key was consumed.
  virtual bool DefaultKeyAction(int keyCode, int shift, int keyAscii) { return false; }
  static void Raise(const std::function<void()>& f) {
    if (f) f();
  }

 private:
  friend class Form;
  Form* form_;
  ui::Kind kind_;
  QString name_;
  int index_;
  Control* container_ = nullptr;
  int containerTab_ = -1;
  int left_ = 0, top_ = 0, width_ = 1215, height_ = 375;
  bool visible_ = true;
  bool enabled_ = true;
  Color backColor_ = kSysButtonFace;
  Color foreColor_ = kSysButtonText;
  ui::Font font_;
  QString toolTip_;
  QString tag_;
  int tabIndex_ = 0;
  bool tabStop_ = true;
  ControlView* view_ = nullptr;
};

// ---- Control arrays ------------------------------------------------------------------------

// Controls sharing one name, told apart by Index. The form owns the elements; the array finds
// them. Load(i) creates element i at run time (a copy of the lowest element's properties,
// hidden), raising 360 when it exists; OnLoaded lets the form wire the new element's events.
template <class T>
class ControlArray {
 public:
  ControlArray(Form* form, QString name) : form_(form), name_(std::move(name)) {}

  T& operator()(int index) const;  // raises 340 when the element does not exist
  T* Find(int index) const {
    auto it = items_.find(index);
    return it == items_.end() ? nullptr : it->second;
  }
  bool Exists(int index) const { return items_.count(index) != 0; }
  int Count() const { return static_cast<int>(items_.size()); }
  int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
  int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
  // The elements in index order.
  std::vector<T*> Elements() const {
    std::vector<T*> v;
    for (auto& [i, p] : items_) v.push_back(p);
    return v;
  }
  const QString& Name() const { return name_; }

  // Creates element `index` (design time: visible, default properties).
  T& Add(int index);
  // Loads element `index` at run time: raises 360 when it exists.
  T& Load(int index);
  // Unloads element `index` (raises 340 when absent).
  void Unload(int index);

  // Called for every element created, so that the form can wire its events.
  std::function<void(T&)> OnLoaded;

 private:
  T& Create(int index, bool runtime);
  Form* form_;
  QString name_;
  std::map<int, T*> items_;
};

}  // namespace ui
