// Tables and columns of the reference schema, adding a column, and single aggregate values.

#include <QFile>

#include "apoyo.h"

namespace {

// Runs against the open session database reached through gBaseDatos.
class Esquema : public SesionAbierta {};

TEST_F(Esquema, TablesAndColumnsAreFoundTrimmedInAnyCase) {
  DB_Dll& db = *gBaseDatos;
  struct Tabla {
    const char* nombre;
    bool existe;
  };
  // Table names are trimmed and compared without regard to case, and a view name is found just
  // like a table.
  for (const Tabla& c : {Tabla{"TA_USUARIOS", true}, Tabla{" ta_usuarios ", true},
                         Tabla{"VT_MA_ARTICULOS", true}, Tabla{"NOPE", false}})
    EXPECT_EQ(db.ExisteTablaDB(c.nombre), c.existe) << c.nombre;

  struct Campo {
    const char* tabla;
    const char* campo;
    bool existe;
  };
  // Column names follow the same rule: nombre with a trailing blank is found, Clave is not, and a
  // missing table has no columns.
  for (const Campo& c :
       {Campo{"TA_USUARIOS", "nombre ", true}, Campo{"ta_usuarios", "ADMINISTRADOR", true},
        Campo{"TA_USUARIOS", "Clave", false}, Campo{"NOPE", "Nombre", false}})
    EXPECT_EQ(db.ExisteCampoDB(c.tabla, c.campo), c.existe) << c.tabla << "." << c.campo;

  // With the Oracle provider set, ExisteCampoDB answers true even for a missing table and column,
  // and it shows no dialog.
  db.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
  EXPECT_TRUE(db.ExisteCampoDB("NOPE", "Nada"));
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Esquema, ASchemaFailureGoesToTheErrorRoutine) {
  DB_Dll& db = *gBaseDatos;
  // A closed connection makes both schema reads fail and go to the error routine, one box each.
  db.gCnn->Close();
  // One answer per box, in call order; 5 is the answer that the error routine's own tests log as
  // Ignorar.
  host.QueueAnswers({3, 5});
  EXPECT_FALSE(db.ExisteTablaDB("TA_USUARIOS"));
  EXPECT_FALSE(db.ExisteCampoDB("TA_USUARIOS", "Nombre"));
  // Ignoring the failed open walks no rowset: the column is not found.
  ASSERT_EQ(host.MsgBoxes().size(), 2u);
  // The first box comes from the table check and names VerificaCampos as its routine.
  EXPECT_TRUE(host.MsgBoxes()[0].title.endsWith(" - VerificaCampos Aviso al operador!!! - 5 "));
}

TEST_F(Esquema, VerCampoDBAddsAMissingColumnOnlyWhenAsked) {
  DB_Dll& db = *gBaseDatos;
  // With adding off, a missing column still yields true but nothing is added; a missing table
  // yields true as well.
  EXPECT_TRUE(db.VerCampoDB("TA_USUARIOS", "Extra", false, "int", true, rt::Variant(0)));
  EXPECT_FALSE(db.ExisteCampoDB("TA_USUARIOS", "Extra"));
  EXPECT_TRUE(db.VerCampoDB("NOPE", "Extra", true, "int", true, rt::Variant(0)));

  EXPECT_TRUE(db.VerCampoDB("TA_USUARIOS", "Extra", true, "int", true, rt::Variant(7)));
  EXPECT_TRUE(db.ExisteCampoDB("TA_USUARIOS", "Extra"));
  // 21 is three existing rows, each filled with the default 7.
  EXPECT_EQ(Contar("SELECT SUM(Extra) FROM TA_USUARIOS"), 21);  // the default fills old rows
  // Present now: nothing more is run (a second ADD would fail).
  EXPECT_TRUE(db.VerCampoDB("TA_USUARIOS", "Extra", true, "int", true, rt::Variant(0)));

  // AddField adds the column directly and asks nothing of the host.
  db.AddField("TA_USUARIOS", "Nota", "varchar(20)", true);
  EXPECT_TRUE(db.ExisteCampoDB("TA_USUARIOS", "Nota"));
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Esquema, AFailedAddFieldIsReportedNotSwallowed) {
  DB_Dll& db = *gBaseDatos;
  // Adding a column that already exists fails; the answer 3 closes the single box, whose title
  // carries the routine errAddField.
  host.QueueAnswer(3);
  db.AddField("TA_USUARIOS", "Nombre", "int", true);  // the column exists
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_TRUE(host.MsgBoxes()[0].title.endsWith(" - errAddField Aviso al operador!!! - 5 "));
  // Unlike the read paths, this failure is written to KVERR.LOG.
  EXPECT_TRUE(QFile::exists(home.file("KVERR.LOG")));
}

TEST_F(Esquema, AggregatesReadTheLeadingNumberOfTheValue) {
  DB_Dll& db = *gBaseDatos;
  EXPECT_EQ(db.BuscaMaximo("MA_POSICIONES", "ORDENINGRESO").ToDouble(), 12);
  QString condicion = QStringLiteral("  IdPosicion = 'P1'  ");
  EXPECT_EQ(db.BuscaMaximo("MA_POSICIONES", "ORDENINGRESO", {}, &condicion).ToDouble(), 5);
  // A blank condition counts as none and gives back the overall 12.
  QString blanco = QStringLiteral("  ");
  EXPECT_EQ(db.BuscaMaximo("MA_POSICIONES", "ORDENINGRESO", {}, &blanco).ToDouble(), 12);
  EXPECT_EQ(db.BuscaMaximo("TA_CCOSTO", "CODIGO").ToDouble(), 0);  // no rows: MAX is Null
  // Passing 7 as the type returns the value as a String variant rather than a number.
  EXPECT_EQ(db.BuscaMaximo("V_MV_FALTANTES", "FechaHora", 7).Type(), rt::VarType::String);

  EXPECT_EQ(db.BuscaMinimo("MA_POSICIONES", "ORDENINGRESO").ToDouble(), 5);
  // BuscaMinimo takes its condition as text; with ORDENINGRESO above 6, only 12 is left.
  EXPECT_EQ(db.BuscaMinimo("MA_POSICIONES", "ORDENINGRESO", {}, "ORDENINGRESO > 6").ToDouble(), 12);

  // BuscaUltimoCodigo gives the same maximum, and 0 for an empty table.
  EXPECT_EQ(db.BuscaUltimoCodigo("MA_POSICIONES", "ORDENINGRESO", "", "").ToDouble(), 12);
  EXPECT_EQ(
      db.BuscaUltimoCodigo("MA_POSICIONES", "ORDENINGRESO", "", " IdPosicion = 'P1'").ToDouble(),
      5);
  EXPECT_EQ(db.BuscaUltimoCodigo("TA_CCOSTO", "CODIGO", "", "").ToDouble(), 0);

  // An unknown table throws rt::Error rather than opening a dialog.
  EXPECT_THROW(db.BuscaMaximo("NOPE", "X"), rt::Error);
  EXPECT_THROW(db.BuscaMinimo("NOPE", "X"), rt::Error);
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Esquema, AnArticleCodeStartingWithZeroIsNeverTheMaximum) {
  DB_Dll& db = *gBaseDatos;
  QString sql = QStringLiteral(
      "INSERT INTO V_MA_ARTICULOS (IdArticulo, IdFamilia) VALUES ('0999', 'F'), ('0100', 'F'), "
      "(' 77', 'F'), ('  5', 'G')");
  // Four codes: two start with 0, and two have blanks before a digit.
  ASSERT_TRUE(db.EjecutaConsultaSQL(sql));
  struct Caso {
    std::optional<QString> condicion;
    double maximo;
    const char* condicionDespues;
  };
  // Codes starting with 0 are skipped even after ltrim, so ' 77' wins over '0999'. A given
  // condition is rewritten in place: an empty one becomes the substring test with a leading blank,
  // and a non-empty one has it joined by and; a null pointer leaves nothing to rewrite.
  const Caso casos[] = {
      {std::nullopt, 77, nullptr},
      {QString(), 77, " substring(ltrim(idarticulo),1,1)<>'0'"},
      {"IdFamilia = 'F'", 77, "IdFamilia = 'F' and substring(ltrim(idarticulo),1,1)<>'0'"},
  };
  for (const Caso& c : casos) {
    QString condicion = c.condicion.value_or(QString());
    QString* dada = c.condicion ? &condicion : nullptr;
    EXPECT_EQ(db.BuscaMaximo("v_ma_articulos", "IdArticulo", {}, dada).ToDouble(), c.maximo);
    if (c.condicionDespues) {
      EXPECT_EQ(condicion, c.condicionDespues);
    }
  }
  // A column other than the code cannot make it loop.
  EXPECT_EQ(db.BuscaMaximo("V_MA_ARTICULOS", "'0'").ToDouble(), 0);
}

}  // namespace
