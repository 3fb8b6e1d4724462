#pragma once
// The rows of a recordset as expected rows write them (support/celda.h): fields joined by "|",
// rows by "\n".

#include <QString>
#include <QStringList>

#include "platform/ado/recordset.h"
#include "support/celda.h"

namespace tf_test {

// Every row of `rs` from its first. `fields` names the fields to read (by name, in any case, as
// the system reads them); empty reads all in order. "<closed>" for a closed recordset.
inline QString Rows(ado::Recordset& rs, const QString& fields = {}) {
  if (rs.State() == ado::adStateClosed) return QStringLiteral("<closed>");
  const QStringList names = fields.split(u' ', Qt::SkipEmptyParts);
  QStringList rows;
  if (!rs.EOF_()) rs.MoveFirst();
  while (!rs.EOF_()) {
    QStringList cells;
    if (names.isEmpty()) {
      for (long i = 0; i < rs.Fields().Count(); ++i) cells << Cell(rs.Fields(i).Value());
    } else {
      for (const QString& n : names) cells << Cell(rs.Fields(n).Value());
    }
    rows << cells.join(u'|');
    rs.MoveNext();
  }
  return rows.join(u'\n');
}

}  // namespace tf_test
