/*
 * Drives the transfer window as an operator would and judges each operation against the stock
 * movement rows it reads back over a connection of its own. Nuevo, TransferirArticulo,
 * TransferirPosicion and Borrar each run their body inside Proteger, which turns exceptions into
 * faults and sorts out a lost connection. After each window action, Clasificar sorts the boxes the
 * scripted host recorded into faults, refusals and losses, then clears them. Rows written by an
 * action are those above the highest movement id read just before it, kept to this workstation's
 * user. While an Operador lives, the window's position proposal is a PropuestaAzar, which records
 * its destinations in destinos_ for the checks.
 */
#include "estres/operador.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "app/transacciones.h"
#include "data/db_dll.h"
#include "data/sesion.h"
#include "estres/almacen.h"
#include "layout/propuesta.h"
#include "platform/maker/barkon.h"
#include "platform/maker/globales.h"
#include "platform/runtime/err.h"
#include "platform/runtime/strings.h"
#include "platform/ui/scripted_host.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"
#include "transfer/ventana_prueba.h"

namespace estres {

namespace {

// The one prompt Borrar answers Yes to; Clasificar is told to pass over it.
const QString kConfirmarBorrado =
    QStringLiteral("Esta seguro que desea eliminar la Transferencia?");

// The document key the window's header shows, as IDCOMPROBANTE holds it.
QString ClaveEnPantalla(frmQUARNEL_TRANSFERENCIAS& v) {
  // Joined with no separator so it matches the key FilasNuevas makes. For example, 0001, 00000012
  // and X give 000100000012X.
  return v.Campo(QStringLiteral("SUCURSAL")).Text() + v.Campo(QStringLiteral("NUMERO")).Text() +
         v.Campo(QStringLiteral("LETRA")).Text();
}

// Quantities are compared as whole ten-thousandths rather than doubles. For example, "0.3333"
// gives 3333 and "2.5" gives 25000.
long long DiezMilesimos(const QString& texto) {
  return std::llround(maker::gFunciones().ValorDoble(texto) * 10000.0);
}

QString Cantidad(long long diezMilesimos) {
  return transfer::LiteralCantidad(diezMilesimos);
}

// Doubles each apostrophe inside an SQL string literal, so O'Brien gives 'O''Brien'.
QString Literal(const QString& s) {
  QString r = s;
  return QLatin1Char('\'') + r.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Picks by modulo, so v must not be empty.
template <typename T>
const T& Uno(const std::vector<T>& v, std::mt19937& azar) {
  return v[azar() % v.size()];
}

}  // namespace

// The proposal dialog of the runs: one or two positions that take the article, other than the
// origin; now and then, outside disputes, less than was asked (the operator lowered it).
class PropuestaAzar : public IPositionProposal {
 public:
  explicit PropuestaAzar(Operador& o) : o_(o) {}

  // Candidate destinations are positions Admite allows for the article that are not among the
  // origins listed in PosicionesASACAR. With no candidate, or a request of zero or less, the lists
  // stay untouched and hayPropuesta_ stays as the caller left it.
  void exec() override {
    std::mt19937& azar = o_.azar_;
    const long long pedida = std::llround(eCantidadPedida * 10000.0);
    const QStringList sacar = LeerListaBarras(PosicionesASACAR);
    std::vector<QString> candidatas;
    for (const almacen::Posicion& p : almacen::Posiciones()) {
      if (!almacen::Admite(p, eIdArticulo)) continue;
      const bool origen = std::any_of(sacar.begin(), sacar.end(), [&](const QString& s) {
        return rt::TextEquals(rt::Trim(s), p.id);
      });
      if (!origen) candidatas.push_back(p.id);
    }
    if (candidatas.empty() || pedida <= 0) return;
    std::shuffle(candidatas.begin(), candidatas.end(), azar);
    long long total = pedida;
    // Outside disputes, one proposal in eight is lowered to a random total from 1 to the request.
    if (!o_.disputar_ && pedida > 1 && azar() % 8 == 0) total = 1 + azar() % pedida;
    std::vector<long long> partes{total};
    // Half the time, with two candidates and at least 2 ten-thousandths, the total splits in two.
    // The cut is clamped to [1, total-1] so both parts stay positive. For example, with a total of
    // 25000 the cut 25000 becomes 24999, leaving 1 for the second destination. The modulo by
    // total-1 is safe because total is at least 2 here.
    if (total >= 2 && candidatas.size() >= 2 && azar() % 2 == 0) {
      const std::vector<long long> cortes{std::llround(total / 3.0), total / 2, 3000, 25000,
                                          1 + static_cast<long long>(azar() % (total - 1))};
      const long long a = std::clamp(Uno(cortes, azar), 1LL, total - 1);
      partes = {a, total - a};
    }
    QStringList ps, cs;
    // Rewritten on each proposal; TransferirArticulo builds its expected rows from it.
    o_.destinos_.clear();
    for (size_t i = 0; i < partes.size(); ++i) {
      ps << candidatas[i];
      cs << Cantidad(partes[i]);
      o_.destinos_.emplace_back(candidatas[i], partes[i]);
    }
    o_.hayPropuesta_ = true;
    Posiciones = ArmarListaBarras(ps);
    Cantidades = ArmarListaBarras(cs);
  }

  void unload() override {
    Posiciones.clear();
    Cantidades.clear();
  }

 private:
  Operador& o_;
};

// The Operador reads gUsuarioSesion and Cadena when it is built, so the session user and
// FijarDestino must be set before.
Operador::Operador(frmQUARNEL_TRANSFERENCIAS& ventana, ui::ScriptedHost& host, std::mt19937& azar,
                   bool disputar, bool solo)
    : v_(ventana),
      host_(host),
      azar_(azar),
      disputar_(disputar),
      solo_(solo),
      usuario_(gUsuarioSesion) {
  // Modal forms shown before this point are not judged; Clasificar reports only later ones.
  modales_ = host_.ModalShows().size();
  lectura_.Open(almacen::Cadena());
  // Until the destructor puts back an empty factory, every proposal the window asks for comes from
  // PropuestaAzar.
  InstalarFabricaPropuestaPosiciones([this] { return std::make_unique<PropuestaAzar>(*this); });
}

Operador::~Operador() {
  InstalarFabricaPropuestaPosiciones({});
}

// ---- Helpers ----------------------------------------------------------------------------------

void Operador::Proteger(Resultado& r, const std::function<void()>& cuerpo) {
  // The highest id is taken before the body runs, so FilasNuevas can later tell what the operation
  // wrote. The code after the catches matters only when Clasificar recorded a loss and the program
  // has not ended. A fault is raised if the window said nothing was saved but rows exist. If
  // nothing was written and the outcome is not in doubt, the faults move into the description and
  // the outcome becomes Perdido. For example, the fault box X becomes " [after the loss: box X]".
  const long long desde = UltimoId();
  try {
    cuerpo();
  } catch (const rt::ProgramEnded& e) {
    Falla(r, QStringLiteral("the program ended (status %1)").arg(e.status));
    r.terminado = true;
  } catch (const std::exception& e) {
    const rt::Error err = rt::ToError(e);
    Falla(r, QStringLiteral("error %1 raised: %2").arg(err.Number()).arg(err.Description()));
  }
  if (r.perdidas.isEmpty() || r.terminado) return;
  huboPerdida_ = true;
  // The connection went on the way. What the operation saw after it (a grid left empty, a box
  // about a failed read) is no fault of the window's, as long as nothing was written when the
  // operator was told nothing was: a save reported as failed must have left no row.
  const bool nadaGrabado = r.nadaGrabado =
      std::any_of(r.perdidas.begin(), r.perdidas.end(),
                  [](const QString& p) { return p.contains(TextoGrabacionPerdida()); });
  const QStringList escritas = FilasNuevas(desde);
  if (nadaGrabado && !escritas.isEmpty()) {
    Falla(r, QStringLiteral("told nothing was saved, yet rows were written:\n  ") +
                 escritas.join(QStringLiteral("\n  ")));
  } else if (escritas.isEmpty() && !r.enDuda) {
    for (const QString& f : r.fallas) r.operacion += QStringLiteral(" [after the loss: %1]").arg(f);
    r.fallas.clear();
    r.desenlace = Desenlace::Perdido;
  }
}

void Operador::Falla(Resultado& r, const QString& texto) {
  r.fallas << texto;
  r.desenlace = Desenlace::Falla;
}

// In solo runs the stock vanishing is a fault. In shared runs it is only noted in the description,
// because another workstation may have taken the stock.
void Operador::Agotado(Resultado& r, const QString& texto) {
  // Another workstation may have taken the stock since the grid before was read.
  if (solo_) return Falla(r, texto);
  r.operacion += QStringLiteral(": ") + texto;
}

// Sets the field's text, then passes key 13 to the window's KeyDown handler for that field's
// index, as a typed key would.
void Operador::Enter(const char* dataField, const QString& texto) {
  ui::TextBox& t = v_.Campo(QString::fromLatin1(dataField));
  t.SetText(texto);
  int key = 13;
  v_.TxtFields_KeyDown(t.Index(), key, 0);
}

void Operador::Clasificar(Resultado& r, const QString& confirmacion) {
  // Input boxes are always faults. The given confirmation is skipped. A save in doubt counts as
  // both a loss and a fault, while the known loss texts count only as losses. Error boxes are
  // faults, an exclamation with only OK is a refusal, and any other box is a fault.
  for (const ui::ScriptedHost::Call& c : host_.Calls()) {
    const QString caja = QStringLiteral("box \"%1\": %2").arg(c.title, c.prompt.trimmed());
    if (c.type != ui::ScriptedHost::Call::MsgBox) {
      Falla(r, QStringLiteral("input ") + caja);
      continue;
    }
    if (!confirmacion.isEmpty() && c.prompt == confirmacion) continue;
    // The server went away under the run: the window says so, asks to connect again, or shows
    // the failed call's error. Sorted out by the operation (see Proteger).
    static const QStringList kPerdida{QStringLiteral("General network error"),
                                      QStringLiteral("Query timeout expired"),
                                      QStringLiteral("It is either closed or invalid"),
                                      QStringLiteral("The server does not exist")};
    if (c.prompt.contains(TextoGrabacionEnDuda())) {
      r.enDuda = true;
      r.perdidas << c.prompt;
      Falla(r, QStringLiteral("the save's outcome is unknown: ") + caja);
      continue;
    }
    if (c.prompt.contains(TextoGrabacionPerdida()) || c.prompt == TextoConexionPerdida() ||
        std::any_of(kPerdida.begin(), kPerdida.end(),
                    [&](const QString& t) { return c.prompt.contains(t); })) {
      r.perdidas << c.prompt;
      continue;
    }
    // The executor's error box, the error routine and the validation messages are faults here:
    // the operations only type what the window offered. A refusal is an exclamation to accept.
    const bool error = c.title == QStringLiteral("Aviso al Operador!") ||
                       ui::Mb::Icon(c.style) == ui::Mb::Critical ||
                       c.prompt == frmQUARNEL_TRANSFERENCIAS::TextoSinNumero() ||
                       c.prompt == frmQUARNEL_TRANSFERENCIAS::TextoNadaBorrado();
    if (!error && ui::Mb::Icon(c.style) == ui::Mb::Exclamation &&
        ui::Mb::Buttons(c.style) == ui::Mb::OKOnly)
      r.rechazos << c.prompt;
    else
      Falla(r, caja);
  }
  host_.ClearCalls();
  // No form of its own may come up either: the proposal is the fake one, no lookup is asked for.
  for (qsizetype i = modales_; i < host_.ModalShows().size(); ++i)
    Falla(r, QStringLiteral("form %1 shown").arg(host_.ModalShows()[i]));
  modales_ = host_.ModalShows().size();
}

QStringList Operador::Filas(const QString& sql) {
  // Errors other than a lost session are rethrown at once. On a lost session the read connection
  // is closed and reopened through rt::Try, 200 ms apart, for up to 600 more attempts (about two
  // minutes) before the error is rethrown.
  for (int intento = 0;; ++intento) {
    try {
      return FilasUnaVez(sql);
    } catch (const rt::Error&) {
      const bool perdida =
          lectura_.State() != ado::adStateOpen ||
          (lectura_.Errors().Count() > 0 && ado::IsLostSession(lectura_.Errors().Item(0)));
      if (!perdida || intento >= 600) throw;
      rt::Try([&] {
        if (lectura_.State() == ado::adStateOpen) lectura_.Close();
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      rt::Try([&] { lectura_.Open(almacen::Cadena()); });
    }
  }
}

QStringList Operador::FilasUnaVez(const QString& sql) {
  // Each row's fields are joined by '|', with a null written as NULL. An empty result gives an
  // empty list.
  auto rs = lectura_.Execute(sql);
  QStringList filas;
  while (!rs->EOF_()) {
    QStringList c;
    for (long i = 0; i < rs->Fields().Count(); ++i) {
      const rt::Variant v = rs->Fields(i).Value();
      c << (v.IsNull() ? QStringLiteral("NULL") : v.ToString());
    }
    filas << c.join(QLatin1Char('|'));
    rs->MoveNext();
  }
  return filas;
}

long long Operador::UltimoId() {
  // ISNULL makes an empty table give 0, so any first row counts as new.
  const QStringList f = Filas(QStringLiteral("SELECT ISNULL(MAX(id), 0) FROM V_MV_STOCK_QUARNEL"));
  return f.isEmpty() ? 0 : f.first().toLongLong();
}

QStringList Operador::FilasNuevas(long long desde) {
  // Only TRP rows of this user above desde, in id order. Article and unit are trimmed, and the
  // quantity is given as integer ten-thousandths. Dropping the first two '|' merges the key,
  // leaving key|article|lot|unit|position|quantity, which fila and index 4 in TransferirPosicion
  // rely on.
  QStringList filas =
      Filas(QStringLiteral("SELECT SUCURSAL, NUMERO, LETRA, TRIM(IDARTICULO), "
                           "ISNULL(NROLOTE, ''), TRIM(IDUNIDADBASE), IDPOSICION, "
                           "CAST(ROUND(CANTIDAD * 10000, 0) AS INTEGER) FROM "
                           "V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND id > %1 AND USUARIO = %2 "
                           "ORDER BY id")
                .arg(desde)
                .arg(Literal(usuario_)));
  // The key's three columns as one.
  for (QString& f : filas)
    for (int i = 0; i < 2; ++i) f.remove(f.indexOf(QLatin1Char('|')), 1);
  return filas;
}

void Operador::Preparar(int tab, Resultado& r) {
  // A number the window could not propose while the server was away: NUEVO proposes it again,
  // as the operator does on seeing the empty box.
  const bool sinNumero =
      huboPerdida_ && rt::Trim(v_.Campo(QStringLiteral("NUMERO")).Text()).isEmpty();
  // NUEVO is pressed only when the window is not on a new document, or after a loss left no
  // number. The header's warehouse and reason are always typed again.
  if (!VentanaPrueba::EsNuevo(v_) || sinNumero) {
    v_.Barkon1()->OperatorPress(QStringLiteral("NUEVO"));
    Clasificar(r);
  }
  // A reset empties the header's warehouse and reason.
  v_.Campo(QStringLiteral("IdDeposito")).SetText(almacen::kDeposito);
  v_.Campo(QStringLiteral("IdMotivoStock")).SetText(almacen::kMotivo);
  if (v_.SSTab1->CurrentTab() != tab) v_.SSTab1->OperatorClickTab(tab);
  // Checked again because clicking the tab may leave the window on the other one.
  if (v_.SSTab1->CurrentTab() != tab) Falla(r, QStringLiteral("tab %1 cannot be entered").arg(tab));
  Clasificar(r);
}

long long Operador::ElegirCantidad(long long disponible) {
  // In disputes, six times in ten the whole amount is taken so workstations collide. Otherwise one
  // option is clamped to [1, disponible]. For example, with 2000 available, 3000, 25000 and 3333
  // all become 2000, and one third gives 667. disponible must be positive; callers check it.
  if (disputar_ && azar_() % 10 < 6) return disponible;
  const std::vector<long long> opciones{
      disponible, 3000,
      25000,      std::llround(disponible / 3.0),
      3333,       1 + static_cast<long long>(azar_() % disponible)};
  return std::clamp(Uno(opciones, azar_), 1LL, disponible);
}

// ---- Operations -------------------------------------------------------------------------------

Resultado Operador::TransferirArticulo() {
  Resultado r;
  const QString articulo = almacen::Articulos()[azar_() % almacen::Articulos().size()];
  r.operacion = QStringLiteral("article %1").arg(articulo);
  Proteger(r, [&] {
    Preparar(0, r);
    if (!r.fallas.isEmpty()) return;
    Enter("IdArticulo", articulo);
    Clasificar(r);
    if (!r.fallas.isEmpty()) return;

    // The rows of a grid that show something to take.
    struct Fila {
      // The grid row to click, its trimmed column-0 text and its quantity in ten-thousandths.
      int fila;
      QString texto;
      long long cantidad;
    };
    // Starts at row 1 and keeps the rows whose quantity column reads above zero.
    auto conExistencia = [](const ui::FlexGrid& g, int columna) {
      std::vector<Fila> filas;
      for (int i = 1; i < g.Rows(); ++i) {
        const long long c = DiezMilesimos(g.TextMatrix(i, columna));
        if (c > 0) filas.push_back({i, rt::Trim(g.TextMatrix(i, 0)), c});
      }
      return filas;
    };
    // In disputes, seven times in ten the largest row is taken so workstations aim at the same
    // stock. The list must not be empty.
    auto elegir = [&](const std::vector<Fila>& filas) -> const Fila& {
      if (disputar_ && azar_() % 10 < 7)
        return *std::max_element(filas.begin(), filas.end(), [](const Fila& a, const Fila& b) {
          return a.cantidad < b.cantidad;
        });
      return Uno(filas, azar_);
    };

    const std::vector<Fila> origenes = conExistencia(*v_.GridPosicionOrigen, 3);
    if (origenes.empty()) {
      r.operacion += QStringLiteral(": no stock anywhere");
      return;
    }
    const Fila origen = elegir(origenes);
    v_.GridPosicionOrigen->OperatorClickCell(origen.fila, 0);
    v_.CMDVerLotes->OperatorClick();
    ui::FlexGrid& l = *v_.GridLoteOrigen;
    // A lot is clicked and assigned only when the lot frame shows. Either way, the lot and unit
    // below are read from the lot grid's current row.
    if (v_.frmLoteOrigen->Visible()) {
      const std::vector<Fila> lotes = conExistencia(l, 2);
      if (lotes.empty())
        return Agotado(r, QStringLiteral("%1 shows %2 at %3 but no lot")
                              .arg(articulo, Cantidad(origen.cantidad), origen.texto));
      const Fila lote = elegir(lotes);
      l.OperatorClickCell(lote.fila, 0);
      v_.CmdAsignarDestino->OperatorClick();
    }
    Clasificar(r);
    const QString lote = rt::Trim(l.TextMatrix(l.Row(), 0));
    const QString unidad = rt::Trim(l.TextMatrix(l.Row(), 1));
    // Taken from the window's label, so it reflects stock other workstations may have taken
    // meanwhile.
    const long long disponible = DiezMilesimos(v_.lblcantidad->Caption());
    r.operacion += QStringLiteral(" from %1 lot '%2'").arg(origen.texto, lote);
    if (disponible <= 0)
      return Agotado(
          r, QStringLiteral("the lot offers \"%1\" to move").arg(v_.lblcantidad->Caption()));
    const long long pedida = ElegirCantidad(disponible);
    r.operacion +=
        QStringLiteral(": %1 of %2 %3").arg(Cantidad(pedida), Cantidad(disponible), unidad);

    // Cleared so that only a proposal brought by this quantity counts.
    hayPropuesta_ = false;
    Enter("Cantidad", Cantidad(pedida));
    Clasificar(r);
    if (!r.fallas.isEmpty()) return;
    if (!hayPropuesta_ || rt::Trim(v_.GridPosicionDestino->TextMatrix(1, 0)).isEmpty())
      return Falla(r, QStringLiteral("the quantity brought no proposal"));
    // The total can fall below the request when the proposal lowered it. The origin row is
    // expected at minus this total.
    long long total = 0;
    QStringList destinos;
    for (const auto& [posicion, cantidad] : destinos_) {
      total += cantidad;
      destinos << Cantidad(cantidad) + QStringLiteral(" to ") + posicion;
    }
    r.operacion += QStringLiteral(", proposed ") + destinos.join(QStringLiteral(" and "));

    const long long desde = UltimoId();
    // One time in ten outside disputes, the box gets half the request (2 when the request is 1),
    // for example 3000 becomes 1500. After Aceptar no row may be written.
    if (!disputar_ && azar_() % 10 == 0) {
      // Another quantity typed over the proposal and not validated: the proposal goes.
      const QString otra = Cantidad(pedida > 1 ? pedida / 2 : 2);
      v_.Campo(QStringLiteral("Cantidad")).SetText(otra);
      r.operacion += QStringLiteral(", quantity box changed to %1 before Aceptar").arg(otra);
      v_.cmdAceptarART->OperatorClick();
      Clasificar(r);
      const QStringList escritas = FilasNuevas(desde);
      if (!escritas.isEmpty())
        Falla(r, QStringLiteral("the proposal was saved after the quantity changed:\n  ") +
                     escritas.join(QStringLiteral("\n  ")));
      return;
    }

    // In a dispute the operator looks at the proposal a moment, as others save meanwhile.
    if (disputar_) std::this_thread::sleep_for(std::chrono::microseconds(azar_() % 3000));
    v_.cmdAceptarART->OperatorClick();
    Clasificar(r);
    const QStringList escritas = FilasNuevas(desde);
    // With nothing written, faults already noted decide the outcome first. A refusal makes it
    // Rechazado, and silence is a fault.
    if (escritas.isEmpty()) {
      if (!r.fallas.isEmpty()) return;
      if (r.rechazos.isEmpty())
        return Falla(r, QStringLiteral("Aceptar wrote nothing and said nothing"));
      r.desenlace = Desenlace::Rechazado;
      return;
    }
    if (!r.rechazos.isEmpty())
      Falla(r, QStringLiteral("refused (%1) yet rows were written").arg(r.rechazos.join("; ")));
    // Exactly what was proposed, under the key the window shows.
    const QString clave = ClaveEnPantalla(v_);
    // Each expected row carries the shown key, article, lot and unit. For example, 25000 split
    // into 8333 and 16667 gives an origin row of -25000. Both lists are sorted so the written
    // order does not matter.
    auto fila = [&](const QString& posicion, long long cantidad) {
      return QStringList{clave, articulo, lote, unidad, posicion, QString::number(cantidad)}.join(
          QLatin1Char('|'));
    };
    QStringList esperadas{fila(origen.texto, -total)};
    for (const auto& [posicion, cantidad] : destinos_) esperadas << fila(posicion, cantidad);
    QStringList ordenadas = escritas;
    ordenadas.sort();
    esperadas.sort();
    if (ordenadas != esperadas)
      Falla(r, QStringLiteral("rows written:\n  %1\nrows proposed:\n  %2")
                   .arg(escritas.join(QStringLiteral("\n  ")),
                        esperadas.join(QStringLiteral("\n  "))));
    if (r.fallas.isEmpty()) r.desenlace = Desenlace::Grabado;
  });
  return r;
}

Resultado Operador::TransferirPosicion() {
  Resultado r;
  Proteger(r, [&] {
    const auto& todas = almacen::Posiciones();
    // Disputes start from a few shared origins; otherwise any position, the title too.
    static const std::vector<QString> compartidas{"A01", "B01", "C01", "B02"};
    // Outside disputes the origin may be the title "A"; its LIKE prefix then covers A01, A011 and
    // A02.
    std::vector<QString> ids;
    for (const auto& p : todas) ids.push_back(p.id);
    const QString origen = disputar_ ? Uno(compartidas, azar_) : Uno(ids, azar_);
    std::vector<QString> destinos;
    // Titles and the origin are excluded; seven positions are not titles, so at least six remain.
    for (const auto& p : todas)
      if (!p.titulo && !rt::TextEquals(p.id, origen)) destinos.push_back(p.id);
    const QString destino = Uno(destinos, azar_);
    r.operacion = QStringLiteral("whole position %1 into %2").arg(origen, destino);

    Preparar(1, r);
    if (!r.fallas.isEmpty()) return;
    // The articles the origin lists: those with stock under it (the destination's included).
    QStringList listados;
    // Read before Aceptar. LIKE with the origin as prefix takes in its sub-positions, so A01 also
    // covers A011.
    for (const QString& a :
         Filas(QStringLiteral("SELECT DISTINCT TRIM(IdArticulo) FROM ac_saldoslayout WHERE "
                              "IdDeposito = %1 AND IdPosicion LIKE %2 AND saldoPOSICION > 0")
                   .arg(Literal(almacen::kDeposito), Literal(origen + QLatin1Char('%')))))
      listados << Literal(a);
    const long long desde = UltimoId();
    v_.Campo(QStringLiteral("IdposicionOrigen")).SetText(origen);
    v_.Campo(QStringLiteral("IdposicionDestino")).SetText(destino);
    v_.cmdAceptarTree->OperatorClick();
    Clasificar(r);
    const QStringList escritas = FilasNuevas(desde);
    // What is left under the origin, the destination apart: any stock, and any debt of an article
    // the origin listed (a debt moves with its article's stock; a debt alone stays).
    auto quedan = [&] {
      // Only the listed articles' debts are required to move. A debt whose article has no positive
      // stock under the origin may stay.
      const QString debe =
          listados.isEmpty() ? QString()
                             : QStringLiteral(" OR (saldoPOSICION < 0 AND TRIM(IdArticulo) IN (") +
                                   listados.join(QLatin1Char(',')) + QStringLiteral("))");
      return Filas(QStringLiteral("SELECT IdPosicion, TRIM(IdArticulo), ISNULL(NroLote, ''), "
                                  "saldoPOSICION FROM ac_saldoslayout WHERE IdDeposito = %1 "
                                  "AND IdPosicion LIKE %2 AND IdPosicion <> %3 AND "
                                  "(saldoPOSICION > 0%4)")
                       .arg(Literal(almacen::kDeposito), Literal(origen + QLatin1Char('%')),
                            Literal(destino), debe));
    };
    // Counts as "nothing to move" only when the window's no-articles text was the single refusal.
    const bool sinArticulos =
        r.rechazos == QStringList{frmQUARNEL_TRANSFERENCIAS::TextoSinArticulos()};
    if (escritas.isEmpty()) {
      if (!r.fallas.isEmpty()) return;
      if (sinArticulos) {
        r.operacion += QStringLiteral(": nothing to move");
        r.rechazos.clear();
        // Only solo runs judge the leftover stock, since in shared runs others change it
        // meanwhile.
        if (solo_ && !quedan().isEmpty())
          Falla(r, QStringLiteral("\"nothing to move\" with stock under the origin:\n  ") +
                       quedan().join(QStringLiteral("\n  ")));
        return;
      }
      if (r.rechazos.isEmpty())
        return Falla(r, QStringLiteral("Aceptar wrote nothing and said nothing"));
      r.desenlace = Desenlace::Rechazado;
      return;
    }
    if (!r.rechazos.isEmpty())
      Falla(r, QStringLiteral("refused (%1) yet rows were written").arg(r.rechazos.join("; ")));
    const QString clave = ClaveEnPantalla(v_);
    // Each row must carry the shown key and lie either under the origin but not at the
    // destination, or at the destination itself. For example, with origin A01 and destination B02,
    // a row at A011 passes and one at C01 is a fault.
    for (const QString& f : escritas) {
      const QStringList c = f.split(QLatin1Char('|'));
      const QString posicion = rt::Trim(c.value(4));
      const bool bajoOrigen =
          posicion.startsWith(origen, Qt::CaseInsensitive) && !rt::TextEquals(posicion, destino);
      if (c.value(0) != clave || !(bajoOrigen || rt::TextEquals(posicion, destino)))
        Falla(r, QStringLiteral("row out of place (key %1): %2").arg(clave, f));
    }
    if (solo_) {
      const QStringList resto = quedan();
      if (!resto.isEmpty())
        Falla(r, QStringLiteral("left under the origin:\n  ") + resto.join(QStringLiteral("\n  ")));
    }
    if (r.fallas.isEmpty()) r.desenlace = Desenlace::Grabado;
  });
  return r;
}

Resultado Operador::Nuevo() {
  Resultado r;
  r.operacion = QStringLiteral("NUEVO");
  Proteger(r, [&] {
    v_.Barkon1()->OperatorPress(QStringLiteral("NUEVO"));
    Clasificar(r);
    if (!VentanaPrueba::EsNuevo(v_)) Falla(r, QStringLiteral("NUEVO left no new document"));
  });
  return r;
}

Resultado Operador::Borrar() {
  Resultado r;
  r.operacion = QStringLiteral("delete");
  Proteger(r, [&] {
    // Picks one of this user's stored TRP documents and counts its rows. It loads the document by
    // typing NUMERO and LETRA, then confirms BORRAR. If no rows remain, the outcome is Grabado
    // unless there was a refusal. An unchanged count with a refusal gives Rechazado, and anything
    // else is a fault.
    const QStringList numeros =
        Filas(QStringLiteral("SELECT DISTINCT NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' "
                             "AND SUCURSAL = '0001' AND LETRA = 'X' AND USUARIO = %1 ORDER BY "
                             "NUMERO")
                  .arg(Literal(usuario_)));
    if (numeros.isEmpty()) {
      r.operacion += QStringLiteral(": no stored document");
      return;
    }
    const QString numero = numeros[azar_() % numeros.size()];
    r.operacion += QStringLiteral(" of document 0001") + numero + QStringLiteral("X");
    const QString contar = QStringLiteral(
                               "SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND "
                               "SUCURSAL = '0001' AND LETRA = 'X' AND NUMERO = %1")
                               .arg(Literal(numero));
    const QString antes = Filas(contar).value(0);

    maker::Barkon& barra = *v_.Barkon1();
    barra.OperatorPress(QStringLiteral("NUEVO"));
    Enter("NUMERO", numero);
    Enter("LETRA", QStringLiteral("X"));
    Clasificar(r);
    if (!r.fallas.isEmpty()) return;
    if (VentanaPrueba::EsNuevo(v_) || !barra.BotonHabilitado(QStringLiteral("BORRAR")))
      return Falla(r, QStringLiteral("the stored document is not shown for deleting"));
    // Queued before pressing so the confirmation box gets Yes.
    host_.QueueAnswer(ui::Mb::Yes);
    barra.OperatorPress(QStringLiteral("BORRAR"));
    // Checked before Clasificar, which clears the recorded calls.
    const bool preguntado =
        std::any_of(host_.Calls().begin(), host_.Calls().end(),
                    [](const ui::ScriptedHost::Call& c) { return c.prompt == kConfirmarBorrado; });
    Clasificar(r, kConfirmarBorrado);
    if (!preguntado) Falla(r, QStringLiteral("BORRAR asked no confirmation"));
    const QString despues = Filas(contar).value(0);
    if (despues == QStringLiteral("0")) {
      if (!r.rechazos.isEmpty())
        Falla(r, QStringLiteral("refused (%1) yet deleted").arg(r.rechazos.join("; ")));
      else if (r.fallas.isEmpty())
        r.desenlace = Desenlace::Grabado;
    } else if (despues == antes && !r.rechazos.isEmpty()) {
      if (r.fallas.isEmpty()) r.desenlace = Desenlace::Rechazado;
    } else {
      Falla(r,
            QStringLiteral("%1 rows before the delete, %2 after it, and %3")
                .arg(antes, despues,
                     r.rechazos.isEmpty() ? QStringLiteral("nothing said")
                                          : QStringLiteral("refused: ") + r.rechazos.join("; ")));
    }
  });
  return r;
}

}  // namespace estres
