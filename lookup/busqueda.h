#pragma once
// Pieces the lookup dialogs share: the search boxes' look and the parts of the statement the
// server filter (F5) rebuilds. Internal to the lookups.

#include <QString>

#include "platform/maker/funciones.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/variant.h"
#include "platform/ui/ui.h"

namespace busqueda {

// A search box is white; the list dialog's turns cyan while it has the focus.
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

// Index just past the last WHERE of `s` that stands outside parentheses, quotes and brackets
// (the statement's own, not a subquery's); -1 when there is none.
inline int FinDelWhere(const QString& s) {
  auto esNombre = [](QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') ||
           c == QLatin1Char('#') || c == QLatin1Char('$') || c == QLatin1Char('.');
  };
  const QString where = QStringLiteral("where");
  int nivel = 0, fin = -1;
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
      // A doubled quote closes and reopens: the text stays skipped.
      const int cierre = s.indexOf(c == QLatin1Char('[') ? QLatin1Char(']') : c, i + 1);
      if (cierre < 0) break;
      i = cierre;
    } else if (c == QLatin1Char('(')) {
      ++nivel;
    } else if (c == QLatin1Char(')')) {
      --nivel;
    } else if (nivel == 0 && (i == 0 || !esNombre(s.at(i - 1))) &&
               s.mid(i, where.size()).compare(where, Qt::CaseInsensitive) == 0 &&
               (i + where.size() == s.size() || !esNombre(s.at(i + where.size())))) {
      fin = i + where.size();
    }
  }
  return fin;
}

// `base` (the statement without its order or group clause) followed by a new condition: after
// " where " when `sql` has none; otherwise after " and ", with the condition already there and
// the new one each in parentheses, so that an OR in either keeps to itself.
inline QString Unir(const QString& sql, const QString& base, const QString& condicion) {
  const QString conector = Conector(sql);
  const int fin = FinDelWhere(base);
  if (conector == QStringLiteral(" where ") || fin < 0) return base + conector + condicion;
  return base.left(fin) + QStringLiteral(" (") + rt::Trim(base.mid(fin)) +
         QStringLiteral(") and (") + condicion + QLatin1Char(')');
}

// The operator's text as the inside of one SQL literal: its apostrophes doubled.
inline QString Literal(QString texto) {
  texto.replace(QLatin1Char('\''), QStringLiteral("''"));
  return texto;
}

}  // namespace busqueda
