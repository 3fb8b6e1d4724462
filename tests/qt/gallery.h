#pragma once
// A form holding one control of every kind, filled with sample data, to look at.

#include "platform/ui/ui.h"

namespace qttest {

class GalleryForm : public ui::Form {
 public:
  // `iconPath` is a small picture used by the image, the picture box and the tree.
  explicit GalleryForm(const QString& iconPath);

  ui::Label* label;
  ui::TextBox* text;
  ui::TextBox* password;
  ui::ComboBox* combo;
  ui::ListBox* list;
  ui::CommandButton* button;
  ui::Frame* frame;
  ui::PictureBox* picture;
  ui::Image* image;
  ui::HScrollBar* scroll;
  ui::FlexGrid* grid;
  ui::TreeView* tree;
  ui::ListView* listView;
  ui::TabStrip* tabs;
  ui::ImageList* images;
};

// Writes a 16x16 picture (a coloured square) to `path`.
bool WriteSampleIcon(const QString& path);

}  // namespace qttest
