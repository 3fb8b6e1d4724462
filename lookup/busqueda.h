#pragma once
// Pieces the lookup dialogs share: the search boxes' look and the parts of the statement the
// server filter (F5) rebuilds. Internal to the lookups.

#include <QString>

#include "platform/maker/funciones.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/variant.h"
#include "platform/ui/ui.h"

namespace busqueda {

// A search box is white, and cyan while it has the focus.
inline constexpr ui::Color kCyan = 0xFFFF00;
inline constexpr ui::Color kBlanco = 0xFFFFFF;

// Whether `palabra` stands anywhere in `s`, ignoring case.
inline bool Contiene(const QString& s, const QString& palabra) {
  return rt::InStr(s, palabra, rt::Compare::Text) > 0;
}

// The text of a value as the dialogs show it; Null reads as "".
inline QString Texto(const rt::Variant& v) {
  return maker::gFunciones().CampoATexto(v);
}

// The first search box as the dialog is designed: the F5 hint, white, first in the tab order.
inline void PrepararCaja(ui::ComboBox& caja) {
  caja.SetToolTipText(QStringLiteral("F5 realiza nueva busqueda"));
  caja.SetBackColor(kBlanco);
  caja.SetForeColor(ui::kSysWindowText);
  caja.SetTabIndex(0);
}

// When the statement has an "order" clause, moves "order by ..." to `cola` and what stands
// before it to `base`; otherwise leaves both alone.
inline void SepararOrden(const QString& sql, QString& base, QString& cola) {
  if (!Contiene(sql, QStringLiteral("order"))) return;
  const int p = rt::InStr(sql, QStringLiteral("order by"), rt::Compare::Text);
  cola = rt::Mid(sql, p);
  base = rt::Left(sql, p - 1);
}

// How a new condition joins the statement: " and " after an existing where, else " where ".
inline QString Conector(const QString& sql) {
  return Contiene(sql, QStringLiteral("where")) ? QStringLiteral(" and ")
                                                : QStringLiteral(" where ");
}

// The operator's text as the inside of one SQL literal: its apostrophes doubled.
inline QString Literal(QString texto) {
  texto.replace(QLatin1Char('\''), QStringLiteral("''"));
  return texto;
}

}  // namespace busqueda
