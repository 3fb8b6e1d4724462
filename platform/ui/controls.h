#pragma once
// The simple controls: text box, combo box, list box, label, command button, frame, picture box,
// image, horizontal scroll bar and image list.

#include <QString>
#include <QStringList>
#include <unordered_map>

#include "platform/ui/control.h"

namespace ui {

// The text being edited in a text box or an editable combo box, with its selection. Typing
// goes through Type/Erase (which respect MaxLength); code sets Text freely.
struct EditText {
  QString text;
  int selStart = 0;
  int selLength = 0;
  // Inserts `ch` in place of the selection; false (nothing changes) when MaxLength (> 0) would
  // be exceeded.
  bool Type(QChar ch, int maxLength);
  // Inserts a pasted text in place of the selection, cut to fit MaxLength.
  bool Paste(const QString& s, int maxLength);
  // Backspace (forward = false) or Delete (forward = true): removes the selection or one
  // character. False when nothing was removed.
  bool Erase(bool forward);
};

class TextBox : public Control {
 public:
  TextBox(Form* form, QString name, int index = -1);

  const QString& Text() const { return edit_.text; }
  // Setting the text by code raises Change when it differs; MaxLength does not apply. The caret
  // goes to the start, as in the original.
  void SetText(const QString& t);
  int MaxLength() const { return maxLength_; }  // 0: no limit
  void SetMaxLength(int n);
  QChar PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(QChar c);
  bool Locked() const { return locked_; }
  void SetLocked(bool b);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool b);
  int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
  void SetAlignment(int a);
  // False when the form handles the box's right click itself (it opens a lookup): the binding
  // then shows no edit menu of its own after the MouseDown.
  bool DefaultContextMenu() const { return defaultContextMenu_; }
  void SetDefaultContextMenu(bool b);
  const QString& DataField() const { return dataField_; }
  void SetDataField(const QString& f) { dataField_ = f; }
  // The selection; out-of-range values are clamped (a negative one raises 380).
  int SelStart() const { return edit_.selStart; }
  void SetSelStart(int s);
  int SelLength() const { return edit_.selLength; }
  void SetSelLength(int n);
  QString SelText() const { return edit_.text.mid(edit_.selStart, edit_.selLength); }
  // Replaces the selection by code (no MaxLength); raises Change when the text changes.
  void SetSelText(const QString& t);

  std::function<void()> OnChange;

  // The operator pasted or otherwise edited: the selection is replaced by `text` without its
  // characters below 32 (a multi-line box keeps CR and LF), cut to MaxLength; raises Change.
  void OperatorPaste(const QString& text);
  // The operator moved the caret or the selection in the widget (no event).
  void OperatorSelect(int start, int length);

  void CopyPropertiesFrom(const Control& other) override;

 protected:
  bool DefaultKeyAction(int keyCode, int shift, int keyAscii) override;

 private:
  void Edited(const QString& before);
  EditText edit_;
  int maxLength_ = 0;
  QChar passwordChar_;
  bool locked_ = false;
  bool multiLine_ = false;
  int alignment_ = 0;
  bool defaultContextMenu_ = true;
  QString dataField_;
};

// Items of a list box or combo box.
class ItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const QString& Item(int i) const;  // raises 381 out of range
  const QStringList& All() const { return items_; }

 protected:
  QStringList items_;
  std::vector<int32_t> data_;
};

class ComboBox : public Control, public ItemList {
 public:
  ComboBox(Form* form, QString name, int index = -1);

  // 0 drop-down combo (editable), 1 simple combo, 2 drop-down list.
  int Style() const { return style_; }
  void SetStyle(int s);

  void AddItem(const QString& item, int index = -1);  // raises 5 when index is out of range
  void RemoveItem(int index);
  void Clear();  // items and text
  QString List(int i) const { return Item(i); }
  void SetList(int i, const QString& text);
  int ListCount() const { return Count(); }
  int32_t ItemData(int i) const;
  void SetItemData(int i, int32_t v);
  // The chosen item (-1 none). Setting it by code raises Click (when it changes) and shows the
  // item's text; 380 when out of range.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int i);

  const QString& Text() const { return edit_.text; }
  // Setting the text by code raises Change when it differs (drop-down list: selects the item
  // with that text, 383 when none).
  void SetText(const QString& t);
  int SelStart() const { return edit_.selStart; }
  void SetSelStart(int s);
  int SelLength() const { return edit_.selLength; }
  void SetSelLength(int n);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n) { maxLength_ = n; }
  bool Locked() const { return locked_; }
  void SetLocked(bool b) { locked_ = b; }

  std::function<void()> OnChange;
  std::function<void()> OnDropDown;

  // The operator chose item `i` from the list: ListIndex and Text follow, Click.
  void OperatorChoose(int i);
  // As TextBox::OperatorPaste (single-line: every character below 32 is dropped).
  void OperatorPaste(const QString& text);
  void OperatorSelect(int start, int length);
  void OperatorDropDown();

  void CopyPropertiesFrom(const Control& other) override;

 protected:
  bool DefaultKeyAction(int keyCode, int shift, int keyAscii) override;

 private:
  void Edited(const QString& before);
  int style_ = 0;
  int listIndex_ = -1;
  EditText edit_;
  int maxLength_ = 0;
  bool locked_ = false;
};

class ListBox : public Control, public ItemList {
 public:
  ListBox(Form* form, QString name, int index = -1);

  void AddItem(const QString& item, int index = -1);
  void RemoveItem(int index);
  void Clear();
  QString List(int i) const { return Item(i); }
  int ListCount() const { return Count(); }
  int32_t ItemData(int i) const;
  void SetItemData(int i, int32_t v);
  // The selected item (-1 none). Setting it by code raises Click when it changes; 380 when
  // out of range.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int i);
  // The selected item's text ("" when none).
  QString Text() const;
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int i);

  // The operator clicked item `i`: ListIndex, Click. A double click adds DblClick.
  void OperatorClickItem(int i);
  void OperatorDblClickItem(int i);

 protected:
  // Up/Down/Home/End move the selection after KeyDown.
  bool DefaultKeyAction(int keyCode, int shift, int keyAscii) override;

 private:
  int listIndex_ = -1;
  int topIndex_ = 0;
};

class Label : public Control {
 public:
  Label(Form* form, QString name, int index = -1);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& c);
  int Alignment() const { return alignment_; }
  void SetAlignment(int a);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool b);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool b);
  int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
  void SetBackStyle(int s);
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int s);
  // A picture drawn before the caption, greyed with it when the label is disabled (the
  // toolbar's buttons); none by default.
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& p);
  bool CanFocus() const override { return false; }
  void CopyPropertiesFrom(const Control& other) override;

 private:
  QString caption_;
  Picture picture_;
  int alignment_ = 0;
  bool autoSize_ = false;
  bool wordWrap_ = false;
  int backStyle_ = 1;
  int borderStyle_ = 0;
};

class CommandButton : public Control {
 public:
  CommandButton(Form* form, QString name, int index = -1);
  // The caption, "&" marking the accelerator.
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& c);
  bool Default() const { return default_; }  // Enter clicks it
  void SetDefault(bool b);
  bool Cancel() const { return cancel_; }  // Esc clicks it
  void SetCancel(bool b);
  // Setting Value to true by code clicks the button.
  void SetValue(bool v);

  // A click (mouse or accelerator): the button takes the focus (LostFocus of the control that
  // had it, GotFocus), then Click. Nothing when disabled or hidden.
  void OperatorClick() override;
  // Enter or Esc pressed elsewhere on the form for the Default or Cancel button: Click, the
  // focus stays where it is.
  void OperatorPress();
  void CopyPropertiesFrom(const Control& other) override;

 protected:
  // Space and Enter click the button.
  bool DefaultKeyAction(int keyCode, int shift, int keyAscii) override;

 private:
  QString caption_;
  bool default_ = false;
  bool cancel_ = false;
};

// A frame groups controls (they name it as Container).
class Frame : public Control {
 public:
  Frame(Form* form, QString name, int index = -1);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& c);
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int s);
  bool CanFocus() const override { return false; }

 private:
  QString caption_;
  int borderStyle_ = 1;
};

// A picture box shows a picture and can hold controls.
class PictureBox : public Control {
 public:
  PictureBox(Form* form, QString name, int index = -1);
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& p);
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int s);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool b);

 private:
  Picture picture_;
  int borderStyle_ = 1;
  bool autoSize_ = false;
};

class Image : public Control {
 public:
  Image(Form* form, QString name, int index = -1);
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& p);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool b);
  bool CanFocus() const override { return false; }

 private:
  Picture picture_;
  bool stretch_ = false;
};

class HScrollBar : public Control {
 public:
  HScrollBar(Form* form, QString name, int index = -1);
  // Min, Max and Value are 16-bit; setting Value outside Min..Max raises 380.
  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Value() const { return value_; }
  // Raises Change when the value changes.
  void SetValue(int v);
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int v) { smallChange_ = v; }
  int LargeChange() const { return largeChange_; }
  void SetLargeChange(int v) { largeChange_ = v; }

  std::function<void()> OnChange;
  std::function<void()> OnScroll;

  // The operator dragged the thumb (Scroll) or released it at a value (Change).
  void OperatorScroll(int value);
  void OperatorSetValue(int value);

 private:
  int min_ = 0, max_ = 32767, value_ = 0, smallChange_ = 1, largeChange_ = 1;
};

// ---- ImageList ------------------------------------------------------------------------------

struct ListImage {
  int Index = 0;  // 1-based
  QString Key;
  QString Tag;
  Picture picture;
};

class ImageList : public Control {
 public:
  ImageList(Form* form, QString name, int index = -1);
  int ImageWidth() const { return imageWidth_; }
  void SetImageWidth(int v) { imageWidth_ = v; }
  int ImageHeight() const { return imageHeight_; }
  void SetImageHeight(int v) { imageHeight_ = v; }

  // ListImages: Add(index (0: at the end), key, picture); keys unique (457 on a repeat).
  ListImage& Add(int index, const QString& key, const Picture& picture);
  void Clear();
  int Count() const { return static_cast<int>(images_.size()); }
  // 1-based; raises 35600 when out of range.
  ListImage& Item(int i);
  const ListImage& Item(int i) const;
  // By key; raises 35601 when unknown.
  ListImage& Item(const QString& key);
  // nullptr when unknown.
  const ListImage* Find(const QString& key) const;
  void Remove(int i);
  bool CanFocus() const override { return false; }

 private:
  void Renumber();
  int imageWidth_ = 16, imageHeight_ = 16;
  std::vector<std::unique_ptr<ListImage>> images_;
};

}  // namespace ui
