// The whole-position transfer of the "Por Posicion" tab: every balance held in the origin
// position, or in a position below it, moves into the destination position, in one transaction.

#include <QSet>
#include <cmath>

#include "app/shell.h"
#include "platform/ado/provider.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"

namespace {

// One balance to move, as read: its whole quantity in its position's unit.
struct SaldoPosicion {
  QString articulo;  // stored form
  rt::Variant unidad;
  rt::Variant lote;
  QString posicion;    // trimmed
  long long cantidad;  // ten-thousandths; below zero for a debt
};

using transfer::Texto;

// The balances held in the origin position or below it, each article once, in article order;
// the destination, when it lies under the origin, keeps its own. The articles moved are those the
// origin lists (some stock under it, in its position's unit); each of their balances moves whole
// in the article's unit, the column the ledger keeps exact, which empties the origin in both
// units. A debt moves as well: the origin row takes it back (a positive quantity) and the
// destination row carries it (a negative one). An empty balance moves nothing.
std::vector<SaldoPosicion> LeerSaldos(const QString& deposito, const QString& origen,
                                      const QString& destino) {
  maker::Funciones& f = maker::gFunciones();
  QString sql = QStringLiteral("SELECT * from ac_saldoslayout where  iddeposito=") +
                Texto(rt::Variant(deposito)) +
                transfer::CondicionPrefijo(QStringLiteral("idposicion"), origen) +
                QStringLiteral(" ORDER BY idarticulo, idposicion, ISNULL(nrolote,'')");
  auto rs = std::make_shared<ado::Recordset>();
  gBaseDatos->AbrirRecordset(sql, *rs, nullptr, 0, 1, -1, true);
  if (rs->State() != ado::adStateOpen) rt::Raise(rt::kErrObjectClosed);
  std::vector<SaldoPosicion> leidos;
  QSet<QString> listados;  // the articles with stock under the origin, the destination's included
  if (!rs->BOF()) rs->MoveFirst();
  while (!rs->EOF_()) {
    const QString posicion =
        rt::Trim(f.CampoATexto(rs->Fields(QStringLiteral("IdPosicion")).Value()));
    const long long cantidad =
        transfer::DiezMilesimos(rs->Fields(QStringLiteral("SaldoArticulo")).Value());
    const QString articulo =
        f.FormatearCodigo(f.CampoATexto(rs->Fields(QStringLiteral("IdArticulo")).Value()), 25);
    if (transfer::DiezMilesimos(rs->Fields(QStringLiteral("saldoPOSICION")).Value()) > 0)
      listados.insert(rt::Trim(articulo).toUpper());
    if (cantidad != 0 && !rt::TextEquals(posicion, destino)) {
      SaldoPosicion s;
      s.articulo = articulo;
      s.unidad = rs->Fields(QStringLiteral("idunidadArticulo")).Value();
      s.lote = rs->Fields(QStringLiteral("NroLote")).Value();
      if (!s.lote.IsNull()) s.lote = rt::Variant(rt::Trim(s.lote.ToString()));
      s.posicion = posicion;
      s.cantidad = cantidad;
      leidos.push_back(std::move(s));
    }
    rs->MoveNext();
  }
  gBaseDatos->CierraRecordset(*rs);
  std::erase_if(leidos, [&](const SaldoPosicion& s) {
    return !listados.contains(rt::Trim(s.articulo).toUpper());
  });
  return leidos;
}

bool ExistePosicion(const QString& deposito, const QString& posicion) {
  QString sql = QStringLiteral("SELECT * FROM MA_POSICIONES WHERE IDDEPOSITO=") +
                Texto(rt::Variant(deposito)) + QStringLiteral(" AND IDPOSICION=") +
                Texto(rt::Variant(posicion));
  auto rs = std::make_shared<ado::Recordset>();
  gBaseDatos->AbrirRecordset(sql, *rs, nullptr, 0, 1, -1, true);
  if (rs->State() != ado::adStateOpen) rt::Raise(rt::kErrObjectClosed);
  const bool existe = !rs->BOF();
  gBaseDatos->CierraRecordset(*rs);
  return existe;
}

}  // namespace

void frmQUARNEL_TRANSFERENCIAS::cmdAceptarTree_Click() {
  // A second press while the database layer lets events through starts nothing.
  if (EnProceso) return;
  maker::Funciones& f = maker::gFunciones();
  maker::VentanaEspera& espera = maker::gVentanaEspera();
  const QString titulo = rt::App::Title();

  // Whatever way the operation ends, the window is ready again.
  struct AlSalir {
    frmQUARNEL_TRANSFERENCIAS* v;
    ~AlSalir() {
      v->EnProceso = false;
      maker::gVentanaEspera().Cerrar();
    }
  } alSalir{this};

  bool seguir = true;
  bool perdida = false;  // the save went with its session: nothing was written
  QString origen, destino, deposito, motivo;
  auto aviso = [&](const QString& texto) {
    ui::MsgBox(texto, ui::Mb::OKOnly | ui::Mb::Exclamation, titulo);
    seguir = false;
  };

  rt::RunSteps(
      {
          [&] { EnProceso = true; },
          [&] {
            // Both positions and the header are checked as the operator would have them
            // checked; each failing rule has shown its message.
            CampoValida(Campo(QStringLiteral("IdposicionOrigen")), true);
            bool fallo = HayError;
            CampoValida(Campo(QStringLiteral("IdposicionDestino")), true);
            fallo = fallo || HayError;
            if (!ValidarEncabezado() || HayError || fallo) seguir = false;
          },
          [&] {
            if (!seguir) return;
            origen = rt::Trim(Campo(QStringLiteral("IdposicionOrigen")).Text());
            destino = rt::Trim(Campo(QStringLiteral("IdposicionDestino")).Text());
            deposito = f.FormatearCodigo(Campo(QStringLiteral("iddeposito")).Text(), 4);
            motivo = f.FormatearCodigo(Campo(QStringLiteral("idmotivostock")).Text(), 4);
          },
          [&] {
            // Both positions must exist in the warehouse: a mistyped code moves nothing.
            if (!seguir) return;
            if (origen.isEmpty() || !ExistePosicion(deposito, origen)) {
              aviso(QStringLiteral("La posicion de origen no existe en el deposito!"));
            } else if (destino.isEmpty() || !ExistePosicion(deposito, destino)) {
              aviso(QStringLiteral("La posicion de destino no existe en el deposito!"));
            } else if (rt::TextEquals(origen, destino)) {
              aviso(QStringLiteral("La posicion de origen debe ser distinta a la de destino!"));
            }
          },
          [&] {
            // A stored document receives no rows from here: the origin is only looked at.
            if (!seguir || EsNuevo) return;
            if (LeerSaldos(deposito, origen, destino).empty()) aviso(TextoSinArticulos());
          },
          [&] {
            if (!seguir || !EsNuevo) return;
            espera.Mostrar(QStringLiteral("Iniciando la Transferencia...."), 0);
            // The balances are read inside the write transaction that moves them, so that no
            // other workstation moves the same stock meanwhile; all rows or none.
            bool sinArticulos = false;
            auto filas = [&](const transfer::ClaveDocumento& k) {
              espera.Actualizar(0, QStringLiteral("Leyendo los saldos de la posicion"), origen);
              const std::vector<SaldoPosicion> saldos = LeerSaldos(deposito, origen, destino);
              if (saldos.empty()) {
                sinArticulos = true;
                throw RechazoTransaccion{TextoSinArticulos(), titulo};
              }
              espera.Actualizar(0, QStringLiteral("Grabando la Transferencia"),
                                QStringLiteral("Este proceso puede tardar"),
                                QStringLiteral("algunos minutos"));
              // Two rows per balance, origin first, many rows to a statement: each statement
              // is compiled once with the balance triggers, whatever its number of rows (at most
              // the 1000 rows a server takes in one VALUES list).
              constexpr int kFilasPorSentencia = 500;
              const transfer::FilasMovimiento movimiento(
                  k, rt::Variant(deposito), rt::Variant(gUsuarioSesion), rt::Variant(motivo));
              const QString insercion = transfer::FilasMovimiento::Insercion();
              QStringList lista{QString()};
              int filas = 0;
              auto agregar = [&](const QString& fila) {
                if (filas == kFilasPorSentencia) {
                  lista.append(QString());
                  filas = 0;
                }
                lista.back() += (filas == 0 ? insercion : QStringLiteral(",")) + fila;
                ++filas;
              };
              for (const SaldoPosicion& s : saldos) {
                const rt::Variant articulo(s.articulo);
                agregar(movimiento.Valores(articulo, s.unidad, -s.cantidad, s.lote,
                                           rt::Variant(s.posicion)));
                agregar(movimiento.Valores(articulo, s.unidad, s.cantidad, s.lote,
                                           rt::Variant(destino)));
              }
              lista.append(QString());
              return lista;
            };
            // The rows are written one statement after another: the status window counts them.
            struct ProgresoEscritura {
              ProgresoEscritura() {
                ado::SetBatchProgress([](size_t hechas, size_t total) {
                  maker::gVentanaEspera().Actualizar(
                      0, QStringLiteral("Grabando la Transferencia"),
                      QStringLiteral("Este proceso puede tardar"),
                      QString::number(hechas) + QStringLiteral(" de ") + QString::number(total));
                });
              }
              ~ProgresoEscritura() { ado::SetBatchProgress({}); }
            } progreso;
            // Under the document's number, or a new one taken inside the transaction; the
            // header then shows the key written.
            const std::optional<transfer::ClaveDocumento> escrita = Documento.Grabar(filas);
            HayError = !escrita;
            if (escrita) MostrarClave(*escrita);
            perdida = !escrita && Documento.GrabacionPerdida();
            if (sinArticulos) seguir = false;
          },
          [&] {
            // A save lost with its session keeps what the operator typed, to be saved again
            // once the connection is back.
            if (seguir && !perdida) LimpiarPosiciones(false);
          },
          [&] {
            if (seguir) SSTab1->SetTabEnabled(2, true);
          },
      },
      [&](const rt::Error& e) {
        espera.Cerrar();
        const int r = f.TratarError(e, rt::Variant(), QString());
        return r == rt::kRetry || r == rt::kNext ? r : int(rt::kLeave);
      });
}
