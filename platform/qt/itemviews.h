#pragma once
// Bindings of the grid, the list view and the tree: Qt item views over item models that read
// the control objects' data, so a list of 100,000 rows binds without a widget per cell.

#include <memory>

#include "platform/qt/binding.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

namespace qtb {

std::unique_ptr<Binding> MakeFlexGridBinding(FormWindow* w, ui::FlexGrid& grid);
std::unique_ptr<Binding> MakeListViewBinding(FormWindow* w, ui::ListView& list);
std::unique_ptr<Binding> MakeTreeViewBinding(FormWindow* w, ui::TreeView& tree);

}  // namespace qtb
