// The database schema (tables, columns, adding a column) and single aggregate values.

#include "data/db_dll.h"
#include "data/pasos.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"

namespace {

// Whether a schema rowset has a row whose `columna`, trimmed, equals `nombre` trimmed.
// A rowset that could not be opened has no such row.
bool RecorrerBuscando(ado::Recordset* rs, const QString& columna, const QString& nombre) {
  const QString buscado = rt::Trim(nombre);
  if (!rs || rs->State() != ado::adStateOpen) return false;
  while (!rs->EOF_()) {
    if (rt::TextEquals(rt::Trim(rs->Fields(columna).Value().Text()), buscado)) return true;
    rs->MoveNext();
  }
  return false;
}

bool EsFecha(const rt::Variant& tipo) {
  if (tipo.IsEmpty() || tipo.IsNull() || tipo.IsObject() || !tipo.IsNumeric()) return false;
  bool siete = false;
  rt::Try([&] { siete = tipo.ToDouble() == 7; });
  return siete;
}

// Opens a read-only recordset on an aggregate and returns the text of its one column, or
// nothing when no row comes back. Errors reach the caller.
std::optional<QString> LeerAgregado(const std::shared_ptr<ado::Connection>& cnn, const QString& sql,
                                    const QString& columna, const maker::Funciones& funciones) {
  auto rs = std::make_shared<ado::Recordset>();
  rs->Open(sql, cnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
  if (rs->State() != ado::adStateOpen) return std::nullopt;
  std::optional<QString> texto;
  if (!rs->EOF_()) texto = funciones.CampoATexto(rs->Fields(columna).Value());
  rs->Close();
  return texto;
}

const QString kSinCeroInicial = QStringLiteral("substring(ltrim(idarticulo),1,1)<>'0'");

}  // namespace

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo,
                      bool PermiteNulos, const std::optional<rt::Variant>& ValorDefault) {
  const QString nulos = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
  const QString porDefecto = ValorDefault ? QStringLiteral(" CONSTRAINT DF_") + rt::Trim(Tabla) +
                                                QStringLiteral("_") + rt::Trim(Campo) +
                                                QStringLiteral(" DEFAULT (") +
                                                ValorDefault->Text() + QStringLiteral(")")
                                          : QString();
  QString sql = QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo +
                QStringLiteral(" ") + Tipo + nulos + porDefecto;
  const bool salir = false;
  const std::vector<std::function<void()>> pasos = {[&] {
    long filas = 0;
    // The statement runs silently; its failure is this routine's to report.
    if (!EjecutaConsultaSQL(sql, &filas)) rt::Err().Raise();
  }};
  datos::CorrerPasos(
      pasos,
      [&](const rt::Error& e, int failing) {
        return datos::Destino(
            gBaseDatos->TratamientoErrores(e, std::nullopt, QStringLiteral("errAddField")),
            failing);
      },
      salir);
}

namespace {

// Whether the schema rowset that `abrir` opens has `nombre` in `columna`. An error asks the
// operator, as VerificaCampos does; an abandoned search finds nothing.
bool EnEsquema(DB_Dll& db, const std::function<std::shared_ptr<ado::Recordset>()>& abrir,
               const QString& columna, const QString& nombre) {
  bool existe = false;
  std::shared_ptr<ado::Recordset> rs;
  const bool salir = false;
  const std::vector<std::function<void()>> pasos = {
      [&] { rs = abrir(); },
      [&] { existe = RecorrerBuscando(rs.get(), columna, nombre); },
  };
  const bool completo = datos::CorrerPasos(
      pasos,
      [&](const rt::Error& e, int failing) {
        return datos::Destino(
            db.TratamientoErrores(e, std::nullopt, QStringLiteral("VerificaCampos")), failing);
      },
      salir);
  return completo && existe;
}

}  // namespace

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
  return EnEsquema(
      *this, [&] { return gCnn->OpenSchema(ado::adSchemaTables); }, QStringLiteral("TABLE_NAME"),
      Tabla);
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
  if (rt::InStr(gBaseDatos->gProveedor, QStringLiteral("ORACLE"), rt::Compare::Text) > 0)
    return true;
  return EnEsquema(
      *this,
      [&] {
        // A blank catalog restricts nothing.
        const rt::Variant catalogo =
            rt::Trim(gDBName).isEmpty() ? rt::Variant() : rt::Variant(gDBName);
        return gCnn->OpenSchema(ado::adSchemaColumns,
                                {catalogo, rt::Variant(), rt::Variant(Tabla), rt::Variant()});
      },
      QStringLiteral("COLUMN_NAME"), Campo);
}

bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar,
                        const QString& Tipo, bool PermiteNulos,
                        const std::optional<rt::Variant>& ValorDefault) {
  if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar)
    AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
  return true;
}

rt::Variant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo,
                                const rt::Variant& Tipo, QString* Condicion) {
  QString propia;
  QString* condicion = Condicion;
  bool extendida = false;
  for (;;) {
    QString sql =
        QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    // A blank condition is no condition: " WHERE " alone is no statement.
    if (condicion && !rt::Trim(*condicion).isEmpty())
      sql += QStringLiteral(" WHERE ") + rt::Trim(*condicion);
    const auto texto = LeerAgregado(gCnn.Get(), sql, QStringLiteral("MAYOR"), funciones_);
    if (!texto) return rt::Variant();
    // An article code starting with "0" is never the maximum. Once excluded, the look-up is
    // not repeated, so a column other than the code cannot make it loop.
    if (!extendida && rt::TextEquals(QueTabla, QStringLiteral("V_MA_ARTICULOS")) &&
        rt::Trim(*texto).startsWith(QLatin1Char('0'))) {
      if (!condicion) condicion = &propia;
      if (rt::Trim(*condicion).isEmpty()) {
        *condicion = QStringLiteral(" ") + kSinCeroInicial;
      } else {
        *condicion += QStringLiteral(" and ") + kSinCeroInicial;
      }
      extendida = true;
      continue;
    }
    if (EsFecha(Tipo)) return rt::Variant(*texto);
    return rt::Variant(rt::Val(*texto));
  }
}

rt::Variant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo,
                                const rt::Variant& Tipo, const std::optional<QString>& Condicion) {
  (void)Tipo;
  QString sql = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") +
                QueTabla + QStringLiteral("  with(nolock) ");
  if (Condicion && !rt::Trim(*Condicion).isEmpty())
    sql += QStringLiteral(" WHERE ") + rt::Trim(*Condicion);
  const auto texto = LeerAgregado(gCnn.Get(), sql, QStringLiteral("MENOR"), funciones_);
  if (!texto) return rt::Variant();
  return rt::Variant(rt::Val(*texto));
}

rt::Variant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo,
                                      const QString& Tipo, const QString& Condicion) {
  (void)Tipo;
  QString sql =
      QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
  if (!rt::Trim(Condicion).isEmpty()) sql += QStringLiteral(" WHERE ") + Condicion;
  const auto texto = LeerAgregado(gCnn.Get(), sql, QStringLiteral("MAYOR"), funciones_);
  if (!texto) return rt::Variant();
  return rt::Variant(rt::Val(*texto));
}
