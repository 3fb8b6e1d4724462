#pragma once
// Shared pieces of the data-layer tests: a program folder with a scripted host, a scripted
// connection dialog, a scripted file dialog and a recording stand-in for the connection.

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>

#include "data/db_dll.h"
#include "data/dialogos.h"
#include "data/sesion.h"
#include "platform/ado/provider.h"
#include "platform/runtime/err.h"
#include "support/sesion_base.h"

// A fresh session with nothing open: the program folder is a fresh temporary one and the host
// answers from its queues.
class EntornoDatos : public SesionBase {};

// The connection dialog, answering from a queue of operator choices and recording what the
// connection routine wrote into it.
class DialogoGuionado : public DialogoAcceso {
 public:
  struct Respuesta {
    bool aceptar = true;
    QString db;
    QString servidor;
    int plataforma = 0;
  };
  std::deque<Respuesta> respuestas;
  QStringList llamadas;  // Load, ShowModal, Hide, Unload in order
  // What the routine put in the boxes at the last show.
  QString dbEscrita, servidorEscrito, usuarioEscrito, claveEscrita;
  int plataformaEscrita = -1;

  void Load() override { llamadas << QStringLiteral("Load"); }
  void Unload() override { llamadas << QStringLiteral("Unload"); }
  void Hide() override { llamadas << QStringLiteral("Hide"); }
  void ShowModal() override {
    llamadas << QStringLiteral("ShowModal");
    dbEscrita = db_;
    servidorEscrito = servidor_;
    usuarioEscrito = usuario_;
    claveEscrita = clave_;
    plataformaEscrita = plataforma_;
    if (respuestas.empty()) {
      aceptar_ = false;
      return;
    }
    const Respuesta r = respuestas.front();
    respuestas.pop_front();
    aceptar_ = r.aceptar;
    db_ = r.db;
    servidor_ = r.servidor;
    plataforma_ = r.plataforma;
  }
  bool Aceptar() const override { return aceptar_; }
  QString TxtDbName() const override { return db_; }
  void SetTxtDbName(const QString& t) override { db_ = t; }
  QString TxtServidor() const override { return servidor_; }
  void SetTxtServidor(const QString& t) override { servidor_ = t; }
  void SetTxtUserId(const QString& t) override { usuario_ = t; }
  void SetTxtUserPassword(const QString& t) override { clave_ = t; }
  int CboPlataformaDB() const override { return plataforma_; }
  void SetCboPlataformaDB(int i) override { plataforma_ = i; }

 private:
  bool aceptar_ = false;
  QString db_, servidor_, usuario_, clave_;
  int plataforma_ = 0;
};

// A file dialog answering from a queue; an empty answer is a cancel.
class ArchivoGuionado : public DialogoArchivoAbrir {
 public:
  std::deque<QString> elecciones;
  int veces = 0;
  void ShowOpen() override {
    ++veces;
    if (elecciones.empty() || elecciones.front().isEmpty()) {
      if (!elecciones.empty()) elecciones.pop_front();
      FileName.clear();
      Cancelado = true;
      return;
    }
    FileName = elecciones.front();
    elecciones.pop_front();
  }
};

// A connection that records every call. Opens fail while failures are queued; Execute affects
// `filas` rows.
class EnlaceGrabador : public EnlaceConexion {
 public:
  struct Falla {
    long number = 0;
    QString description;
    std::vector<ado::Error> entries;
  };
  QStringList llamadas;
  std::deque<Falla> fallasOpen;
  std::optional<Falla> fallaClose;
  long filas = 1;
  long timeout = 30;
  ado::Errors errores;

  static Falla FallaJet(const QString& sqlState, const QString& description) {
    ado::Error e;
    e.Number = -2147467259;
    e.Description = description;
    e.Source = QStringLiteral("Microsoft JET Database Engine");
    e.SQLState = sqlState;
    return {-2147467259, description, {e}};
  }

  void Open(const QString& cs, const QString& user, const QString& pwd) override {
    llamadas << QStringLiteral("Open(%1|%2|%3)").arg(cs, user, pwd);
    errores.Clear();
    if (abierta_) rt::Raise(3705);
    if (!fallasOpen.empty()) {
      const Falla f = fallasOpen.front();
      fallasOpen.pop_front();
      for (const auto& e : f.entries) errores.Add(e);
      rt::Raise(f.number, f.description, QStringLiteral("Microsoft OLE DB Provider"));
    }
    abierta_ = true;
    cadena_ = cs;
  }
  void Close() override {
    llamadas << QStringLiteral("Close");
    if (fallaClose) rt::Raise(fallaClose->number, fallaClose->description);
    if (!abierta_) rt::Raise(3704);
    abierta_ = false;
  }
  int State() const override { return abierta_ ? 1 : 0; }
  QString ConnectionString() const override { return cadena_; }
  void CursorLocation(int l) override { llamadas << QStringLiteral("CursorLocation(%1)").arg(l); }
  long CommandTimeout() const override { return timeout; }
  void CommandTimeout(long s) override {
    llamadas << QStringLiteral("CommandTimeout(%1)").arg(s);
    timeout = s;
  }
  void DefaultDatabase(const QString& n) override {
    llamadas << QStringLiteral("DefaultDatabase(%1)").arg(n);
  }
  long Execute(const QString& text, long options) override {
    llamadas << QStringLiteral("Execute[%1]").arg(text);
    return filas;
  }
  void BeginTrans() override { llamadas << QStringLiteral("BeginTrans"); }
  void CommitTrans() override { llamadas << QStringLiteral("CommitTrans"); }
  void RollbackTrans() override { llamadas << QStringLiteral("RollbackTrans"); }
  ado::Errors& Errors() override { return errores; }

  // Starts as an open connection on `cs`.
  void Abierta(const QString& cs) {
    abierta_ = true;
    cadena_ = cs;
  }

 private:
  bool abierta_ = false;
  QString cadena_;
};

// An instance on a recording connection.
class EntornoGrabado : public EntornoDatos {
 protected:
  void SetUp() override {
    EntornoDatos::SetUp();
    auto e = std::make_unique<EnlaceGrabador>();
    enlace = e.get();
    db.UsarEnlace(std::move(e));
  }
  DB_Dll db;
  EnlaceGrabador* enlace = nullptr;
};

// A session open on the database EMP of server folder SRV, with a few rows of the reference
// schema, as the start-up leaves it (gOpenFlag True). Ending the program throws ProgramEnded.
class SesionAbierta : public EntornoDatos {
 protected:
  void SetUp() override {
    EntornoDatos::SetUp();
    ASSERT_NO_FATAL_FAILURE(CrearBase());
    ASSERT_TRUE(emp->Insert("TA_USUARIOS", {{"Nombre", "ana"}, {"Administrador", 0}}));
    ASSERT_TRUE(emp->Insert("TA_USUARIOS", {{"Nombre", "o'neil"}, {"Administrador", 1}}));
    ASSERT_TRUE(emp->Insert("TA_USUARIOS", {{"Nombre", "  luis "}, {"Administrador", QVariant()}}));
    ASSERT_TRUE(emp->Insert("V_TA_DEPOSITO", {{"IdDeposito", "D1"}, {"Descripcion", "Central"}}));
    ASSERT_TRUE(
        emp->Insert("V_MV_FALTANTES", {{"FechaHora", QDate(2026, 12, 12)}, {"IdArticulo", "A1"}}));
    ASSERT_TRUE(emp->Insert(
        "MA_POSICIONES",
        {{"IdDeposito", "D1"}, {"IdPosicion", "P1"}, {"ORDENINGRESO", 5}, {"CAPACIDAD", 2.5}}));
    ASSERT_TRUE(emp->Insert(
        "MA_POSICIONES",
        {{"IdDeposito", "D1"}, {"IdPosicion", "P2"}, {"ORDENINGRESO", 12}, {"CAPACIDAD", 10}}));
    emp->Close();
    ASSERT_TRUE(AbrirBase(*gBaseDatos));
  }
  // A count read straight from the database.
  long Contar(const QString& sql) {
    ado::Connection cnn;
    cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV;Database =EMP;"));
    auto rs = cnn.Execute(sql);
    return rs->Fields(0).Value().ToLong();
  }

  std::unique_ptr<dbschema::Fixture>& emp = db;
};
