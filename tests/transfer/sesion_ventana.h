#pragma once
// The main window on a database of the reference schema: the session base with the resets of
// the layout, the lookups and the window, the database EMP of server folder SRV, the clock at
// 5 March 2026 10:30, and a window whose start-up opens the session on that database.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "app/shell.h"
#include "layout/ssl_rtquarnel.h"
#include "lookup/consulta.h"
#include "platform/ado/connection.h"
#include "platform/maker/globales.h"
#include "platform/runtime/err.h"
#include "support/sesion_base.h"
#include "transfer/frm_transferencias.h"
#include "ventana_prueba.h"

class SesionVentana : public SesionBase {
 protected:
  // `usuario` is the operator of the session.
  explicit SesionVentana(QString usuario = QStringLiteral("o'neil"))
      : SesionBase({ReiniciarTransferencias, ReiniciarConsulta, ReiniciarLayout}),
        usuario_(std::move(usuario)) {
    FijarReloj(QDateTime(QDate(2026, 3, 5), QTime(10, 30), Qt::UTC));
  }

  void SetUp() override {
    SesionBase::SetUp();
    gUsuarioSesion = usuario_;
    ASSERT_NO_FATAL_FAILURE(CrearBase());
  }

  // The window goes after the boxes are checked and before the session is reset.
  void TearDown() override {
    RevisarCajas();
    ventana.reset();
    Cerrar();
  }

  // Opens the session on the test database, as the start-up does.
  static void AbrirSesion() {
    if (!AbrirBase(*gBaseDatos)) rt::Raise(3709);
  }

  // Creates the window and runs its Load event with `arranque` as the start-up (the database
  // rows must be in place).
  frmQUARNEL_TRANSFERENCIAS& Mostrar(std::function<void()> arranque) {
    db->Close();
    ventana = std::make_unique<frmQUARNEL_TRANSFERENCIAS>();
    ventana->Arranque = std::move(arranque);
    ventana->Show();
    return *ventana;
  }

  // The server process of the session's connection (on the server only).
  static QString ProcesoDeLaSesion() {
    return gBaseDatos->gCnn->Execute(QStringLiteral("SELECT pg_backend_pid()"))
        ->Fields(0)
        .Value()
        .ToString();
  }
  // Waits (up to five seconds) until the server process `pid` is gone.
  void EsperarQueTermine(const QString& pid) {
    ado::Connection otra;
    otra.Open(Cadena());
    for (int i = 0; i < 250; ++i) {
      auto rs =
          otra.Execute(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ") + pid);
      if (rs->Fields(0).Value().ToLong() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The server ends the session of process `pid`, which is gone when this returns.
  void TerminarSesion(const QString& pid) {
    ado::Connection admin;
    admin.Open(Cadena());
    admin.Execute(QStringLiteral("SELECT pg_terminate_backend(") + pid + QStringLiteral(")"));
    EsperarQueTermine(pid);
  }

  // Adds a row to a table of the test database.
  void Insertar(const char* tabla, const dbschema::Fixture::Row& fila) {
    ASSERT_TRUE(db->Insert(QString::fromLatin1(tabla), fila))
        << tabla << " " << db->error().toStdString();
  }

  // The rows every article transfer starts from: the session's operator in business unit 1,
  // warehouse 1 "Central", reason 1 "Reubicacion" and that reason as the default.
  void InsertarDepositoCentral() {
    Insertar("TA_USUARIOS", {{"Nombre", usuario_}, {"UNegocio", "   1"}});
    Insertar("V_TA_DEPOSITO",
             {{"IdDeposito", "   1"}, {"Descripcion", "Central"}, {"UnidadNegocio", "   1"}});
    Insertar("V_TA_MotivoStock", {{"IdMotivoStock", "   1"}, {"Descripcion", "Reubicacion"}});
    Insertar("TA_CONFIGURACION",
             {{"CLAVE", "MOTIVOSTOCKDEFAULT"}, {"GRUPO", "DATOS"}, {"VALOR", "1"}});
  }

  // A balance of a lot in warehouse 1, in UN both in the position and for the article.
  void InsertarSaldo(const char* posicion, const char* articulo, const char* lote,
                     double cantidad) {
    Insertar("ac_saldoslayout", {{"IdDeposito", "   1"},
                                 {"IdPosicion", posicion},
                                 {"IdArticulo", articulo},
                                 {"NroLote", lote},
                                 {"idunidadposicion", "UN"},
                                 {"saldoPOSICION", cantidad},
                                 {"idunidadArticulo", "UN"},
                                 {"SaldoArticulo", cantidad}});
  }

  // The article TOR1, kept by lot in UN (equivalent to itself).
  void InsertarTornillo(const char* presentacion = nullptr) {
    dbschema::Fixture::Row articulo{
        {"IdArticulo", "TOR1"}, {"Descripcion", "Tornillo"}, {"IdUnidad", "UN"}, {"UsaLote", true}};
    if (presentacion) articulo.push_back({"Presentacion", presentacion});
    Insertar("V_MA_ARTICULOS", articulo);
    Insertar("S_TA_EQUIV", {{"IdArticulo", "TOR1"},
                            {"IDUNIDAD", "UN"},
                            {"IDUNIDAD_EQUIV", "UN"},
                            {"Coeficiente", 1.0}});
  }

  std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> ventana;

 private:
  QString usuario_;
};
