#pragma once
// Every control object, the Form and the Host in one include.

#include "platform/ui/control.h"
#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/host.h"
#include "platform/ui/listview.h"
#include "platform/ui/scripted_host.h"
#include "platform/ui/tabstrip.h"
#include "platform/ui/treeview.h"
