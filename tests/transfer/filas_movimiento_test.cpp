// The movement rows both saves of a transfer write (an article's and a whole position's): the
// exact text of the INSERT the session's database receives for each kind of value.

#include <gtest/gtest.h>

#include <QDate>

#include "platform/runtime/clock.h"
#include "transfer/documento.h"

namespace {

const QString kInsercion = QStringLiteral(
    " INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,"
    "CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO,ANULADO,IDMOTIVOSTOCK) Values");

// One case: the document key, lot and position that vary, the quantity as a whole count, and the
// exact values text expected.
struct Caso {
  const char* nombre;
  transfer::ClaveDocumento clave;
  rt::Variant lote;
  long long cantidad;  // ten-thousandths
  QString posicion;
  QString esperado;  // the row's values
};

TEST(FilasMovimiento, EachValueGoesAsTheSavesWroteIt) {
  // The clock is pinned so that FECHA is known; the expected texts show that only the date is
  // written and the 15:30 is dropped.
  rt::ScopedClock reloj([] { return QDateTime(QDate(2026, 3, 1), QTime(15, 30), Qt::UTC); });
  const transfer::ClaveDocumento clave{QStringLiteral("0001"), QStringLiteral("00000042"),
                                       QStringLiteral("X")};
  // Quantities show the conversion: -125000 ten-thousandths is -12.5, 12345678 is 1234.5678, 30000
  // prints as a bare 3, and -1 is -0.0001. A Null lot becomes an unquoted NULL, while an empty
  // string stays ''.
  const Caso casos[] = {
      {"no lot is NULL, the origin's row takes out", clave, rt::Variant::Null(), -125000,
       QStringLiteral("A-01"),
       QStringLiteral("('2026-03-01','TRP','0001','00000042','X','1001','UN',-12.5,NULL,'0001',"
                      "'A-01','admin',0 ,'0002')")},
      {"a lot, four decimals", clave, rt::Variant(QStringLiteral("L7")), 12345678,
       QStringLiteral("B-02"),
       QStringLiteral("('2026-03-01','TRP','0001','00000042','X','1001','UN',1234.5678,'L7',"
                      "'0001','B-02','admin',0 ,'0002')")},
      {"a stored empty lot stays empty, a whole number", clave, rt::Variant(QString()), 30000,
       QStringLiteral("B-02"),
       QStringLiteral("('2026-03-01','TRP','0001','00000042','X','1001','UN',3,'','0001',"
                      "'B-02','admin',0 ,'0002')")},
      {"apostrophes in the key, the lot and the position are doubled",
       {QStringLiteral("0'01"), QStringLiteral("00000042"), QStringLiteral("'")},
       rt::Variant(QStringLiteral("L'7")),
       -1,
       QStringLiteral("B'2"),
       QStringLiteral("('2026-03-01','TRP','0''01','00000042','''','1001','UN',-0.0001,'L''7',"
                      "'0001','B''2','admin',0 ,'0002')")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The last three arguments fill what every case shares, as the expected texts show: '0001' as
    // IDDEPOSITO, 'admin' as USUARIO and '0002' as IDMOTIVOSTOCK.
    const transfer::FilasMovimiento filas(c.clave, rt::Variant(QStringLiteral("0001")),
                                          rt::Variant(QStringLiteral("admin")),
                                          rt::Variant(QStringLiteral("0002")));
    const rt::Variant articulo(QStringLiteral("1001")), unidad(QStringLiteral("UN"));
    // Valores gives the parenthesised values alone; Fila puts the statement head, with its leading
    // space, in front of the same text.
    EXPECT_EQ(
        filas.Valores(articulo, unidad, c.cantidad, c.lote, rt::Variant(c.posicion)).toStdString(),
        c.esperado.toStdString());
    // One row alone is a statement of its own.
    EXPECT_EQ(
        filas.Fila(articulo, unidad, c.cantidad, c.lote, rt::Variant(c.posicion)).toStdString(),
        (kInsercion + c.esperado).toStdString());
  }
}

}  // namespace
