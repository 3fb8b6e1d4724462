/*
 * Implements how a lookup dialog ends: Terminar marks the show ended and hides it, a cancel clears
 * what would be handed back, and an unended close counts as a cancel.
 */
#include "lookup/dialogo_consulta.h"

#include <utility>

#include "platform/runtime/err.h"

DialogoConsulta::DialogoConsulta(QString nombre) : ui::Form(std::move(nombre)) {}

DialogoConsulta::~DialogoConsulta() = default;

void DialogoConsulta::Terminar() {
  terminado_ = true;
  Hide();
}

void DialogoConsulta::CerrarComoCancelar() {
  // The terminado_ check keeps an accepted dialog's results from being cleared when it later
  // unloads.
  if (!terminado_ && Visible()) CmdCancelar_Click();
}

void DialogoConsulta::CmdCancelar_Click() {
  rt::PassOver({
      [&] { ValorDevuelto = QString(); },
      [&] { CmpsDevueltos.reset(); },
      [&] { Valores.reset(); },
      [&] { Terminar(); },
  });
}
