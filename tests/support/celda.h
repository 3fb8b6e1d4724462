#pragma once
// A field's value as expected rows write it: NULL, EMPTY, True/False, numbers in the shortest
// form, dates between # (so a date is told from text), text as it is.

#include <QDateTime>
#include <QString>

#include "platform/runtime/variant.h"

namespace tf_test {

inline QString Cell(const rt::Variant& v) {
  switch (v.Type()) {
    case rt::VarType::Null:
      return QStringLiteral("NULL");
    case rt::VarType::Empty:
      return QStringLiteral("EMPTY");
    case rt::VarType::Boolean:
      return v.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
    case rt::VarType::String:
      return *v.As<QString>();
    case rt::VarType::Date: {
      const QDateTime d = v.ToDate();
      return u'#' +
             d.toString(d.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                : QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
             u'#';
    }
    default:
      return QString::number(v.ToDouble(), 'g', 15);
  }
}

}  // namespace tf_test
