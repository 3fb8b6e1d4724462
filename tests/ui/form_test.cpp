// Forms: life cycle through the Host, focus and tab order, control arrays, the tab strip.

#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "cases.h"
#include "platform/runtime/err.h"
#include "platform/ui/controls.h"
#include "platform/ui/scripted_host.h"
#include "platform/ui/tabstrip.h"
#include "support/host_prueba.h"
#include "support/raises.h"

namespace {

using testutil::ErrorOf;

// The tab indexes are set apart from the creation order, so tab order cannot be taken from the
// order in which controls were added. Every handler writes to the caller's log, and cmdAceptar's
// Click hides the form, which is how the tests end a modal show.
struct Dialog : ui::Form {
  Dialog(QStringList& log)
      : Form("frmDialogo"),
        txtA(Add<ui::TextBox>("txtA")),
        lbl(Add<ui::Label>("lbl")),
        txtB(Add<ui::TextBox>("txtB")),
        cmdAceptar(Add<ui::CommandButton>("CmdAceptar")),
        TxtFields(this, "TxtFields"),
        log_(log) {
    // With indexes 2, 0, 1, txtB comes first in tab order, which is why txtB gets the focus when
    // the form loads.
    txtA.SetTabIndex(2);
    txtB.SetTabIndex(0);
    cmdAceptar.SetTabIndex(1);
    // The ampersand makes A the accelerator, which ButtonAcceleratorAndDisabledClick reads back.
    cmdAceptar.SetCaption("&Aceptar");
    OnLoad = [this] { log_ << "Load"; };
    OnResize = [this] { log_ << "Resize"; };
    // cancel is taken from refuseUnload each time Unload is raised, so a test flips refuseUnload
    // between attempts to refuse or allow unloading.
    OnUnload = [this](int& cancel) {
      log_ << "Unload";
      cancel = refuseUnload;
    };
    cmdAceptar.OnClick = [this] {
      log_ << "Click";
      Hide();
    };
    for (auto* t : {&txtA, &txtB}) {
      // t is captured by value, so each box's handlers log their own name.
      t->OnGotFocus = [this, t] { log_ << "GotFocus " + t->Name(); };
      t->OnLostFocus = [this, t] { log_ << "LostFocus " + t->Name(); };
    }
    // OnLoaded is set before Add(0) creates the first element. Element 1, loaded later by a test,
    // logs its own index on Change through it.
    TxtFields.OnLoaded = [this](ui::TextBox& t) {
      t.OnChange = [this, i = t.Index()] { log_ << QString("TxtFields(%1).Change").arg(i); };
    };
    // Load copies MaxLength 4 from this lowest element to elements loaded later.
    TxtFields.Add(0).SetMaxLength(4);
  }
  // Members are initialised in declaration order, so the controls are added as txtA, lbl, txtB,
  // CmdAceptar.
  ui::TextBox& txtA;
  ui::Label& lbl;
  ui::TextBox& txtB;
  ui::CommandButton& cmdAceptar;
  ui::ControlArray<ui::TextBox> TxtFields;
  int refuseUnload = 0;
  // log_ binds to the fixture's list. FormFixture declares log before dlg, so the list outlives
  // the dialog.
  QStringList& log_;
};

// host and scope are declared before dlg, so the host is in place while the dialog is built and
// used, and it records the dialog's calls.
struct FormFixture : testing::Test {
  tf_test::HostPrueba host;
  ui::ScopedHost scope{host};
  QStringList log;
  Dialog dlg{log};
};

// Show(1) loads the form (Load, Resize), focuses txtB, and only then runs the scripted modal
// handler, returning when it ends. The click moves the focus (LostFocus txtB) and hides the form,
// so nothing is left open.
TEST_F(FormFixture, ModalShowLoadsRunsTheOperatorAndReturnsOnHide) {
  host.OnModal("FRMDIALOGO", [&](ui::Form& f) {
    log << "shown";
    static_cast<Dialog&>(f).cmdAceptar.OperatorClick();
  });
  dlg.Show(1);
  log << "returned";
  EXPECT_EQ(log, QStringList({"Load", "Resize", "GotFocus txtB", "shown", "LostFocus txtB", "Click",
                              "returned"}));
  EXPECT_FALSE(dlg.Visible());
  EXPECT_TRUE(dlg.IsLoaded());
  EXPECT_TRUE(host.LeftOpen().isEmpty());

  // A second show loads nothing again; Resize came with the first show only.
  log.clear();
  // The form stayed loaded after Hide, so no Load or Resize is logged. No focus events appear
  // either, because cmdAceptar still holds the focus.
  dlg.Show(1);
  EXPECT_EQ(log, QStringList({"shown", "Click"}));  // the button kept the focus
}

// No OnModal script is registered for this form, so nothing closes it. Show still returns, the
// host lists the form as left open, and the form ends hidden.
TEST_F(FormFixture, AModalFormNobodyClosesIsReported) {
  dlg.Show(1);
  EXPECT_EQ(host.LeftOpen(), QStringList({"frmDialogo"}));
  EXPECT_FALSE(dlg.Visible());
}

// OperatorClose and Unload both raise Unload, hence the two Unload entries. The first sees cancel
// 1 and returns false, leaving the form shown. The second sees cancel 0, returns true and unloads,
// so the next Show runs the whole Load sequence again.
TEST_F(FormFixture, UnloadCanBeCancelled) {
  dlg.Show(0);
  dlg.refuseUnload = 1;
  EXPECT_FALSE(dlg.OperatorClose());
  EXPECT_TRUE(dlg.Visible());
  dlg.refuseUnload = 0;
  EXPECT_TRUE(dlg.Unload());
  EXPECT_FALSE(dlg.IsLoaded());
  EXPECT_EQ(log, QStringList({"Load", "Resize", "GotFocus txtB", "Unload", "Unload"}));
  // Showing it again loads it afresh.
  log.clear();
  dlg.Show(0);
  EXPECT_EQ(log, QStringList({"Load", "Resize", "GotFocus txtB"}));
}

// The raise from OnLoad passes out of Show, leaving the form unloaded and hidden, and no modal
// show is recorded. The host then records a modeless show caused by setting Visible.
TEST_F(FormFixture, AFailedLoadLeavesTheFormUnloaded) {
  dlg.OnLoad = [&] { rt::Raise(3709); };
  EXPECT_THROW(dlg.Show(1), rt::Error);
  EXPECT_FALSE(dlg.IsLoaded());
  EXPECT_FALSE(dlg.Visible());
  EXPECT_TRUE(host.ModalShows().isEmpty());
  dlg.OnLoad = [&] { log << "Load again"; };
  dlg.SetVisible(true);  // Visible = True shows it modelessly
  EXPECT_EQ(log.front(), "Load again");
  EXPECT_EQ(host.Shows(), QStringList({"frmDialogo"}));
}

TEST_F(FormFixture, SettingTheSizeRaisesResizeOnceLoaded) {
  dlg.SetWidth(6000);  // not loaded yet: no event
  dlg.Load();
  dlg.SetHeight(5000);
  dlg.SetHeight(5000);
  dlg.OperatorResize(7000, 5000);
  EXPECT_EQ(log, QStringList({"Load", "Resize", "Resize"}));
  // ScaleWidth is the outer width from OperatorResize less the frame: 7000 - kFrameTwips.
  EXPECT_EQ(dlg.ScaleWidth(), 7000 - ui::Form::kFrameTwips);
}

// Moving the focus raises LostFocus on the old control before GotFocus on the new one. SetFocus on
// the control that already has the focus raises nothing but still reaches the host, so
// FocusRequests counts 3.
TEST_F(FormFixture, FocusMovesWithLostThenGotFocusAndFollowsTabIndex) {
  dlg.txtA.SetFocus();
  dlg.txtB.SetFocus();
  dlg.txtB.SetFocus();  // already there: nothing
  EXPECT_EQ(log, QStringList({"GotFocus txtA", "LostFocus txtA", "GotFocus txtB"}));
  ASSERT_EQ(host.FocusRequests().size(), 3u);  // the widget is asked again each time
  EXPECT_EQ(dlg.ActiveControl(), &dlg.txtB);

  // TabIndex order: txtB (0), CmdAceptar (1), txtA (2), TxtFields(0) (0, made later).
  EXPECT_EQ(dlg.NextControl(&dlg.txtB), &dlg.TxtFields(0));
  EXPECT_EQ(dlg.NextControl(&dlg.TxtFields(0)), &dlg.cmdAceptar);
  EXPECT_EQ(dlg.NextControl(&dlg.cmdAceptar), &dlg.txtA);
  EXPECT_EQ(dlg.NextControl(&dlg.txtA), &dlg.txtB);  // wraps around
  // With false the walk goes backwards, so from txtB, first in tab order, it wraps to txtA, the
  // last.
  EXPECT_EQ(dlg.NextControl(&dlg.txtB, false), &dlg.txtA);
  dlg.cmdAceptar.SetEnabled(false);
  dlg.TxtFields(0).SetVisible(false);
  // A disabled button and a hidden array element are both passed over, leaving txtA as the next
  // control after txtB.
  EXPECT_EQ(dlg.NextControl(&dlg.txtB), &dlg.txtA);  // skips what cannot take the focus
}

// A disabled box, a label and a box inside a hidden frame all raise 5 on SetFocus, so being
// reachable depends on the container too. The failed calls leave no control active.
TEST_F(FormFixture, SetFocusOnWhatCannotTakeItRaises5) {
  dlg.txtA.SetEnabled(false);
  EXPECT_EQ(ErrorOf([&] { dlg.txtA.SetFocus(); }), 5);
  EXPECT_EQ(ErrorOf([&] { dlg.lbl.SetFocus(); }), 5);
  auto& frame = dlg.Add<ui::Frame>("fra");
  dlg.txtB.SetContainer(&frame);
  frame.SetVisible(false);
  EXPECT_EQ(ErrorOf([&] { dlg.txtB.SetFocus(); }), 5);
  EXPECT_EQ(dlg.ActiveControl(), nullptr);
}

// Load(1) makes a hidden element with MaxLength copied from element 0, and OnLoaded gives it the
// Change handler. Loading an index twice or reading index 7, which is not loaded, raises.
// FindControl ignores case, UBound is the highest loaded index, and an unknown name in Controls
// raises 730.
TEST_F(FormFixture, ControlArraysLoadElementsByIndex) {
  ui::TextBox& t1 = dlg.TxtFields.Load(1);
  EXPECT_EQ(t1.Index(), 1);
  EXPECT_EQ(t1.MaxLength(), 4);  // copied from the lowest element
  EXPECT_FALSE(t1.Visible());    // loaded elements start hidden
  t1.SetText("x");
  EXPECT_EQ(log, QStringList({"TxtFields(1).Change"}));
  EXPECT_EQ(ErrorOf([&] { dlg.TxtFields.Load(1); }), rt::kErrAlreadyLoaded);
  EXPECT_EQ(ErrorOf([&] { dlg.TxtFields(7); }), 340);
  EXPECT_EQ(dlg.FindControl("txtfields", 1), &t1);
  EXPECT_EQ(dlg.TxtFields.UBound(), 1);
  dlg.TxtFields.Unload(1);
  EXPECT_EQ(dlg.FindControl("TxtFields", 1), nullptr);
  EXPECT_EQ(ErrorOf([&] { dlg.Controls("nada"); }), 730);
}

// Until a Default button exists, Return reaches the box as KeyDown and KeyPress 13. Once Default
// and Cancel are set, Return clicks cmdAceptar and Esc clicks CmdCancelar, with no key events on
// the box.
TEST_F(FormFixture, EnterAndEscClickTheDefaultAndCancelButtonsBeforeAnyKeyEvent) {
  auto& cancelar = dlg.Add<ui::CommandButton>("CmdCancelar");
  cancelar.OnClick = [&] { log << "Cancelar"; };
  dlg.txtA.OnKeyDown = [&](int& k, int) { log << QString("KeyDown %1").arg(k); };
  dlg.txtA.OnKeyPress = [&](int& a) { log << QString("KeyPress %1").arg(a); };
  dlg.txtA.SetFocus();
  log.clear();
  dlg.txtA.OperatorKey(ui::Key::Return, 0, 13);  // no Default button yet: the box gets it
  dlg.cmdAceptar.SetDefault(true);
  cancelar.SetCancel(true);
  dlg.txtA.OperatorKey(ui::Key::Return, 0, 13);
  dlg.txtA.OperatorKey(ui::Key::Escape, 0, 27);
  EXPECT_EQ(log, QStringList({"KeyDown 13", "KeyPress 13", "Click", "Cancelar"}));
  EXPECT_EQ(dlg.ActiveControl(), &dlg.txtA);  // the focus stayed in the box
}

// A single & marks the next character as the accelerator and is dropped from the text, while &&
// stands for a literal & and marks nothing. A disabled button ignores the operator's click.
TEST_F(FormFixture, ButtonAcceleratorAndDisabledClick) {
  EXPECT_EQ(ui::StripAccelerator("Ver &Lotes >"), "Ver Lotes >");
  EXPECT_EQ(ui::StripAccelerator("A && B"), "A & B");
  EXPECT_EQ(ui::AcceleratorOf(dlg.cmdAceptar.Caption()), QChar('A'));
  EXPECT_TRUE(ui::AcceleratorOf("A && B").isNull());
  dlg.cmdAceptar.SetEnabled(false);
  dlg.cmdAceptar.OperatorClick();
  EXPECT_TRUE(log.isEmpty());
}

// ---- TabStrip ---------------------------------------------------------------------------------

struct TabCase {
  const char* what;
  std::function<void(ui::TabStrip&)> act;
  // clicks holds one "previous->current" entry per TabClick, and current is the CurrentTab
  // expected after act.
  QStringList clicks;
  int current;
};
UITEST_PRINTS_AS_WHAT(TabCase)

class TabRules : public testing::TestWithParam<TabCase> {};

// Each case builds a fresh form whose three tabs start with tab 0 current. The handler reads
// CurrentTab while it runs, so "0->2" shows that TabClick comes after the change and is passed the
// tab that was current before.
TEST_P(TabRules, ClickOnlyWhenTheTabReallyChanges) {
  const TabCase& c = GetParam();
  ui::Form f("frm");
  auto& tabs = f.Add<ui::TabStrip>("SSTab1");
  for (const char* cap : {"Articulo", "Lote", "Destinos"}) tabs.AddTab(0, {}, cap);
  QStringList clicks;
  tabs.OnTabClick = [&](int prev) { clicks << QString("%1->%2").arg(prev).arg(tabs.CurrentTab()); };
  c.act(tabs);
  EXPECT_EQ(clicks, c.clicks) << c.what;
  EXPECT_EQ(tabs.CurrentTab(), c.current) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, TabRules,
                         testing::Values(TabCase{"code raises Click like a click",
                                                 [](ui::TabStrip& t) { t.SetCurrentTab(2); },
                                                 {"0->2"},
                                                 2},
                                         TabCase{"setting the current tab raises nothing",
                                                 [](ui::TabStrip& t) { t.SetCurrentTab(0); },
                                                 {},
                                                 0},
                                         TabCase{"the operator's click",
                                                 [](ui::TabStrip& t) { t.OperatorClickTab(1); },
                                                 {"0->1"},
                                                 1},
                                         TabCase{"a click on the current tab",
                                                 [](ui::TabStrip& t) { t.OperatorClickTab(0); },
                                                 {},
                                                 0},
                                         TabCase{"disabling the current tab keeps it current",
                                                 [](ui::TabStrip& t) {
                                                   // Disabling the current tab does not move the strip
                                                   // off it, and disabling tab 1 raises nothing either.
                                                   t.SetTabEnabled(0, false);
                                                   t.SetTabEnabled(1, false);
                                                 },
                                                 {},
                                                 0},
                                         TabCase{"a disabled tab cannot be clicked",
                                                 [](ui::TabStrip& t) {
                                                   t.SetTabEnabled(2, false);
                                                   t.OperatorClickTab(2);
                                                 },
                                                 {},
                                                 0},
                                         TabCase{"code may make a disabled tab current",
                                                 [](ui::TabStrip& t) {
                                                   // Code ignores the enabled state: a disabled tab can
                                                   // still be made current, and TabClick is still
                                                   // raised.
                                                   t.SetTabEnabled(2, false);
                                                   t.SetCurrentTab(2);
                                                 },
                                                 {"0->2"},
                                                 2},
                                         TabCase{"Ctrl+Tab skips disabled tabs",
                                                 [](ui::TabStrip& t) {
                                                   // Ctrl+Tab from tab 0 passes over disabled tab 1 and
                                                   // lands on tab 2.
                                                   t.SetTabEnabled(1, false);
                                                   t.OperatorKey(ui::Key::Tab, ui::kCtrlMask);
                                                 },
                                                 {"0->2"},
                                                 2}));

// The box sits on tab 1 while tab 0 is current, so it cannot take the focus until tab 1 is
// current. With only two tabs, index 2 raises.
TEST(TabStrip, ControlsOnAnotherTabCannotTakeTheFocus) {
  ui::Form f("frm");
  auto& tabs = f.Add<ui::TabStrip>("tabs");
  tabs.AddTab();
  tabs.AddTab();
  auto& t = f.Add<ui::TextBox>("t");
  t.SetContainer(&tabs, 1);
  EXPECT_FALSE(t.IsReachable());
  EXPECT_THROW(t.SetFocus(), rt::Error);
  tabs.SetCurrentTab(1);
  EXPECT_TRUE(t.IsReachable());
  EXPECT_THROW(tabs.SetCurrentTab(2), rt::Error);
}

}  // namespace
