// Rewriting of SQL Server text: confidential synonyms, the Oracle dialect and Oracle scripts.
// Every search and replacement ignores letter case; replaced text is not scanned again.

#include <algorithm>
#include <array>

#include "data/db_dll.h"
#include "data/sesion.h"
#include "platform/runtime/app.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/locale.h"
#include "platform/runtime/strings.h"

namespace {

constexpr rt::Compare kText = rt::Compare::Text;
// A keyword search that finds nothing: a position beyond any statement.
constexpr int kSinPosicion = 1999999;

// Returns a 1-based position, or 0 when find is absent; callers test for a value above zero.
int Pos(const QString& s, const QString& find) {
  return rt::InStr(s, find, kText);
}
int Pos(int start, const QString& s, const QString& find) {
  return rt::InStr(start, s, find, kText);
}
QString Reemplazar(const QString& s, const QString& find, const QString& with) {
  return rt::Replace(s, find, with, kText);
}

// The synonym in every context of the name: blank/blank, "("/blank, blank/".", "("/".",
// ","/"." (and "{"/"." when asked).
QString AplicarContextos(QString s, const QString& name, const QString& synonym, bool brace) {
  static const std::array<std::pair<const char*, const char*>, 6> kContextos = {
      {{" ", " "}, {"(", " "}, {" ", "."}, {"(", "."}, {",", "."}, {"{", "."}}};
  // The brace context is the last entry, so a count of 5 drops only it.
  const size_t n = brace ? 6 : 5;
  for (size_t i = 0; i < n; ++i) {
    const QString pre = QString::fromLatin1(kContextos[i].first);
    const QString post = QString::fromLatin1(kContextos[i].second);
    // For MA_CUENTAS, " MA_CUENTAS " becomes " SS_MA_CUENTAS "; a name at the very start or end of
    // the text, or followed by anything but a blank or ".", matches no context and stays.
    s = Reemplazar(s, pre + name + post, pre + synonym + post);
  }
  return s;
}

bool EsPrograma(const QStringList& names) {
  // Compares each listed name with the running executable's name; an empty list gives false.
  const QString exe = rt::App::EXEName();
  return std::any_of(names.begin(), names.end(),
                     [&](const QString& n) { return rt::TextEquals(n, exe); });
}

// Rewrite 1: the row limit. TOP n becomes a ROWNUM condition after the WHERE clause.
QString LimiteFilas(const QString& valor) {
  // p is the first "top" in the text. For "SELECT TOP 5 a FROM t WHERE x=1 ORDER BY a", n is "5"
  // and orden is "ORDER BY a". The result keeps "SELECT", then the body with the ORDER BY cut out,
  // then " AND ROWNUM <= 5", then "ORDER BY a".
  const int p = Pos(valor, QStringLiteral("top"));
  const QString izquierda = rt::Left(valor, p - 1);
  const QString resto = rt::Trim(rt::Mid(valor, p + 3));
  const int blanco = rt::InStr(resto, QStringLiteral(" "));
  const QString n = rt::Left(resto, blanco - 1);  // no blank: invalid argument
  QString cuerpo = rt::Mid(resto, blanco + 1);
  QString grupo, orden;
  // GROUP BY wins over ORDER BY, and grupo runs to the end of the text, so any ORDER BY after it
  // travels inside grupo.
  if (const int g = Pos(valor, QStringLiteral(" GROUP BY ")); g > 0) {
    grupo = rt::Mid(valor, g);
  } else if (const int o = Pos(valor, QStringLiteral("ORDER BY ")); o > 0) {
    orden = rt::Mid(valor, o);
  }
  // The WHERE test looks at the whole statement; without one the limit opens a WHERE, otherwise it
  // joins the conditions with AND.
  const QString limite = Pos(valor, QStringLiteral(" WHERE ")) == 0
                             ? QStringLiteral(" WHERE ROWNUM <= ") + n
                             : QStringLiteral(" AND ROWNUM <= ") + n;
  // The clauses are cut out of the body so they can be appended after the ROWNUM condition, which
  // must precede them.
  cuerpo = Reemplazar(cuerpo, rt::Trim(grupo), QStringLiteral(" "));
  cuerpo = Reemplazar(cuerpo, rt::Trim(orden), QStringLiteral(" "));
  return izquierda + QStringLiteral(" ") + cuerpo + QStringLiteral(" ") + limite +
         QStringLiteral(" ") + grupo + QStringLiteral(" ") + orden;
}

// Rewrite 4: quoted dates become TO_DATE('dd/mm/yyyy','DD/MM/YYYY').
QString LiteralesFecha(const QString& texto) {
  // The quotes are found in the unchanged texto, so positions stay valid while trabajo grows with
  // each replacement.
  QString trabajo = texto;
  int i = 1;
  for (;;) {
    const int a = rt::InStr(i, texto, QStringLiteral("'"));
    if (a == 0) break;
    const int b = rt::InStr(a + 1, texto, QStringLiteral("'"));
    const QString t = rt::Mid(texto, a + 1, b - a - 1);  // unpaired: invalid argument
    if (const auto fecha = rt::ParseDate(t)) {
      const QString sep = rt::Locale::Current().dateSeparator();
      const QString dma = fecha->date().toString(QStringLiteral("dd") + sep + QStringLiteral("MM") +
                                                 sep + QStringLiteral("yyyy"));
      // Every occurrence of the same literal is replaced at once.
      trabajo = Reemplazar(trabajo, QStringLiteral("'") + t + QStringLiteral("'"),
                           QStringLiteral("TO_DATE('") + dma + QStringLiteral("','DD/MM/YYYY')"));
    }
    i = b + 1;
    if (i > texto.size()) break;
  }
  // A literal already inside TO_DATE( gets wrapped again. With a / separator,
  // TO_DATE('01/02/2020','DD/MM/YYYY') becomes
  // TO_DATE(TO_DATE('01/02/2020','DD/MM/YYYY'),'DD/MM/YYYY'), and this loop peels the outer call
  // back off.
  while (Pos(trabajo, QStringLiteral("TO_DATE(TO_DATE(")) > 0) {
    trabajo = Reemplazar(trabajo, QStringLiteral("TO_DATE(TO_DATE("), QStringLiteral("TO_DATE("));
    trabajo = Reemplazar(trabajo, QStringLiteral("'DD/MM/YYYY'),'DD/MM/YYYY')"),
                         QStringLiteral("'DD/MM/YYYY')"));
  }
  return trabajo;
}

// Rewrite 8: the date style 103 of a TO_CHAR( becomes its Oracle format.
QString Estilo103(QString s) {
  // CONVERT(NVARCHAR, f, 103) is already turned into TO_CHAR( f, 103) by the caller and ends as
  // TO_CHAR( f, 'DD/MM/YYYY'). A 103 whose nearest "(" before it is not that of TO_CHAR stays.
  int i = 1;
  for (;;) {
    const int p = rt::InStr(i, s, QStringLiteral("103"));
    if (p == 0) break;
    const int q = rt::InStrRev(s, QStringLiteral("("), p);
    // q >= 8 keeps the eight-character look-back inside the string.
    if (q >= 8 && rt::TextEquals(rt::Mid(s, q - 7, 8), QStringLiteral("TO_CHAR("))) {
      s = rt::Left(s, p - 1) + QStringLiteral("'DD/MM/YYYY'") + rt::Mid(s, p + 3);
    }
    // After a replacement the scan resumes inside the inserted mask, which holds no digits, so it
    // cannot match again.
    i = p + 3;
    if (i > s.size()) break;
  }
  return s;
}

}  // namespace

// Every path removes the "@Admin_" marker before returning.
QString DB_Dll::SS_TSinonimos(const QString& s) const {
  const QString admin = QStringLiteral("@Admin_");
  // An administrator reads the real tables: no synonym is applied.
  if (gEsAdmin) return Reemplazar(s, admin, QString());
  // With confidentiality off, a statement naming MV_ASIENTOS anywhere keeps every real table name.
  if (Pos(s, QStringLiteral("MV_ASIENTOS")) > 0 && !gSSConfidencialidad)
    return Reemplazar(s, admin, QString());

  // Only MA_CUENTAS is also replaced after "{".
  QString r =
      AplicarContextos(s, QStringLiteral("MA_CUENTAS"), QStringLiteral("SS_MA_CUENTAS"), true);
  if (Pos(r, admin) > 0) {
    // A statement that asks for the real accounts anywhere reads them throughout.
    r = Reemplazar(r, QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"));
    // Both steps are needed: the first turns the marked name back, the second undoes the synonyms
    // applied just above.
    r = Reemplazar(r, QStringLiteral("SS_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"));
  }
  // Programs in ProgramasSinSinonimoDeposito keep the real V_TA_DEPOSITO; the same holds for the
  // families list below.
  if (!EsPrograma(ProgramasSinSinonimoDeposito()))
    r = AplicarContextos(r, QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("SS_V_TA_DEPOSITO"),
                         false);
  r = AplicarContextos(r, QStringLiteral("MV_ASIENTOS"), QStringLiteral("SS_MV_ASIENTOS"), false);
  if (!EsPrograma(ProgramasSinSinonimoFamilias()))
    r = AplicarContextos(r, QStringLiteral("V_TA_FAMILIAS"), QStringLiteral("SS_V_TA_FAMILIAS"),
                         false);
  r = AplicarContextos(r, QStringLiteral("V_TA_CAJAS"), QStringLiteral("SS_V_TA_CAJAS"), false);
  r = AplicarContextos(r, QStringLiteral("AC_CUENTASDIARIO"), QStringLiteral("SS_AC_CUENTASDIARIO"),
                       false);
  // This pass runs after AC_CUENTASDIARIO, whose contexts end in a blank or ".", so the longer
  // name was not touched by it.
  r = AplicarContextos(r, QStringLiteral("AC_CUENTASDIARIO_CCOSTO"),
                       QStringLiteral("SS_AC_CUENTAS_DIARIO_CCOSTO"), false);
  return Reemplazar(r, admin, QString());
}

// Only an Oracle connection is rewritten; the steps run in order, and some depend on earlier ones.
QString DB_Dll::ORACLE_Dicc(const QString& Valor) const {
  QString r = Valor;
  if (!EsOracle()) return r;

  // A single word is taken as a function name: only LEN maps, to LENGTH.
  if (funciones_.CantidadPalabras(Valor) <= 1) {
    return rt::TextEquals(Valor, QStringLiteral("LEN")) ? QStringLiteral("LENGTH") : r;
  }
  // The row limit is rewritten first, on the untouched statement.
  if (Pos(Valor, QStringLiteral("top ")) > 0) r = LimiteFilas(Valor);
  // Covers a LEN preceded by a blank and followed by up to four blanks before "(".
  for (const char* len : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
    r = Reemplazar(r, QString::fromLatin1(len), QStringLiteral(" LENGTH("));
  // Bracketed identifiers become double-quoted ones.
  r = Reemplazar(r, QStringLiteral("["), QStringLiteral("\""));
  r = Reemplazar(r, QStringLiteral("]"), QStringLiteral("\""));
  r = LiteralesFecha(r);
  r = Reemplazar(r, QStringLiteral("Charindex"), QStringLiteral("InStr"));
  r = Reemplazar(r, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
  r = Reemplazar(r, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
  // Only the text from the first "WHERE " on changes; Oracle stores an empty string as NULL, so "=
  // ''" there becomes IS NULL.
  if (const int w = Pos(r, QStringLiteral("WHERE ")); w > 0) {
    QString cola = rt::Mid(r, w);
    cola = Reemplazar(cola, QStringLiteral("= ''"), QStringLiteral(" IS NULL "));
    cola = Reemplazar(cola, QStringLiteral("=''"), QStringLiteral(" IS NULL "));
    r = rt::Left(r, w - 1) + cola;
  }
  // Must follow the CONVERT(NVARCHAR, rewrite, since only styles inside TO_CHAR( are converted.
  r = Estilo103(r);
  r = Reemplazar(r, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
  r = Reemplazar(r, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
  return r;
}

// Empties the statement in place when it holds SET NOCOUNT or IF NOT EXIST, and returns the same
// text; EjecutaScriptOracle skips an emptied statement.
QString DB_Dll::FiltraSentenciaOracle(QString& s) const {
  if (Pos(s, QStringLiteral("SET NOCOUNT")) > 0 || Pos(s, QStringLiteral("IF NOT EXIST")) > 0)
    s.clear();
  return s;
}

QString DB_Dll::EjecutaScriptOracle(QString& script, long& counter) {
  static const QString kCR = QString(QChar(13));
  static const QString kCRLF = QStringLiteral("\r\n");
  // Order matters. The CRLF-and-GO forms go before a lone CR is blanked. Each longer keyword
  // precedes its prefix; otherwise BEGIN TRANS would turn BEGIN TRANSACTION into SET
  // TRANSACTIONACTION.
  const std::vector<std::pair<QString, QString>> pasos = {
      {QStringLiteral("SET NOCOUNT ON"), {}},
      {QStringLiteral("SET NOCOUNT OFF"), {}},
      {QStringLiteral(" GO "), QStringLiteral(" ")},
      {kCRLF + QStringLiteral("GO "), QStringLiteral(" ")},
      {kCRLF + QStringLiteral("GO") + kCRLF, QStringLiteral(" ")},
      {kCR, QStringLiteral(" ")},
      {QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("SET TRANSACTION")},
      {QStringLiteral("BEGIN TRANS"), QStringLiteral("SET TRANSACTION")},
      {QStringLiteral("COMMIT TRANSACTION"), QStringLiteral("COMMIT")},
      {QStringLiteral("COMMIT TRANS"), QStringLiteral("COMMIT")},
      {QStringLiteral("ROLLBACK TRANSACTION"), QStringLiteral("ROLLBACK")},
      {QStringLiteral("ROLLBACK TRANS"), QStringLiteral("ROLLBACK")},
  };
  for (const auto& [find, with] : pasos) script = Reemplazar(script, find, with);

  // Each keyword starts a new piece, and pieces run from one keyword to the next, so text before
  // the first keyword is never run.
  const QStringList palabras = {
      QStringLiteral("INSERT "),         QStringLiteral("DELETE "),  QStringLiteral("UPDATE "),
      QStringLiteral("CREATE "),         QStringLiteral("DROP "),    QStringLiteral("ALTER "),
      QStringLiteral("SET TRANSACTION"), QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),
      QStringLiteral("IF NOT EXIST"),    QStringLiteral("IF EXIST"), QStringLiteral("GRANT ")};
  // Gives the earliest position at or after desde of any keyword, or kSinPosicion when none
  // follows.
  auto primera = [&](int desde) {
    int best = kSinPosicion;
    for (const QString& w : palabras) {
      // A start past the end counts as not found.
      const int p = desde > script.size() ? 0 : Pos(desde, script, w);
      if (p > 0 && p < best) best = p;
    }
    return best;
  };

  int inicio = primera(1);
  while (inicio != kSinPosicion) {
    const int siguiente = primera(inicio + 1);
    QString pieza =
        rt::Trim(siguiente == kSinPosicion ? rt::Mid(script, inicio)
                                           : rt::Mid(script, inicio, siguiente - inicio));
    // Transaction pieces drive the connection's own transaction calls instead of running as SQL.
    if (rt::TextEquals(pieza, QStringLiteral("SET TRANSACTION"))) {
      Enlace().BeginTrans();
    } else if (rt::TextEquals(pieza, QStringLiteral("COMMIT"))) {
      Enlace().CommitTrans();
    } else if (rt::TextEquals(pieza, QStringLiteral("ROLLBACK"))) {
      Enlace().RollbackTrans();
    } else {
      pieza = ORACLE_Dicc(pieza);
      FiltraSentenciaOracle(pieza);
      // Adds whatever Execute returns for each non-blank piece.
      if (!rt::Trim(pieza).isEmpty()) counter += Enlace().Execute(pieza, -1);
    }
    // The script shrinks to the unprocessed rest, so the next search starts again at position 1.
    script = siguiente == kSinPosicion ? QString() : rt::Mid(script, siguiente);
    inicio = primera(1);
  }
  ado::Errors& errores = Enlace().Errors();
  // A lone error with number 265929 is cleared; any other count or number is left for the caller.
  if (errores.Count() == 1 && errores.Item(0).Number == 265929) errores.Clear();
  // Always returns an empty string.
  return QString();
}
