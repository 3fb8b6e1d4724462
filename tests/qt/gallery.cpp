/*
 * Builds a sample form that holds one control of each kind, filled with sample data, so the whole
 * set can be drawn and checked. The constructor adds each control with Add, keeps its pointer in
 * the matching member, then sets position, size and contents. Some controls are placed inside a
 * frame or a tab through SetContainer. The image, picture box and image list all load the picture
 * at iconPath, which WriteSampleIcon produces beforehand.
 */
#include "gallery.h"

#include <QImage>
#include <QPainter>

namespace qttest {

// Draws on a transparent 16x16 canvas: a blue box with a darker outline and a yellow strip across
// its top edge. Returns false if the PNG cannot be written.
bool WriteSampleIcon(const QString& path) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setBrush(QColor(0, 120, 215));
  p.setPen(QColor(0, 60, 120));
  p.drawRect(1, 3, 13, 10);
  p.fillRect(3, 1, 6, 3, QColor(255, 200, 0));
  // Ends painting before the image is saved.
  p.end();
  return img.save(path, "PNG");
}

GalleryForm::GalleryForm(const QString& iconPath) : ui::Form("frmGaleria") {
  SetCaption("Galería de controles");
  Move(0, 0, 12600, 8400);

  label = &Add<ui::Label>("lblEncabezado");
  label->Move(240, 180, 3600, 285);
  label->SetCaption("&Posición de origen:");
  ui::Font bold;
  bold.Bold = true;
  label->SetFont(bold);

  text = &Add<ui::TextBox>("TxtFields", 0);
  text->Move(240, 480, 2400, 315);
  text->SetText("A-01-02");
  text->SetBackColor(0xFFFF00);  // cyan, as a focused search box
  // Tab indexes 0 to 4 set the focus order: text box, password, combo, button, list.
  text->SetTabIndex(0);

  password = &Add<ui::TextBox>("txtPassword");
  password->Move(2760, 480, 1560, 315);
  password->SetPasswordChar('*');
  password->SetText("secreto");
  password->SetTabIndex(1);

  combo = &Add<ui::ComboBox>("CmbLista");
  combo->Move(240, 900, 2400, 315);
  for (const char* s : {"Unidades", "Cajas", "Pallets"}) combo->AddItem(s);
  // List indexes start at 0, so this selects "Cajas".
  combo->SetListIndex(1);
  combo->SetTabIndex(2);

  button = &Add<ui::CommandButton>("CmdAceptar");
  button->Move(2760, 900, 1560, 375);
  button->SetCaption("Ver &Lotes >");
  button->SetToolTipText("Muestra los lotes de la posición");
  button->SetTabIndex(3);

  list = &Add<ui::ListBox>("lstBases");
  list->Move(240, 1380, 2400, 1200);
  for (const char* s : {"QUARNEL_CENTRAL", "QUARNEL_NORTE", "QUARNEL_SUR"}) list->AddItem(s);
  list->SetListIndex(0);
  list->SetTabIndex(4);

  frame = &Add<ui::Frame>("FrmHelp");
  frame->Move(2760, 1380, 1560, 1200);
  frame->SetCaption("Ayuda");
  image = &Add<ui::Image>("ImgHelp");
  // Once in the frame, the image and the label below it are positioned inside the frame.
  image->SetContainer(frame);
  image->Move(120, 300, 240, 240);
  image->SetPicture(iconPath);
  auto& help = Add<ui::Label>("lblHelp");
  help.SetContainer(frame);
  help.Move(420, 300, 1080, 600);
  help.SetCaption("F2 edita");

  picture = &Add<ui::PictureBox>("picFields");
  picture->Move(240, 2700, 4080, 480);
  picture->SetPicture(iconPath);
  scroll = &Add<ui::HScrollBar>("HScroll1");
  scroll->Move(240, 3240, 4080, 255);
  scroll->SetMax(100);
  scroll->SetValue(30);

  grid = &Add<ui::FlexGrid>("GridLoteOrigen");
  grid->Move(4560, 180, 7700, 2000);
  // Four columns by six rows. Row 0 holds the headings and column 0 the row numbers. For r = 3 the
  // lot is "L1003" and the quantity 3 * 12.5 = "37.50".
  grid->SetCols(4);
  grid->SetRows(6);
  const char* heads[] = {"", "Lote", "Vencimiento", "Cantidad"};
  for (int c = 0; c < 4; ++c) grid->SetTextMatrix(0, c, heads[c]);
  for (int r = 1; r < 6; ++r) {
    grid->SetTextMatrix(r, 0, QString::number(r));
    grid->SetTextMatrix(r, 1, QString("L%1").arg(1000 + r));
    grid->SetTextMatrix(r, 2, QString("1%1/12/2026").arg(r));
    grid->SetTextMatrix(r, 3, QString::number(r * 12.5, 'f', 2));
  }
  grid->SetColWidth(0, 300);
  grid->SetColWidth(2, 1500);
  // SetRow and SetCol choose the current cell that SetCellBackColor paints. This one is the lot
  // L1002; the next is the quantity in row 3.
  grid->SetRow(2);
  grid->SetCol(1);
  grid->SetCellBackColor(0x54FF);  // orange
  grid->SetRow(3);
  grid->SetCol(3);
  grid->SetCellBackColor(0xC0C0C0);  // grey

  images = &Add<ui::ImageList>("ImageList1");
  // The image list gets no widget of its own; the tree refers to its picture by image number 1.
  images->Add(0, "pos", iconPath);

  tree = &Add<ui::TreeView>("TreeView1");
  tree->Move(4560, 2300, 3700, 2700);
  // The image list is attached before nodes are added with image 1.
  tree->SetImageList(images);
  tree->SetLineStyle(1);
  tree->SetCheckboxes(true);
  // Each node names its relative's key, so a parent must be added before its children: D1 holds S1
  // and S2, and S1 holds P1 and P2.
  tree->Nodes().Add("", ui::tvwLast, "D1", "Depósito central", 1);
  tree->Nodes().Add("D1", ui::tvwChild, "S1", "Sector A", 1);
  tree->Nodes().Add("S1", ui::tvwChild, "P1", "A-01-01", 1);
  tree->Nodes().Add("S1", ui::tvwChild, "P2", "A-01-02", 1);
  tree->Nodes().Add("D1", ui::tvwChild, "S2", "Sector B", 1);
  // Expanding D1 and S1 makes the checked P2 visible.
  tree->Nodes().Item("D1").SetExpanded(true);
  tree->Nodes().Item("S1").SetExpanded(true);
  tree->Nodes().Item("P2").SetChecked(true);

  listView = &Add<ui::ListView>("ListView1");
  listView->Move(8400, 2300, 3860, 2700);
  listView->SetCheckboxes(true);
  listView->SetFullRowSelect(true);
  listView->ColumnHeaders().Add(0, "", "Código", 1000);
  listView->ColumnHeaders().Add(0, "", "Descripción", 1800);
  listView->ColumnHeaders().Add(0, "", "Stock", 800, 1);
  const char* rows[][3] = {
      {"0001", "Tornillo 6mm", "120"}, {"0002", "Tuerca 6mm", "75,5"}, {"0003", "Arandela", "9"}};
  for (auto& r : rows) {
    // Add returns the new item; sub-items 1 and 2 fill the Descripción and Stock columns.
    auto& it = listView->ListItems().Add(0, "", r[0]);
    it.SetSubItems(1, r[1]);
    it.SetSubItems(2, r[2]);
  }
  // Items are numbered from 1: item 2 (Tuerca) is checked, item 3 (Arandela) has its stock in red,
  // and item 1 is bold and selected.
  listView->ListItems().Item(2).SetChecked(true);
  listView->ListItems().Item(3).SetSubItemForeColor(2, 0x0000FF);  // red
  listView->ListItems().Item(1).SetBold(true);
  listView->SetSelectedItem(&listView->ListItems().Item(1));

  tabs = &Add<ui::TabStrip>("SSTab1");
  tabs->Move(240, 3660, 4080, 1340);
  tabs->AddTab(0, "", "Origen");
  tabs->AddTab(0, "", "Destino");
  tabs->AddTab(0, "", "Lotes");
  // Disables the third tab, "Lotes".
  tabs->SetTabEnabled(2, false);
  auto& onTab = Add<ui::Label>("lblcantidad");
  // Puts the label on tab 0, "Origen".
  onTab.SetContainer(tabs, 0);
  onTab.Move(120, 480, 3000, 285);
  onTab.SetCaption("Cantidad disponible: 120,00");
}

}  // namespace qttest
