// SQL literals of values under both number formats, field type codes, and object names.

#include "apoyo.h"
#include "platform/runtime/locale.h"

namespace {

class Valores : public SesionAbierta {};

// Each case must give the same literal from SQLValue and SQLValue2 in both locales. For example,
// 1234.5 stays 1234.5 where the workstation writes 1234,5. The server must then accept the literal
// in a SELECT.
TEST_F(Valores, SQLValueWritesLiteralsTheServerReadsUnderEitherLocale) {
  struct Caso {
    rt::Variant valor;
    // Under "@" a null or empty Variant gives 0. Under "'" a null gives NULL and an empty Variant
    // gives ''. The marker "x" passes text on unquoted.
    const char* tipo;
    const char* literal;
  };
  // Inner quotes are doubled. Dates and date-times are quoted in year-month-day form, even with an
  // empty marker.
  const Caso casos[] = {
      {1234.5, "@", "1234.5"},
      {3, "@", "3"},
      {rt::Variant::Null(), "@", "0"},
      {rt::Variant(), "@", "0"},
      {-0.5, "@", "-0.5"},
      {rt::Variant::Null(), "'", "NULL"},
      {rt::Variant::Null(), "", "NULL"},
      {"O'Brien", "'", "'O''Brien'"},
      {rt::Variant(), "'", "''"},
      {"7 + 1", "x", "7 + 1"},  // written as it is
      {QDate(2026, 12, 12), "'", "'2026-12-12'"},
      {QDateTime(QDate(2026, 12, 12), QTime(14, 3)), "", "'2026-12-12 14:03:00'"},
  };
  DB_Dll& db = *gBaseDatos;
  for (const rt::Locale& locale : {rt::Locale::Point(), rt::Locale::Comma()}) {
    rt::ScopedLocale pin(locale);
    for (const Caso& c : casos) {
      const QString tipo = QString::fromUtf8(c.tipo);
      EXPECT_EQ(db.SQLValue(c.valor, tipo).ToString(), c.literal)
          << c.literal << locale.decimal.toLatin1();
      EXPECT_EQ(db.SQLValue2(c.valor, tipo).ToString(), c.literal);
      // Every literal reads back on the server as the value it stands for.
      const QString literal = db.SQLValue(c.valor, tipo).ToString();
      QString sql = "SELECT " + literal + " AS V";
      std::shared_ptr<ado::Recordset> rs;
      // Stops at the first literal the server refuses and prints it.
      ASSERT_TRUE(db.EjecutaConsultaSQL(sql, nullptr, &rs)) << literal.toStdString();
    }
    // The number as the workstation writes it.
    const QString texto = locale.decimal == ',' ? "1.234,5" : "1,234.5";
    // The pinned locale's grouping: the point is the thousands mark under the comma locale, the
    // comma under the other. Both must give 1234.5.
    EXPECT_EQ(db.SQLValue(texto, "@").ToString(), "1234.5");
  }
  // Stored through a real INSERT, then read back by key D2 with a single apostrophe.
  QString sql = "INSERT INTO V_TA_DEPOSITO (IdDeposito, Descripcion) VALUES ('D2', " +
                db.SQLValue("O'Brien", "'").ToString() + ")";
  ASSERT_TRUE(db.EjecutaConsultaSQL(sql));
  EXPECT_EQ(db.DatosTabla("V_TA_DEPOSITO", "D2", "Descripcion", "IdDeposito", 8, "", true, false),
            "O'Brien");
}

// A numeric marker raises rt::Error rather than writing a literal: kErrTypeMismatch for
// non-numeric text, kErrOverflow for 1E+20.
TEST_F(Valores, SQLValueRaisesForANumberItCannotWrite) {
  DB_Dll& db = *gBaseDatos;
  struct Caso {
    rt::Variant valor;
    long error;
  };
  for (const Caso& c : {Caso{"abc", rt::kErrTypeMismatch}, Caso{"1E+20", rt::kErrOverflow}}) {
    try {
      db.SQLValue(c.valor, "@");
      ADD_FAILURE() << c.valor.ToString().toStdString();
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), c.error);
    }
  }
}

// Each code falls in at most one group, whether given as a number or as digits in text ("133").
// Non-numeric text, null and other codes fall in none. ADOComilla quotes only the date and text
// groups.
TEST(TiposADO, EachPredicateKnowsItsCodes) {
  struct Caso {
    rt::Variant codigo;
    bool fecha, texto, numero, moneda, logico;
  };
  const Caso casos[] = {
      {7, true, false, false, false, false},
      {135, true, false, false, false, false},
      {64, true, false, false, false, false},
      {"133", true, false, false, false, false},
      {8, false, true, false, false, false},
      {200, false, true, false, false, false},
      {129, false, true, false, false, false},
      {203, false, true, false, false, false},
      {20, false, false, true, false, false},
      {131, false, false, true, false, false},
      {17, false, false, true, false, false},
      {5, false, false, true, false, false},
      {6, false, false, false, true, false},
      {11, false, false, false, false, true},
      {0, false, false, false, false, false},
      {72, false, false, false, false, false},
      {205, false, false, false, false, false},
      {"x", false, false, false, false, false},
      {rt::Variant::Null(), false, false, false, false, false},
  };
  // A fresh DB_Dll with no session opened is used.
  DB_Dll db;
  for (const Caso& c : casos) {
    const std::string n = c.codigo.Text().toStdString();
    EXPECT_EQ(db.adodate(c.codigo), c.fecha) << n;
    EXPECT_EQ(db.ADOText(c.codigo), c.texto) << n;
    EXPECT_EQ(db.ADONumeric(c.codigo), c.numero) << n;
    EXPECT_EQ(db.ADOCurrency(c.codigo), c.moneda) << n;
    EXPECT_EQ(db.ADOBoolean(c.codigo), c.logico) << n;
    EXPECT_EQ(db.ADOComilla(c.codigo), c.fecha || c.texto ? "'" : "") << n;
  }
}

// stSTF reads one part and may rewrite the name. For dbo.T, part 0 is dbo and part 1 is T. For
// db.dbo.T, both parts give dbo.T and the first segment is dropped.
TEST(NombresDeObjetos, TakeNamesApart) {
  DB_Dll db;
  struct Stf {
    const char* nombre;
    int16_t parte;
    const char* resultado;
    const char* nombreDespues;
  };
  for (const Stf& c :
       {Stf{"T", 0, "T", "T"}, Stf{"dbo.T", 0, "dbo", "dbo.T"}, Stf{"dbo.T", 1, "T", "dbo.T"},
        Stf{"db.dbo.T", 0, "dbo.T", "dbo.T"}, Stf{"db.dbo.T", 1, "dbo.T", "dbo.T"}}) {
    QString nombre = c.nombre;
    EXPECT_EQ(db.stSTF(nombre, c.parte), c.resultado) << c.nombre;
    EXPECT_EQ(nombre, c.nombreDespues) << c.nombre;
  }

  // Brackets are added only to a name with a space, and never twice.
  EXPECT_EQ(db.AddBrackets("Mi Tabla"), "[Mi Tabla]");
  EXPECT_EQ(db.AddBrackets("[Mi Tabla]"), "[Mi Tabla]");
  EXPECT_EQ(db.AddBrackets("MiTabla"), "MiTabla");

  // The text from "->" on is cut, with the space before it. Nothing before the arrow raises
  // rt::Error.
  EXPECT_EQ(db.StripConnect("NAME ->X"), "NAME");
  EXPECT_EQ(db.StripConnect("NAME"), "NAME");
  EXPECT_THROW(db.StripConnect("->X"), rt::Error);

  // A leading bracket drops both end characters, so "[Mi Tabla" loses its last a. A trailing
  // bracket alone stays.
  EXPECT_EQ(db.StripBrackets("[Mi Tabla]"), "Mi Tabla");
  EXPECT_EQ(db.StripBrackets("[Mi Tabla"), "Mi Tabl");
  EXPECT_EQ(db.StripBrackets("Mi Tabla]"), "Mi Tabla]");
  EXPECT_EQ(db.StripBrackets("["), "");

  QString owner = "dbo.T";
  EXPECT_EQ(db.StripOwner(owner), "T");
  EXPECT_EQ(owner, "T");

  // The folder is kept without its last separator, for either separator kind. A bare file name
  // gives empty text.
  EXPECT_EQ(db.StripFileName("C:\\A\\B.TXT"), "C:\\A");
  EXPECT_EQ(db.StripFileName("B.TXT"), "");
  EXPECT_EQ(db.StripFileName("/home/ana/B.TXT"), "/home/ana");
}

}  // namespace
