/*
 * Holds the state and behaviour of the simple form controls as plain data. Each setter validates
 * its argument with rt::Raise, stores the value, then calls Notify with the affected property so
 * the widget can refresh. TextBox, ComboBox, ListBox and scroll bar setters raise Change or Click
 * only when the value differs. Text editing is shared: Operator* and DefaultKeyAction methods
 * capture the text, apply EditText or EditKey, then call the control's Edited to compare against
 * it. Combo and list boxes keep item strings and item data in parallel arrays that InsertItem and
 * EraseItem update together, and the image list renumbers its 1-based Index fields after each Add
 * or Remove.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/runtime/err.h"
#include "platform/ui/form.h"

namespace ui {

namespace {
constexpr long kErrBadIndex = 381;       // Invalid property array index
constexpr long kErrTextNotInList = 383;  // 'Text' property is read-only / not in the list
constexpr long kErrIndexOutOfBounds = 35600;

// Returns lo when v is below it and hi when v is above it, so Clamp(40, 0, 25) gives 25; callers
// order lo and hi with min/max first.
int Clamp(int v, int lo, int hi) {
  return std::max(lo, std::min(v, hi));
}

// Inserts `item` at `index` (-1: at the end) with item data 0; the chosen index `listIndex`
// stays on its item. 5 when the index is out of range.
void InsertItem(QStringList& items, std::vector<int32_t>& data, int& listIndex, const QString& item,
                int index) {
  // An index equal to the item count is accepted and appends, like -1: with 3 items, 3 appends and
  // 4 raises.
  if (index < -1 || index > items.size()) rt::Raise(rt::kErrInvalidCall);
  if (index == -1) index = static_cast<int>(items.size());
  items.insert(index, item);
  data.insert(data.begin() + index, 0);
  // A chosen item at or after the insertion point moves down one, so listIndex 2 becomes 3 after
  // inserting at 1; -1 (none) never moves because index is at least 0 here.
  if (listIndex >= index) ++listIndex;
}

// Removes item `index` and its data; the chosen index stays on its item, or becomes -1 when it
// was the item removed (then the result is true). 5 when the index is out of range.
bool EraseItem(QStringList& items, std::vector<int32_t>& data, int& listIndex, int index) {
  // Both arrays shrink together so data_[i] keeps belonging to items_[i].
  if (index < 0 || index >= items.size()) rt::Raise(rt::kErrInvalidCall);
  items.removeAt(index);
  data.erase(data.begin() + index);
  if (listIndex == index) {
    listIndex = -1;
    return true;
  }
  // Items after the removed one move up: listIndex 3 becomes 2 after removing item 1.
  if (listIndex > index) --listIndex;
  return false;
}

// Text the operator pastes or drops into a box: characters below 32 are keys (Enter, Tab,
// Backspace...) or cannot be typed at all, so they are dropped; a multi-line box keeps its line
// ends.
QString TypeableText(const QString& text, bool multiLine) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    // With "a\tb\r\nc", a single-line box gets "abc" and a multi-line box gets "ab\r\nc".
    if (c.unicode() < 32 && !(multiLine && (c == u'\r' || c == u'\n'))) continue;
    out += c;
  }
  return out;
}
}  // namespace

// ---- EditText ---------------------------------------------------------------------------------

bool EditText::Type(QChar ch, int maxLength) {
  // The resulting length is the text minus the selection plus one: with MaxLength 5 and "abcde", a
  // key with nothing selected is refused, but with two characters selected it replaces them.
  if (maxLength > 0 && text.size() - selLength + 1 > maxLength) return false;
  text.replace(selStart, selLength, QString(ch));
  selStart += 1;
  selLength = 0;
  return true;
}

bool EditText::Paste(const QString& s, int maxLength) {
  QString piece = s;
  if (maxLength > 0) {
    // room is what MaxLength leaves once the selection is gone: MaxLength 10, text of 8, 3
    // selected gives room 5, so at most 5 pasted characters are kept.
    qsizetype room = maxLength - (text.size() - selLength);
    // Text set by code may already exceed MaxLength, which would make room negative.
    if (room < 0) room = 0;
    piece.truncate(room);
  }
  // An empty piece still edits when it deletes a selection; only an empty paste over no selection
  // changes nothing.
  if (piece.isEmpty() && selLength == 0) return false;
  text.replace(selStart, selLength, piece);
  // The caret lands after the inserted text, with no selection left.
  selStart += static_cast<int>(piece.size());
  selLength = 0;
  return true;
}

bool EditText::Erase(bool forward) {
  // A selection is removed whole, whatever the direction.
  if (selLength > 0) {
    text.remove(selStart, selLength);
    selLength = 0;
    return true;
  }
  if (forward) {
    if (selStart >= text.size()) return false;
    text.remove(selStart, 1);
    return true;
  }
  // Backspace at the start of the text removes nothing.
  if (selStart == 0) return false;
  text.remove(selStart - 1, 1);
  selStart -= 1;
  return true;
}

// Common editing keys of text boxes and editable combos: characters, Backspace, Delete.
static bool EditKey(EditText& e, int keyCode, int keyAscii, int maxLength, bool locked,
                    bool multiLine, bool& changed) {
  // Returns whether the key was consumed; on a locked box editing keys are still consumed but
  // change nothing, and `changed` stays false.
  changed = false;
  if (keyAscii == Key::Back) {
    if (!locked) changed = e.Erase(false);
    return true;
  }
  // Enter in a multi-line box goes through Paste, so MaxLength can cut the "\r\n" down to "\r" or
  // to nothing.
  if (keyAscii == Key::Return && multiLine) {
    if (!locked) changed = e.Paste(QStringLiteral("\r\n"), maxLength);
    return true;
  }
  if (keyAscii >= 32 || (keyAscii < 0 && keyAscii != 0)) {
    // Negative codes are typed too, using their low 16 bits as the character.
    if (!locked) changed = e.Type(QChar(static_cast<char16_t>(keyAscii & 0xFFFF)), maxLength);
    return true;
  }
  if (keyAscii != 0) return true;  // other control characters insert nothing
  // Delete arrives with keyAscii 0, so it is checked only after every character case.
  if (keyCode == Key::Delete) {
    if (!locked) changed = e.Erase(true);
    return true;
  }
  return false;  // caret moves: the widget does them and reports the selection
}

// ---- TextBox ----------------------------------------------------------------------------------

TextBox::TextBox(Form* form, QString name, int index)
    : Control(form, ui::Kind::TextBox, std::move(name), index) {
  SetBackColor(kSysWindowBack);
  SetForeColor(kSysWindowText);
  Control::Move(0, 0, 1215, 285);
}

void TextBox::SetText(const QString& t) {
  if (t == edit_.text) {
    return;
  }
  // Code-set text puts the caret at the start and clears the selection.
  edit_.text = t;
  edit_.selStart = 0;
  edit_.selLength = 0;
  Notify(Prop::Text);
  Raise(OnChange);
}

void TextBox::SetMaxLength(int n) {
  // 0 means no limit, so only negative lengths are refused.
  if (n < 0) rt::Raise(rt::kErrInvalidProperty);
  maxLength_ = n;
  Notify(Prop::Style);
}

void TextBox::SetPasswordChar(QChar c) {
  passwordChar_ = c;
  Notify(Prop::Style);
}

void TextBox::SetLocked(bool b) {
  locked_ = b;
  Notify(Prop::Style);
}

void TextBox::SetDefaultContextMenu(bool b) {
  defaultContextMenu_ = b;
  Notify(Prop::Style);
}

void TextBox::SetMultiLine(bool b) {
  multiLine_ = b;
  Notify(Prop::Style);
}

void TextBox::SetAlignment(int a) {
  // Only 0, 1 and 2 are accepted.
  if (a < 0 || a > 2) rt::Raise(rt::kErrInvalidProperty);
  alignment_ = a;
  Notify(Prop::Style);
}

void TextBox::SetSelStart(int s) {
  if (s < 0) rt::Raise(rt::kErrInvalidProperty);
  // A start past the end moves the caret to the end and clears the selection.
  edit_.selStart = std::min(s, static_cast<int>(edit_.text.size()));
  edit_.selLength = 0;
  Notify(Prop::Selection);
}

void TextBox::SetSelLength(int n) {
  if (n < 0) rt::Raise(rt::kErrInvalidProperty);
  // Keeps the selection inside the text: with 10 characters and SelStart 7, asking for 5 gives 3.
  edit_.selLength = std::min(n, static_cast<int>(edit_.text.size()) - edit_.selStart);
  Notify(Prop::Selection);
}

void TextBox::SetSelText(const QString& t) {
  QString before = edit_.text;
  // MaxLength 0 makes Paste keep the whole text.
  edit_.Paste(t, 0);
  Edited(before);
}

void TextBox::Edited(const QString& before) {
  // The selection is reported even when the text is unchanged, since the caret may have moved.
  Notify(Prop::Selection);
  if (edit_.text == before) return;
  Notify(Prop::Text);
  Raise(OnChange);
}

void TextBox::OperatorPaste(const QString& text) {
  // A disabled or locked box ignores pasting entirely.
  if (!Enabled() || locked_) return;
  QString before = edit_.text;
  edit_.Paste(TypeableText(text, multiLine_), maxLength_);
  Edited(before);
}

void TextBox::OperatorSelect(int start, int length) {
  int n = static_cast<int>(edit_.text.size());
  // No Notify: the widget already shows the selection it reported.
  edit_.selStart = Clamp(start, 0, n);
  edit_.selLength = Clamp(length, 0, n - edit_.selStart);
}

bool TextBox::DefaultKeyAction(int keyCode, int shift, int keyAscii) {
  QString before = edit_.text;
  bool changed = false;
  bool consumed = EditKey(edit_, keyCode, keyAscii, maxLength_, locked_, multiLine_, changed);
  // Even a consumed key that changed nothing on a locked box reports the selection.
  if (consumed) Edited(before);
  return consumed;
}

void TextBox::CopyPropertiesFrom(const Control& other) {
  // Base properties are always copied; the TextBox ones only from another TextBox, and no Notify
  // or Change is raised.
  Control::CopyPropertiesFrom(other);
  if (other.Kind() != ui::Kind::TextBox) return;
  auto& o = static_cast<const TextBox&>(other);
  maxLength_ = o.maxLength_;
  passwordChar_ = o.passwordChar_;
  locked_ = o.locked_;
  multiLine_ = o.multiLine_;
  alignment_ = o.alignment_;
  defaultContextMenu_ = o.defaultContextMenu_;
  dataField_ = o.dataField_;
  edit_.text = o.edit_.text;
}

// ---- Item lists ---------------------------------------------------------------------------------

const QString& ItemList::Item(int i) const {
  // ItemData, SetItemData and SetList call this only for its range check before indexing.
  if (i < 0 || i >= items_.size())
    rt::Raise(kErrBadIndex, QStringLiteral("Invalid property array index"));
  return items_[i];
}

// ---- ComboBox ---------------------------------------------------------------------------------

ComboBox::ComboBox(Form* form, QString name, int index)
    : Control(form, ui::Kind::ComboBox, std::move(name), index) {
  SetBackColor(kSysWindowBack);
  SetForeColor(kSysWindowText);
  Control::Move(0, 0, 1215, 315);
}

void ComboBox::SetStyle(int s) {
  if (s < 0 || s > 2) rt::Raise(rt::kErrInvalidProperty);
  style_ = s;
  Notify(Prop::Style);
}

void ComboBox::AddItem(const QString& item, int index) {
  InsertItem(items_, data_, listIndex_, item, index);
  Notify(Prop::Items);
}

void ComboBox::RemoveItem(int index) {
  // The text of a drop-down list is its chosen item: removing that item empties it.
  if (EraseItem(items_, data_, listIndex_, index) && style_ == 2) edit_ = EditText{};
  Notify(Prop::Items);
}

void ComboBox::Clear() {
  items_.clear();
  data_.clear();
  listIndex_ = -1;
  // Text is reported only when there was text to lose; Change is not raised.
  bool hadText = !edit_.text.isEmpty();
  edit_ = EditText{};
  Notify(Prop::Items);
  if (hadText) Notify(Prop::Text);
}

void ComboBox::SetList(int i, const QString& text) {
  // Range check only: raises 381 before items_ is indexed.
  Item(i);
  items_[i] = text;
  Notify(Prop::Items);
}

int32_t ComboBox::ItemData(int i) const {
  Item(i);
  return data_[i];
}

void ComboBox::SetItemData(int i, int32_t v) {
  Item(i);
  data_[i] = v;
}

void ComboBox::SetListIndex(int i) {
  // -1 is accepted and deselects.
  if (i < -1 || i >= items_.size()) rt::Raise(rt::kErrInvalidProperty);
  if (i == listIndex_) return;
  listIndex_ = i;
  // The text follows the chosen item; -1 empties it.
  edit_.text = i >= 0 ? items_[i] : QString();
  edit_.selStart = 0;
  edit_.selLength = 0;
  Notify(Prop::Selection);
  Notify(Prop::Text);
  // A code-set ListIndex raises Click, not Change, even though the text changed.
  Raise(OnClick);
}

void ComboBox::SetText(const QString& t) {
  if (style_ == 2) {
    // indexOf finds the first item with that text; empty text that is not an item gives -1, which
    // deselects.
    qsizetype i = items_.indexOf(t);
    if (i < 0 && !t.isEmpty()) rt::Raise(kErrTextNotInList, QStringLiteral("Text not in the list"));
    SetListIndex(static_cast<int>(i));
    return;
  }
  if (t == edit_.text) return;
  edit_.text = t;
  edit_.selStart = 0;
  edit_.selLength = 0;
  // In the editable styles ListIndex follows the first item with exactly this text, or -1.
  listIndex_ = static_cast<int>(items_.indexOf(t));
  Notify(Prop::Text);
  Notify(Prop::Selection);
  Raise(OnChange);
}

void ComboBox::SetSelStart(int s) {
  if (s < 0) rt::Raise(rt::kErrInvalidProperty);
  edit_.selStart = std::min(s, static_cast<int>(edit_.text.size()));
  edit_.selLength = 0;
  Notify(Prop::Selection);
}

void ComboBox::SetSelLength(int n) {
  if (n < 0) rt::Raise(rt::kErrInvalidProperty);
  edit_.selLength = std::min(n, static_cast<int>(edit_.text.size()) - edit_.selStart);
  Notify(Prop::Selection);
}

void ComboBox::Edited(const QString& before) {
  Notify(Prop::Selection);
  if (edit_.text == before) return;
  // Typing leaves the list position only when the text is an item.
  listIndex_ = static_cast<int>(items_.indexOf(edit_.text));
  Notify(Prop::Text);
  Raise(OnChange);
}

void ComboBox::OperatorChoose(int i) {
  if (!Enabled() || i < 0 || i >= items_.size()) return;
  // Covers the case where the index matches but typed text differs from the item.
  if (i == listIndex_ && edit_.text == items_[i]) {
    Raise(OnClick);  // choosing the same item again still clicks
    return;
  }
  // Because -2 never equals a valid i, SetListIndex always proceeds: it restores the item's text,
  // resets the selection and raises Click.
  listIndex_ = -2;  // force the change
  SetListIndex(i);
}

void ComboBox::OperatorPaste(const QString& text) {
  // A drop-down list (style 2) takes no pasted text.
  if (!Enabled() || locked_ || style_ == 2) return;
  QString before = edit_.text;
  edit_.Paste(TypeableText(text, false), maxLength_);
  Edited(before);
}

void ComboBox::OperatorSelect(int start, int length) {
  int n = static_cast<int>(edit_.text.size());
  edit_.selStart = Clamp(start, 0, n);
  edit_.selLength = Clamp(length, 0, n - edit_.selStart);
}

void ComboBox::OperatorDropDown() {
  Raise(OnDropDown);
}

bool ComboBox::DefaultKeyAction(int keyCode, int shift, int keyAscii) {
  // Up and Down work in every style, before the style 2 check; from -1, both Up (max(0, -2)) and
  // Down choose item 0.
  if (keyAscii == 0 && (keyCode == Key::Up || keyCode == Key::Down)) {
    if (items_.isEmpty()) return true;
    int i = keyCode == Key::Up ? std::max(0, listIndex_ - 1)
                               : std::min(static_cast<int>(items_.size()) - 1, listIndex_ + 1);
    // At the first or last item the key is consumed without a Click.
    if (i != listIndex_) SetListIndex(i);
    return true;
  }
  // Characters are consumed without editing; keys without a character go back to the caller.
  if (style_ == 2) return keyAscii != 0;  // a drop-down list takes no typing
  QString before = edit_.text;
  bool changed = false;
  // Passing multiLine false makes Enter a consumed control character that inserts nothing.
  bool consumed = EditKey(edit_, keyCode, keyAscii, maxLength_, locked_, false, changed);
  if (consumed) Edited(before);
  return consumed;
}

void ComboBox::CopyPropertiesFrom(const Control& other) {
  // Only Style, MaxLength and Locked are copied; items, data and text are not.
  Control::CopyPropertiesFrom(other);
  if (other.Kind() != ui::Kind::ComboBox) return;
  auto& o = static_cast<const ComboBox&>(other);
  style_ = o.style_;
  maxLength_ = o.maxLength_;
  locked_ = o.locked_;
}

// ---- ListBox ----------------------------------------------------------------------------------

ListBox::ListBox(Form* form, QString name, int index)
    : Control(form, ui::Kind::ListBox, std::move(name), index) {
  SetBackColor(kSysWindowBack);
  SetForeColor(kSysWindowText);
}

void ListBox::AddItem(const QString& item, int index) {
  InsertItem(items_, data_, listIndex_, item, index);
  Notify(Prop::Items);
}

void ListBox::RemoveItem(int index) {
  // The removal flag is not needed, since a list box's Text is derived from listIndex_.
  EraseItem(items_, data_, listIndex_, index);
  Notify(Prop::Items);
}

void ListBox::Clear() {
  items_.clear();
  data_.clear();
  listIndex_ = -1;
  // The top row goes back to the first item with the list.
  topIndex_ = 0;
  Notify(Prop::Items);
}

int32_t ListBox::ItemData(int i) const {
  Item(i);
  return data_[i];
}

void ListBox::SetItemData(int i, int32_t v) {
  Item(i);
  data_[i] = v;
}

void ListBox::SetListIndex(int i) {
  if (i < -1 || i >= items_.size()) rt::Raise(rt::kErrInvalidProperty);
  if (i == listIndex_) return;
  listIndex_ = i;
  Notify(Prop::Selection);
  Raise(OnClick);
}

QString ListBox::Text() const {
  // Derived from the selection each time rather than stored.
  return listIndex_ >= 0 ? items_[listIndex_] : QString();
}

void ListBox::SetTopIndex(int i) {
  // An empty list accepts any non-negative top index; otherwise it must name an existing item.
  if (i < 0 || (i >= items_.size() && !items_.isEmpty())) rt::Raise(rt::kErrInvalidProperty);
  topIndex_ = i;
  Notify(Prop::TopRow);
}

void ListBox::OperatorClickItem(int i) {
  if (!Enabled() || i < 0 || i >= items_.size()) return;
  // Click is raised even when the clicked item was already selected.
  if (i != listIndex_) {
    listIndex_ = i;
    Notify(Prop::Selection);
  }
  Raise(OnClick);
}

void ListBox::OperatorDblClickItem(int i) {
  if (!Enabled() || i < 0 || i >= items_.size()) return;
  // DblClick always follows a Click on the same item.
  OperatorClickItem(i);
  Raise(OnDblClick);
}

bool ListBox::DefaultKeyAction(int keyCode, int shift, int keyAscii) {
  // Character keys and empty lists are left to the caller.
  if (keyAscii != 0 || items_.isEmpty()) return false;
  int last = static_cast<int>(items_.size()) - 1;
  int i;
  switch (keyCode) {
    case Key::Up:
      // From -1 (none), Up gives max(0, -2) = 0.
      i = std::max(0, listIndex_ - 1);
      break;
    case Key::Down:
      i = std::min(last, listIndex_ + 1);
      break;
    case Key::Home:
      i = 0;
      break;
    case Key::End:
      i = last;
      break;
    default:
      return false;
  }
  // SetListIndex raises Click only when the index moves, so Up on item 0 is consumed silently.
  SetListIndex(i);
  return true;
}

// ---- Label, CommandButton, Frame, PictureBox, Image ---------------------------------------------

Label::Label(Form* form, QString name, int index)
    : Control(form, ui::Kind::Label, std::move(name), index) {
  SetTabStop(false);
}

void Label::SetCaption(const QString& c) {
  if (c == caption_) return;
  caption_ = c;
  Notify(Prop::Text);
}
void Label::SetAlignment(int a) {
  if (a < 0 || a > 2) rt::Raise(rt::kErrInvalidProperty);
  alignment_ = a;
  Notify(Prop::Style);
}
void Label::SetAutoSize(bool b) {
  autoSize_ = b;
  Notify(Prop::Style);
}
void Label::SetWordWrap(bool b) {
  wordWrap_ = b;
  Notify(Prop::Style);
}
void Label::SetBackStyle(int s) {
  // BackStyle and BorderStyle values are stored without a range check.
  backStyle_ = s;
  Notify(Prop::Style);
}
void Label::SetBorderStyle(int s) {
  borderStyle_ = s;
  Notify(Prop::Style);
}
void Label::SetPicture(const Picture& p) {
  picture_ = p;
  Notify(Prop::Picture);
}
void Label::CopyPropertiesFrom(const Control& other) {
  Control::CopyPropertiesFrom(other);
  if (other.Kind() != ui::Kind::Label) return;
  auto& o = static_cast<const Label&>(other);
  caption_ = o.caption_;
  alignment_ = o.alignment_;
  autoSize_ = o.autoSize_;
  wordWrap_ = o.wordWrap_;
  backStyle_ = o.backStyle_;
  borderStyle_ = o.borderStyle_;
  picture_ = o.picture_;
}

CommandButton::CommandButton(Form* form, QString name, int index)
    : Control(form, ui::Kind::CommandButton, std::move(name), index) {}

void CommandButton::SetCaption(const QString& c) {
  if (c == caption_) return;
  caption_ = c;
  Notify(Prop::Text);
}
void CommandButton::SetDefault(bool b) {
  default_ = b;
  Notify(Prop::Style);
}
void CommandButton::SetCancel(bool b) {
  cancel_ = b;
  Notify(Prop::Style);
}
void CommandButton::SetValue(bool v) {
  // false does nothing; each true clicks again.
  if (v) Raise(OnClick);
}
void CommandButton::OperatorClick() {
  if (!IsReachable()) return;
  if (Form* f = ParentForm()) {
    // The focus moves first, so LostFocus and GotFocus handlers run before Click.
    f->OperatorFocus(this);
    if (!IsReachable()) return;  // a LostFocus handler disabled or hid it
  }
  Raise(OnClick);
}

void CommandButton::OperatorPress() {
  // Unlike OperatorClick, the focus does not move.
  if (!IsReachable()) return;
  Raise(OnClick);
}
bool CommandButton::DefaultKeyAction(int keyCode, int shift, int keyAscii) {
  // Space and Enter arrive as keyAscii, so keyCode is not consulted.
  if (keyAscii == Key::Space || keyAscii == Key::Return) {
    OperatorPress();
    return true;
  }
  return false;
}
void CommandButton::CopyPropertiesFrom(const Control& other) {
  Control::CopyPropertiesFrom(other);
  if (other.Kind() != ui::Kind::CommandButton) return;
  // Only the caption is copied; Default and Cancel are not.
  caption_ = static_cast<const CommandButton&>(other).caption_;
}

Frame::Frame(Form* form, QString name, int index)
    : Control(form, ui::Kind::Frame, std::move(name), index) {
  SetTabStop(false);
}
void Frame::SetCaption(const QString& c) {
  if (c == caption_) return;
  caption_ = c;
  Notify(Prop::Text);
}
void Frame::SetBorderStyle(int s) {
  borderStyle_ = s;
  Notify(Prop::Style);
}

PictureBox::PictureBox(Form* form, QString name, int index)
    : Control(form, ui::Kind::PictureBox, std::move(name), index) {}
void PictureBox::SetPicture(const Picture& p) {
  picture_ = p;
  Notify(Prop::Picture);
}
void PictureBox::SetBorderStyle(int s) {
  borderStyle_ = s;
  Notify(Prop::Style);
}
void PictureBox::SetAutoSize(bool b) {
  autoSize_ = b;
  Notify(Prop::Style);
}

Image::Image(Form* form, QString name, int index)
    : Control(form, ui::Kind::Image, std::move(name), index) {
  SetTabStop(false);
}
void Image::SetPicture(const Picture& p) {
  picture_ = p;
  Notify(Prop::Picture);
}
void Image::SetStretch(bool b) {
  stretch_ = b;
  Notify(Prop::Style);
}

// ---- HScrollBar -------------------------------------------------------------------------------

HScrollBar::HScrollBar(Form* form, QString name, int index)
    : Control(form, ui::Kind::HScrollBar, std::move(name), index) {}

static void Check16(int v) {
  // Bounds of a signed 16-bit value; anything outside raises.
  if (v < -32768 || v > 32767) rt::Raise(rt::kErrInvalidProperty);
}

void HScrollBar::SetMin(int v) {
  Check16(v);
  min_ = v;
  Notify(Prop::Value);
  // Min may exceed Max, so the range is ordered first; with Min 100, Max 0 and Value 150, Value is
  // pulled to 100 through SetValue, which raises Change.
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  if (value_ < lo || value_ > hi) SetValue(Clamp(value_, lo, hi));
}

void HScrollBar::SetMax(int v) {
  Check16(v);
  max_ = v;
  Notify(Prop::Value);
  // Same reordering as SetMin: the value is kept inside whichever bound is lower.
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  if (value_ < lo || value_ > hi) SetValue(Clamp(value_, lo, hi));
}

void HScrollBar::SetValue(int v) {
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  // Code outside the range raises, while the Operator* methods clamp instead.
  if (v < lo || v > hi) rt::Raise(rt::kErrInvalidProperty);
  if (v == value_) return;
  value_ = v;
  Notify(Prop::Value);
  Raise(OnChange);
}

void HScrollBar::OperatorScroll(int value) {
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  // Out-of-range drags are clamped, and Scroll is raised on every call even when the value is
  // unchanged.
  value_ = Clamp(value, lo, hi);
  Notify(Prop::Value);
  Raise(OnScroll);
}

void HScrollBar::OperatorSetValue(int value) {
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  // A release outside the range is clamped; Change is raised only when the value moves.
  value = Clamp(value, lo, hi);
  if (value == value_) return;
  value_ = value;
  Notify(Prop::Value);
  Raise(OnChange);
}

// ---- ImageList --------------------------------------------------------------------------------

ImageList::ImageList(Form* form, QString name, int index)
    : Control(form, ui::Kind::ImageList, std::move(name), index) {
  // Hidden and out of the tab order.
  SetVisible(false);
  SetTabStop(false);
}

ListImage& ImageList::Add(int index, const QString& key, const Picture& picture) {
  // An empty key may repeat; a non-empty one must be unique.
  if (!key.isEmpty() && Find(key)) rt::Raise(rt::kErrKeyExists);
  int n = Count();
  // Both 0 and Count + 1 append; 1..Count insert before that 1-based position, so with 3 images
  // index 2 gives pos 1.
  if (index < 0 || index > n + 1)
    rt::Raise(kErrIndexOutOfBounds, QStringLiteral("Index out of bounds"));
  int pos = index == 0 ? n : index - 1;
  auto img = std::make_unique<ListImage>();
  img->Key = key;
  img->picture = picture;
  // The reference stays valid after the move, since unique_ptr keeps the image at the same address
  // as the vector grows.
  ListImage& ref = *img;
  images_.insert(images_.begin() + pos, std::move(img));
  // Every image after pos gets its new 1-based Index.
  Renumber();
  Notify(Prop::Items);
  return ref;
}

void ImageList::Clear() {
  images_.clear();
  Notify(Prop::Items);
}

ListImage& ImageList::Item(int i) {
  if (i < 1 || i > Count()) rt::Raise(kErrIndexOutOfBounds, QStringLiteral("Index out of bounds"));
  return *images_[i - 1];
}

const ListImage& ImageList::Item(int i) const {
  // The const overload reuses the checked lookup, which does not modify the list.
  return const_cast<ImageList*>(this)->Item(i);
}

ListImage& ImageList::Item(const QString& key) {
  for (auto& p : images_) {
    if (p->Key == key) return *p;
  }
  rt::Raise(rt::kErrNodeKeyNotFound, QStringLiteral("Element not found"));
}

const ListImage* ImageList::Find(const QString& key) const {
  for (auto& p : images_) {
    if (p->Key == key) return p.get();
  }
  return nullptr;
}

void ImageList::Remove(int i) {
  // Range check only: raises 35600 before erasing.
  Item(i);
  images_.erase(images_.begin() + (i - 1));
  Renumber();
  Notify(Prop::Items);
}

void ImageList::Renumber() {
  // Each Index equals its vector position plus one.
  for (size_t i = 0; i < images_.size(); ++i) images_[i]->Index = static_cast<int>(i) + 1;
}

}  // namespace ui
