/*
 * Defines the four lazily created DB_Dll instances and the adapter that routes the class's
 * connection calls to the instance's gCnn unless UsarEnlace installed a substitute. The
 * constructor's schema hooks make each opened database match the schema. The operator error dialog
 * shares one path for both TratamientoErrores overloads: the rt::Error form is converted to an
 * ErrObject, the box is shown, and then a log line is written with the answer.
 */
#include "data/db_dll.h"

#include "db/schema.h"
#include "platform/maker/kverr.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

AutoNew<DB_Dll> gBaseDatos;
AutoNew<DB_Dll> gBaseDatosEstadisticas;
AutoNew<DB_Dll> gBaseDatosUDBC;
AutoNew<DB_Dll> gBaseDatosAux;

// The instance's own ADO connection, followed through gCnn so that a connection assigned to
// gCnn later is the one used.
class DB_Dll::EnlaceAdo : public EnlaceConexion {
 public:
  // Holds the owner by reference and reads gCnn on every call. AutoNew therefore creates it on
  // first use, and a connection assigned to gCnn later is the one used.
  explicit EnlaceAdo(DB_Dll& owner) : owner_(owner) {}
  void Open(const QString& cs, const QString& user, const QString& password) override {
    owner_.gCnn->Open(cs, user, password);
  }
  void Close() override { owner_.gCnn->Close(); }
  int State() const override { return owner_.gCnn->State(); }
  QString ConnectionString() const override { return owner_.gCnn->ConnectionString(); }
  void CursorLocation(int location) override { owner_.gCnn->CursorLocation(location); }
  long CommandTimeout() const override { return owner_.gCnn->CommandTimeout(); }
  void CommandTimeout(long seconds) override { owner_.gCnn->CommandTimeout(seconds); }
  void DefaultDatabase(const QString& name) override { owner_.gCnn->DefaultDatabase(name); }
  long Execute(const QString& text, long options) override {
    long n = 0;
    // The recordset Execute returns is dropped; only the row count is passed on.
    owner_.gCnn->Execute(text, &n, options);
    return n;
  }
  void BeginTrans() override { owner_.gCnn->BeginTrans(); }
  void CommitTrans() override { owner_.gCnn->CommitTrans(); }
  void RollbackTrans() override { owner_.gCnn->RollbackTrans(); }
  ado::Errors& Errors() override { return owner_.gCnn->Errors(); }
  long ConnectionTimeoutMs() const override { return owner_.gCnn->ConnectionTimeoutMs(); }
  void ConnectionTimeoutMs(long ms) override { owner_.gCnn->ConnectionTimeoutMs(ms); }

 private:
  DB_Dll& owner_;
};

DB_Dll::DB_Dll() : enlaceAdo_(std::make_unique<EnlaceAdo>(*this)) {
  // Every database the program opens is brought up to date with this build's schema first, and
  // its columns are named and typed as the schema declares them.
  ado::SetOpenHook(&dbschema::UpgradeOpenedDatabase);
  dbschema::DeclareReferenceSchema();
}
DB_Dll::~DB_Dll() = default;

EnlaceConexion& DB_Dll::Enlace() {
  // The substitute wins while installed; UsarEnlace(nullptr) returns to the ADO adapter.
  return enlace_ ? *enlace_ : *enlaceAdo_;
}

void DB_Dll::UsarEnlace(std::unique_ptr<EnlaceConexion> link) {
  enlace_ = std::move(link);
}

QStringList& DB_Dll::ProgramasSinSinonimoDeposito() {
  // A function-local static, so all instances share one list.
  static QStringList names;
  return names;
}

QStringList& DB_Dll::ProgramasSinSinonimoFamilias() {
  static QStringList names;
  return names;
}

QString TextoErrorOperador(long number, const QString& description) {
  return QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(number) +
         QStringLiteral(") ") + rt::Trim(description);
}

QString ParteRutina(const std::optional<QString>& rutina) {
  return rutina ? QStringLiteral(" - ") + *rutina : QString();
}

int16_t DB_Dll::TratamientoErrores(const rt::ErrObject& CodErr, std::optional<int> Botones,
                                   std::optional<QString> Rutina) {
  // Error number 0 shows no box, writes no log line and returns 0.
  if (CodErr.Number == 0) return 0;
  QString ruta = gLogErr;
  // Uses gLogErr, else the default path; if the default cannot be found, ruta stays empty.
  if (ruta.isEmpty()) rt::Try([&] { ruta = maker::RutaKverrPorDefecto(); });
  const QString mensaje = TextoErrorOperador(CodErr.Number, CodErr.Description);
  const QString rutina = ParteRutina(Rutina);
  const QString titulo = CodErr.Source + rutina + QStringLiteral(" Aviso al operador!!! - 5 ");
  int answer = 0;
  // A failure of the box or of the log costs that step only.
  rt::Try([&] { answer = ui::MsgBox(mensaje, Botones.value_or(18), titulo); });
  maker::AgregarLineaKverr(ruta, maker::LineaKverr(rt::Now(), rutina, mensaje, answer));
  return int16_t(answer);
}

int16_t DB_Dll::TratamientoErrores(const rt::Error& CodErr, std::optional<int> Botones,
                                   std::optional<QString> Rutina) {
  rt::ErrObject e;
  e.Set(CodErr);
  return TratamientoErrores(e, Botones, std::move(Rutina));
}
