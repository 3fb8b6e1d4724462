// consultas.kvt: the fresh file byte for byte, appending after the last complete record, and
// the reader that matches a definition by table.

#include "lookup/definiciones.h"

#include <gtest/gtest.h>

#include <QFile>

#include "app/inicio.h"
#include "lookup/consulta.h"
#include "support/testutil.h"

namespace {

class Definiciones : public ::testing::Test {
 protected:
  QString Ruta() const { return home.file(QStringLiteral("consultas.kvt")); }
  testutil::TempHome home;
};

TEST_F(Definiciones, FreshFileHoldsTheElevenDefaults) {
  gConsulta->gRutaMascaraConsultas = Ruta();
  CrearDefinicionesConsulta();
  const QByteArray bytes = testutil::readBytes(Ruta());
  // A record is 100 + 100 + 500 + 500 bytes plus CRLF, so kLargoDefinicion is 1202 and eleven
  // defaults make 11 × 1202 = 13222.
  ASSERT_EQ(bytes.size(), 13222);
  const QByteArray primero = bytes.left(kLargoDefinicion);
  EXPECT_EQ(primero.left(100), QByteArray("ARTICULOS").leftJustified(100, ' '));
  EXPECT_EQ(primero.mid(100, 100), QByteArray("V_MA_ARTICULOS").leftJustified(100, ' '));
  EXPECT_EQ(primero.mid(200, 500), QByteArray("|DESCRIPCION|IDARTICULO|").leftJustified(500, ' '));
  EXPECT_EQ(primero.mid(700, 500), QByteArray(500, ' '));
  EXPECT_EQ(primero.right(2), "\r\n");
  const DefinicionConsulta ultimo = DecodificarDefinicion(bytes.right(kLargoDefinicion));
  EXPECT_EQ(ultimo.Titulo.trimmed(), "DEPOSITO");
  EXPECT_EQ(ultimo.Campos.trimmed(), "|Descripcion|IdDeposito|");

  // A torn last record is overwritten by the next record written.
  testutil::writeBytes(Ruta(), bytes + "xyz");
  // EscribirDefinicionesPorDefecto appends from byte 13222, the end of the last whole record, so
  // the three stray bytes vanish and the file ends as exactly two copies of the defaults.
  EscribirDefinicionesPorDefecto(Ruta());
  EXPECT_EQ(testutil::readBytes(Ruta()), bytes + bytes);
}

TEST_F(Definiciones, LongTextsAreCutToTheirFields) {
  DefinicionConsulta d;
  // The 600 characters are cut to the 500 bytes of the columns field; the condition's ñ is stored
  // as the single Latin-1 byte 0xF1, followed by blank padding.
  d.Campos = QString(600, QLatin1Char('C'));
  d.Condicion = QStringLiteral("X = 'ñ'");
  const QByteArray r = CodificarDefinicion(d);
  ASSERT_EQ(r.size(), kLargoDefinicion);
  EXPECT_EQ(r.mid(200, 500), QByteArray(500, 'C'));
  EXPECT_EQ(r.mid(700, 8), QByteArray("X = '\xF1' "));
}

// Table names are trimmed and matched in any case, and each field stops at its first NUL. The
// columns between bars come back joined by commas, or as * when there are none. OTRA, found only
// among the columns, matches nothing. The first V_MA_ARTICULOS record wins over the later
// lower-case one, and the short tail is ignored.
TEST_F(Definiciones, ReaderMatchesTheFirstRecordOfTheTable) {
  auto registro = [](const QByteArray& tabla, const QByteArray& campos,
                     const QByteArray& condicion) {
    QByteArray r = QByteArray("T").leftJustified(100, ' ') + tabla.leftJustified(100, ' ') +
                   campos.leftJustified(500, ' ') + condicion.leftJustified(500, ' ') + "\r\n";
    return r;
  };
  QByteArray nul(1, '\0');
  testutil::writeBytes(Ruta(), registro("V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", "") +
                                   registro("  MA_X" + nul + "\xFF" + QByteArray(93, '\0'),
                                            "|NOMBRE|" + nul, "SUSPENDIDO = 0" + nul + "\xFF") +
                                   registro("VACIA", "", "") +
                                   registro("v_ma_articulos", "|OTRA|", "") + QByteArray("short"));
  struct Caso {
    const char* pedido;
    std::optional<DefinicionHallada> esperado;
  };
  const Caso casos[] = {
      {" v_ma_articulos ", DefinicionHallada{"V_MA_ARTICULOS", "DESCRIPCION,IDARTICULO", ""}},
      {"ma_x", DefinicionHallada{"MA_X", "NOMBRE", "SUSPENDIDO = 0"}},
      {"VACIA", DefinicionHallada{"VACIA", "*", ""}},
      {"OTRA", std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pedido);
    const auto h = BuscarDefinicionConsulta(Ruta(), QString::fromLatin1(c.pedido));
    ASSERT_EQ(h.has_value(), c.esperado.has_value());
    if (!h) continue;
    EXPECT_EQ(h->Tabla, c.esperado->Tabla);
    EXPECT_EQ(h->Campos, c.esperado->Campos);
    EXPECT_EQ(h->Condicion, c.esperado->Condicion);
  }
  // An empty file and a missing file both give no definition.
  testutil::writeBytes(Ruta(), QByteArray());
  EXPECT_FALSE(BuscarDefinicionConsulta(Ruta(), QStringLiteral("V_MA_ARTICULOS")));
  EXPECT_FALSE(BuscarDefinicionConsulta(home.file("nada.kvt"), QStringLiteral("X")));
}

TEST_F(Definiciones, StartUpHookConfiguresTheController) {
  InstalarConsultaEnInicio();
  ConsultaInicio* c = InstalarConsultaInicio(nullptr);
  ASSERT_NE(c, nullptr);
  // Configurar sets the connection string, the masks flag and the definitions path, so the hook's
  // own CrearDefinicionesConsulta writes the 13222 bytes to Ruta.
  c->Configurar(QStringLiteral("cadena"), true, Ruta());
  EXPECT_EQ(gConsulta->gConnString, "cadena");
  EXPECT_TRUE(gConsulta->gUsarMascarasConsultas);
  c->CrearDefinicionesConsulta();
  EXPECT_EQ(QFile(Ruta()).size(), 13222);
}

}  // namespace
