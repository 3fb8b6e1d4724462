/*
 * Loads the warehouse layout settings from the DATOS configuration into globals and proposes
 * storage positions for an article in a deposit. LeerConfiguracionLayout fills in blank settings
 * with defaults, then reads each level's width, title, article and plural. CargarNivelesLayout
 * adds cumulative end offsets and the position code length on top of those widths. ReiniciarLayout
 * zeroes all of that state and restores the real proposal dialog factory. ProponerPosiciones
 * queries ma_posiciones with conditions that widen step by step: article, family, ancestor
 * families, type, rubro, and finally free positions.
 */
#include "layout/ssl_rtquarnel.h"

#include <QSet>

#include "app/configuracion.h"
#include "data/db_dll.h"
#include "layout/ast.h"
#include "layout/propuesta.h"
#include "layout/stock.h"
#include "platform/ado/recordset.h"
#include "platform/maker/globales.h"
#include "platform/runtime/err.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"

// Per-level widths read from LAYOUT_NIVEL1..4; gAnchoLayoutTotal holds their sum.
int16_t gAnchoNivelLayout1 = 0, gAnchoNivelLayout2 = 0, gAnchoNivelLayout3 = 0,
        gAnchoNivelLayout4 = 0;
int16_t gAnchoLayoutTotal = 0;
// Cumulative end offsets: widths 1,1,1,0 give ends 1,2,3,3 and a position code length of 3.
int16_t gFinNivelLayout1 = 0, gFinNivelLayout2 = 0, gFinNivelLayout3 = 0, gFinNivelLayout4 = 0;
int16_t gLargoCodigoPosicion = 0;
QString gTituloNivelLayout1, gTituloNivelLayout2, gTituloNivelLayout3, gTituloNivelLayout4;
QString gArticuloNivelLayout1, gArticuloNivelLayout2, gArticuloNivelLayout3, gArticuloNivelLayout4;
QString gPluralNivelLayout1, gPluralNivelLayout2, gPluralNivelLayout3, gPluralNivelLayout4;

namespace {

// Pointer tables let every loop handle the four levels alike; index i is level i+1.
int16_t* const kAnchos[4] = {&gAnchoNivelLayout1, &gAnchoNivelLayout2, &gAnchoNivelLayout3,
                             &gAnchoNivelLayout4};
int16_t* const kFines[4] = {&gFinNivelLayout1, &gFinNivelLayout2, &gFinNivelLayout3,
                            &gFinNivelLayout4};
QString* const kTitulos[4] = {&gTituloNivelLayout1, &gTituloNivelLayout2, &gTituloNivelLayout3,
                              &gTituloNivelLayout4};
QString* const kArticulos[4] = {&gArticuloNivelLayout1, &gArticuloNivelLayout2,
                                &gArticuloNivelLayout3, &gArticuloNivelLayout4};
QString* const kPlurales[4] = {&gPluralNivelLayout1, &gPluralNivelLayout2, &gPluralNivelLayout3,
                               &gPluralNivelLayout4};

const QString kDatos = QStringLiteral("DATOS");

QString Leer(const QString& clave) {
  QString aux;
  return LeerConfiguracion(clave, aux, kDatos);
}

// Writes the default of a setting whose value is blank.
void CompletarConfiguracion(const QString& clave, const QString& defecto) {
  // Only a setting that is blank after trimming gets its default, so values already set are kept.
  if (rt::Trim(Leer(clave)).isEmpty()) {
    GrabarConfiguracion(clave, rt::Variant(defecto), QString(), false, kDatos, true, false);
  }
}

}  // namespace

void LeerConfiguracionLayout() {
  // Defaults are widths 1,1,1,0 and titles CALLE, POSICION, NIVEL and an empty one for level 4.
  static const char* const kDefectoAncho[4] = {"1", "1", "1", "0"};
  static const char* const kDefectoTitulo[4] = {"CALLE", "POSICION", "NIVEL", ""};
  for (int i = 0; i < 4; ++i) {
    CompletarConfiguracion(QStringLiteral("LAYOUT_NIVEL%1").arg(i + 1),
                           QString::fromLatin1(kDefectoAncho[i]));
  }
  int16_t total = 0;
  for (int i = 0; i < 4; ++i) {
    *kAnchos[i] = AnchoDeConfiguracion(Leer(QStringLiteral("LAYOUT_NIVEL%1").arg(i + 1)));
    total = rt::AddInteger(total, *kAnchos[i]);
  }
  gAnchoLayoutTotal = total;
  for (int i = 0; i < 4; ++i) {
    CompletarConfiguracion(QStringLiteral("TIT_LAYOUT_NIVEL_%1").arg(i + 1),
                           QString::fromLatin1(kDefectoTitulo[i]));
  }
  for (int i = 0; i < 4; ++i) {
    *kTitulos[i] = rt::ProperCase(Leer(QStringLiteral("TIT_LAYOUT_NIVEL_%1").arg(i + 1)));
  }
  // Each article is joined with a space to the level's title and the result is proper-cased, so
  // the title loop above must run first.
  for (int i = 0; i < 4; ++i) {
    *kArticulos[i] = rt::ProperCase(Leer(QStringLiteral("ARTICULO_LAYOUT_NIVEL_%1").arg(i + 1)) +
                                    QStringLiteral(" ") + *kTitulos[i]);
  }
  for (int i = 0; i < 4; ++i) {
    *kPlurales[i] = rt::ProperCase(Leer(QStringLiteral("PLURAL_LAYOUT_NIVEL_%1").arg(i + 1)));
  }
}

// Re-reads the configuration before deriving the end offsets, so the ends always match the widths
// just read.
void CargarNivelesLayout() {
  LeerConfiguracionLayout();
  int16_t fin = 0;
  for (int i = 0; i < 4; ++i) {
    // Level 1's end is its own width; each later end adds that level's width to the previous end.
    fin = i == 0 ? *kAnchos[0] : rt::AddInteger(fin, *kAnchos[i]);
    *kFines[i] = fin;
  }
  gLargoCodigoPosicion = gFinNivelLayout4;
}

void ReiniciarLayout() {
  for (int i = 0; i < 4; ++i) {
    *kAnchos[i] = 0;
    *kFines[i] = 0;
    kTitulos[i]->clear();
    kArticulos[i]->clear();
    kPlurales[i]->clear();
  }
  gAnchoLayoutTotal = 0;
  gLargoCodigoPosicion = 0;
  // The family level lengths and ends are zeroed along with the layout levels.
  for (int16_t* n :
       {&gLargoNivelFamilia1, &gLargoNivelFamilia2, &gLargoNivelFamilia3, &gLargoNivelFamilia4,
        &gLargoNivelFamilia5, &gLargoNivelFamilia6, &gLargoFamiliaTotal, &gFinNivelFamilia1,
        &gFinNivelFamilia2, &gFinNivelFamilia3, &gFinNivelFamilia4, &gFinNivelFamilia5,
        &gFinNivelFamilia6, &gFinFamiliaTotal})
    *n = 0;
  // An empty factory makes NuevaPropuestaPosiciones build the real dialog again.
  InstalarFabricaPropuestaPosiciones(nullptr);
  CacheEquivalencias::Reiniciar();
}

// The deposit code is trimmed, formatted to 4 characters and turned into an SQL literal.
QString LiteralDeposito(const QString& deposito) {
  return TextoSQL(maker::gFunciones().FormatearCodigo(rt::Trim(deposito), 4));
}

// Single-position overload: an empty `sacar` leaves nothing out.
void ProponerPosiciones(const QString& articulo, const QString& deposito, QStringList& lista,
                        const QString& sacar) {
  ProponerPosiciones(articulo, deposito, lista,
                     sacar.isEmpty() ? QStringList() : QStringList{sacar});
}

void ProponerPosiciones(const QString& articulo, const QString& deposito, QStringList& lista,
                        const QStringList& sacar) {
  // The list starts with one empty item, and each found code is inserted before it, so that item
  // stays last: finding P1 and then P2 gives ["P1","P2",""].
  lista = QStringList{QString()};
  QSet<QString> listadas;
  QSet<QString> fuera;
  // Left-out and listed codes are compared trimmed and upper-cased, so case and padding don't
  // matter.
  for (const QString& s : sacar) fuera.insert(rt::UCase(rt::Trim(s)));
  const QString literalDeposito = LiteralDeposito(deposito);
  bool hallada = false;
  bool sinArticulo = false;
  QString idArticulo, familia, tipo, rubro;

  auto agregar = [&](ado::Recordset& rs) {
    while (!rs.EOF_()) {
      const QString codigo = rt::Trim(rs.Fields(QStringLiteral("IdPosicion")).Value().Text());
      const QString clave = rt::UCase(codigo);
      // A reserved position left out still counts as found: free positions never stand in for
      // it.
      hallada = true;
      // A code already listed by an earlier, narrower search keeps its place; later searches skip
      // it.
      if (!fuera.contains(clave) && !listadas.contains(clave)) {
        listadas.insert(clave);
        lista.insert(lista.size() - 1, codigo);
      }
      rs.MoveNext();
    }
  };
  // Every search is limited to the deposit and to rows with TITULO=0, ordered by entry order and
  // then by position.
  auto buscar = [&](const QString& condicion) {
    if (sinArticulo) return;
    QString sql = QStringLiteral("SELECT ma_posiciones.idposicion FROM ma_posiciones where ") +
                  condicion + QStringLiteral(" AND ma_posiciones.idDeposito = ") + literalDeposito +
                  QStringLiteral(
                      " AND MA_POSICIONES.TITULO=0 "
                      " order by ma_posiciones.ordeningreso, ma_posiciones.idposicion");
    ado::Recordset rs;
    gBaseDatos->AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
    agregar(rs);
    gBaseDatos->CierraRecordset(rs);
  };
  auto familiaCond = [](const QString& f) {
    return QStringLiteral("ma_posiciones.IdFamilia = ") + TextoSQL(f);
  };

  // Steps run in order from the narrowest match to the broadest, so positions tied to the article
  // come before positions tied to its family, type or rubro.
  const std::vector<rt::Step> pasos = {
      [&] {
        ado::Recordset rs;
        if (!gBaseDatos->ExisteEnTabla(QStringLiteral("V_MA_ARTICULOS"), rt::Trim(articulo),
                                       QStringLiteral("IdArticulo"), &rs, rt::Variant(8), QString(),
                                       true)) {
          // With no article row, every later step returns early and the list stays a single empty
          // item.
          sinArticulo = true;
          gBaseDatos->CierraRecordset(rs);
          return;
        }
        idArticulo = rs.Fields(QStringLiteral("IdArticulo")).Value().Text();
        familia = rt::Trim(rs.Fields(QStringLiteral("IdFamilia")).Value().Text());
        tipo = rt::Trim(rs.Fields(QStringLiteral("IdTipo")).Value().Text());
        rubro = rt::Trim(rs.Fields(QStringLiteral("idrubro")).Value().Text());
        gBaseDatos->CierraRecordset(rs);
      },
      [&] {
        buscar(QStringLiteral("ma_posiciones.IdArticulo = ") +
               TextoSQL(maker::gFunciones().FormatearCodigo(idArticulo, 25)));
      },
      [&] { buscar(familiaCond(familia)); },
      [&] {
        // The family levels are read before the ancestor walk in the next step.
        if (sinArticulo) return;
        LeerNivelesFamilia();
        AcumularNivelesFamilia();
      },
      [&] {
        // Each ancestor, nearest first; a parent that is not shorter than its child ends the walk.
        QString actual = familia;
        for (;;) {
          const QString padre = ObtenerFamiliaPadre(actual);
          // A parent that is not shorter than its child could repeat forever, so the walk stops
          // there.
          if (padre.isEmpty() || padre.size() >= actual.size()) break;
          buscar(familiaCond(padre));
          actual = padre;
        }
      },
      [&] { buscar(QStringLiteral("ma_posiciones.IdTipo = ") + TextoSQL(tipo)); },
      [&] { buscar(QStringLiteral("ma_posiciones.IdRubro= ") + TextoSQL(rubro)); },
      [&] {
        // Free positions, with no article, type, rubro or family, are proposed only when no
        // earlier search returned any row.
        if (sinArticulo || hallada) return;
        QString sql =
            QStringLiteral(
                " SELECT iddeposito,idposicion, idunidad ,capacidad  FROM  ma_posiciones"
                " where  idDeposito = ") +
            literalDeposito +
            QStringLiteral(
                " and idarticulo is null and idtipo is null and idrubro is null and idfamilia is "
                "null AND MA_POSICIONES.TITULO=0 order by ordeningreso, idposicion ");
        ado::Recordset rs;
        gBaseDatos->AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
        agregar(rs);
        gBaseDatos->CierraRecordset(rs);
      },
  };
  // A failure in a step goes to the library's error routine labelled "Abrir Recordset", and the
  // operator's answer decides how the run continues.
  rt::RunSteps(pasos, [](const rt::Error& e) {
    return maker::gFunciones().TratarError(e, {}, QStringLiteral("Abrir Recordset"));
  });
}
