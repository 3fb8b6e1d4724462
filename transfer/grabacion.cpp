// What the saves of transfer documents share: their refusal messages and the pieces of their
// statements.

#include "transfer/grabacion.h"

#include <cmath>

#include "data/db_dll.h"
#include "platform/runtime/strings.h"

namespace transfer {

QString Texto(const rt::Variant& valor) {
  return gBaseDatos->SQLValue(valor, QStringLiteral("'")).ToString();
}

QString TextoStockCambiado() {
  return QStringLiteral(
      "El stock de la posicion de origen cambio desde que se consulto. No se grabo la "
      "transferencia: vuelva a consultar el articulo y su posicion de origen.");
}

QString TextoBorradoSinStock() {
  return QStringLiteral(
      "No se puede eliminar la Transferencia: el stock que ingreso a una posicion de destino ya "
      "fue movido. No se elimino nada.");
}

QString CondicionLote(const QString& lote) {
  if (rt::Trim(lote).isEmpty()) return QStringLiteral(" AND ISNULL(NroLote,'')=''");
  return QStringLiteral(" AND NroLote=") + Texto(lote);
}

QString CondicionPrefijo(const QString& columna, const QString& codigo) {
  QString patron;
  patron.reserve(codigo.size() + 8);
  for (QChar c : codigo) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[')) {
      patron += QLatin1Char('[');
      patron += c;
      patron += QLatin1Char(']');
    } else {
      patron += c;
    }
  }
  // Every code that starts with `codigo` sorts from it up to it followed by the highest
  // character, whatever the case and accents of the rest; codes are at most 25 characters.
  const QString hasta = codigo + QString(25, QChar(0xFFFF));
  return QStringLiteral(" and ") + columna + QStringLiteral(" >= ") + Texto(codigo) +
         QStringLiteral(" and ") + columna + QStringLiteral(" < ") + Texto(hasta) +
         QStringLiteral(" and ") + columna + QStringLiteral(" like ") +
         Texto(patron + QLatin1Char('%'));
}

long long DiezMilesimos(const rt::Variant& cantidad) {
  return cantidad.IsNull() ? 0 : std::llround(cantidad.ToDouble() * 10000.0);
}

QString LiteralCantidad(long long diezMilesimos) {
  const bool negativo = diezMilesimos < 0;
  const unsigned long long a = negativo ? 0ULL - static_cast<unsigned long long>(diezMilesimos)
                                        : static_cast<unsigned long long>(diezMilesimos);
  QString r = QString::number(a / 10000);
  const unsigned long long resto = a % 10000;
  if (resto != 0) {
    QString dec = QString::number(resto).rightJustified(4, QLatin1Char('0'));
    while (dec.endsWith(QLatin1Char('0'))) dec.chop(1);
    r += QLatin1Char('.') + dec;
  }
  return negativo ? QLatin1Char('-') + r : r;
}

}  // namespace transfer
