/*
 * Builds the SELECT of a lookup and shows it in a list or tree dialog, copying what the dialog
 * returns onto the shared Lib_ClsCons3 object in gConsulta. ArmarSentencia picks the statement
 * from a mask definition, a given SELECT, the optional statement, or the table's own columns, in
 * that order. ConsultaSearch then fills the dialog, shows it and clears the per-call settings.
 * MostrarPicker reuses the list dialog without any query to show menus, check lists and file
 * lines. The start-up hooks copy the connection string and mask settings onto gConsulta.
 */
#include "lookup/consulta.h"

#include <cmath>
#include <memory>

#include "app/configuracion.h"
#include "app/inicio.h"
#include "app/servicios.h"
#include "data/db_dll.h"
#include "lookup/busqueda.h"
#include "lookup/definiciones.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "platform/ado/recordset.h"
#include "platform/maker/funciones.h"
#include "platform/runtime/files.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

AutoNew<Lib_ClsCons3> gConsulta;

void ReiniciarConsulta() {
  gConsulta.Release();
}

namespace {

using busqueda::Contiene;

// Every lookup setting lives in group DATOS.
QString Configuracion(const QString& clave) {
  QString aux;
  return LeerConfiguracion(clave, aux, QStringLiteral("DATOS"));
}

}  // namespace

// "250.6" gives 251, while a result that is zero, negative or above the 32-bit range falls back to
// 1000 rows.
long LimiteFilasConsulta(const QString& topConsArt) {
  const double n = rt::Round(rt::Val(topConsArt));
  if (n <= 0 || n > 2147483647.0) return 1000;
  return long(n);
}

// Each setting is read in its own Try, so one that fails keeps its default and does not stop the
// others. A blank level reads as integer 0.
Lib_ClsCons3::Lib_ClsCons3() {
  rt::Variant* niveles[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
  for (int i = 0; i < 4; ++i) {
    rt::Try([&] {
      const QString v = Configuracion(QStringLiteral("Stk_Nivel%1").arg(i + 1));
      *niveles[i] = v.isEmpty() ? rt::Variant(int32_t(0)) : rt::Variant(v);
    });
  }
  rt::Try([&] { MuestraStock = Configuracion(QStringLiteral("MostrarStockenConsultas")); });
  rt::Try([&] {
    UsaConsultaLike =
        rt::TextEquals(Configuracion(QStringLiteral("UsaConsultaLike")), QStringLiteral("SI"));
  });
}

Lib_ClsCons3::~Lib_ClsCons3() = default;

bool Lib_ClsCons3::ArmarSentencia(QString sql, QString& CampoBusqueda, QString& Where,
                                  const QString& SentenciaOpcional, QString& sentencia) {
  // A condition written with its WHERE loses the word: every route supplies its own.
  {
    // Only a standalone leading WHERE is dropped: "WHERE a=1" becomes " a=1", while "WHEREVER" is
    // kept as it is.
    const QString t = rt::LTrim(Where);
    if (rt::TextEquals(t.left(5), QStringLiteral("WHERE")) &&
        (t.size() == 5 || t.at(5) == QLatin1Char(' ') || t.at(5) == QLatin1Char('(')))
      Where = t.mid(5);
  }
  // The caller's Where is changed in place: "a=1 or b=2" becomes " (a=1 or b=2) ", so an OR stays
  // grouped once joined to other conditions.
  if (rt::Trim(Where).size() > 1 && !Where.startsWith(QLatin1Char('(')))
    Where = QStringLiteral(" (") + Where + QStringLiteral(") ");

  long limite = 1000;
  // If the setting cannot be read, the limit stays at 1000.
  rt::Try([&] { limite = LimiteFilasConsulta(Configuracion(QStringLiteral("TopConsArt"))); });
  const QString top = QStringLiteral("SELECT TOP ") + QString::number(limite) + QLatin1Char(' ');

  // Any text holding "SELECT", in any case, is taken as a full statement, and any other text as a
  // table or view name.
  const bool esSelect = Contiene(sql, QStringLiteral("SELECT"));
  if (!esSelect && gUsarMascarasConsultas) {
    // A file that is missing (removed while the program runs) or damaged gives no definition:
    // the lookup is then generated below, as for a table without one.
    if (auto d = BuscarDefinicionConsulta(gRutaMascaraConsultas, sql)) {
      QString tabla = d->Tabla, campos = d->Campos, condicion = d->Condicion;
      // Without a search column, the first field of the definition is used. A definition with a
      // single field is refused, and ConsultaSearch then shows nothing.
      if (CampoBusqueda.isEmpty()) {
        const int coma = campos.indexOf(QLatin1Char(','));
        if (coma < 0) {
          ui::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"),
                     ui::Mb::OKOnly | ui::Mb::Information, QStringLiteral("Aviso al operador"));
          return false;
        }
        CampoBusqueda = campos.left(coma);
      }
      // The definition's own condition wins; the caller's Where is used only when the definition
      // has none.
      if (rt::Trim(condicion).isEmpty() && !rt::Trim(Where).isEmpty()) condicion = Where;
      // Suppliers, clients and articles get a default filter when no condition is given. Articles
      // are also read from VT_MA_ARTICULOS instead.
      if (rt::TextEquals(tabla, QStringLiteral("VT_PROVEEDORES")) ||
          rt::TextEquals(tabla, QStringLiteral("VT_CLIENTES"))) {
        if (rt::Trim(condicion).isEmpty()) condicion = QStringLiteral("Dada_De_Baja = 0");
      } else if (rt::TextEquals(tabla, QStringLiteral("V_MA_ARTICULOS"))) {
        tabla = QStringLiteral("VT_MA_ARTICULOS");
        if (rt::Trim(condicion).isEmpty()) condicion = QStringLiteral("SUSPENDIDO = 0");
      }
      const bool conOrden = !rt::Trim(CampoBusqueda).isEmpty();
      sentencia = top + campos + QStringLiteral(" FROM ") + tabla +
                  (conOrden ? QStringLiteral("  with(nolock) ") : QStringLiteral(" with(nolock) "));
      if (!rt::Trim(condicion).isEmpty()) sentencia += QStringLiteral(" WHERE ") + condicion;
      if (conOrden) sentencia += QStringLiteral(" ORDER BY ") + CampoBusqueda;
      return true;
    }
  }

  // A given SELECT gets no TOP limit; only the article view is swapped and the caller's condition
  // appended.
  if (esSelect) {
    sentencia = sql;
    if (Contiene(sentencia, QStringLiteral("V_MA_ARTICULOS")))
      sentencia = maker::gFunciones().ReemplazarTexto(sentencia, QStringLiteral("V_MA_ARTICULOS"),
                                                      QStringLiteral("VT_MA_ARTICULOS"));
    if (!rt::Trim(Where).isEmpty()) {
      if (!Contiene(Where, QStringLiteral("WHERE"))) Where = QStringLiteral(" WHERE ") + Where;
      sentencia += Where;
    }
    return true;
  }

  // The optional statement is used exactly as given, without Where or TOP.
  if (!SentenciaOpcional.isEmpty()) {
    sentencia = SentenciaOpcional;
    return true;
  }
  QString lista;
  struct Incorporada {
    const char* nombre;
    const char* campos;
    const char* busqueda;
  };
  // Fixed column lists for three tables; their trailing comma is removed further down.
  static const Incorporada kIncorporadas[] = {
      {"V_TA_Unidad", "Descripcion,IdUnidad,", "IdUnidad"},
      {"V_TA_DEPOSITO", "Descripcion,Unidad,IdDeposito,", "IdDeposito"},
      {"V_TA_STATUS", "Descripcion,Tipo,CodigoEstado,", "CodigoEstado"},
  };
  bool incorporada = false;
  for (const Incorporada& x : kIncorporadas) {
    if (rt::TextEquals(rt::Trim(sql), QString::fromLatin1(x.nombre))) {
      lista = QString::fromLatin1(x.campos);
      CampoBusqueda = QString::fromLatin1(x.busqueda);
      incorporada = true;
      break;
    }
  }
  // Columns are added to the front of the list, so it ends up in reverse order. For columns
  // Codigo, Descripcion and Precio the list is "Precio,Descripcion,Codigo," and the search column
  // is Descripcion. ID and the timestamp columns are left out except in the two views named below.
  if (!incorporada) {
    // The table's own columns, read from one row.
    rt::Try([&] {
      ado::Recordset rs;
      QString sonda = QStringLiteral("select top 1 * from ") + sql;
      gBaseDatos->AbrirRecordset(sonda, rs, nullptr, 0, 1, -1, true);
      // When the probe does not open, the list stays empty and the statement selects "*".
      if (rs.State() == 0) return;
      const bool conId = rt::TextEquals(rt::Trim(sql), QStringLiteral("v_mv_mutuales")) ||
                         rt::TextEquals(rt::Trim(sql), QStringLiteral("V_MV_TROPA_STOCK"));
      for (long i = 0; i < rs.Fields().Count(); ++i) {
        const QString nombre = rs.Fields().Item(i).Name();
        auto es = [&](const char* n) { return rt::TextEquals(nombre, QString::fromLatin1(n)); };
        if (es("ID") || es("FECHAHORA_MODIFICACION") || es("FECHAHORA_GRABACION")) {
          if (conId) {
            lista = nombre + QLatin1Char(',') + lista;
            CampoBusqueda = nombre;
          }
        } else if (es("DESCRIPCION") || es("NOMBRE") || es("DETALLE")) {
          lista = nombre + QLatin1Char(',') + lista;
          CampoBusqueda = nombre;
        } else {
          if (rt::Trim(lista).isEmpty()) CampoBusqueda = nombre;
          lista = nombre + QLatin1Char(',') + lista;
        }
      }
      gBaseDatos->CierraRecordset(rs);
    });
  }
  if (rt::Trim(lista).isEmpty())
    lista = QStringLiteral(" * ");
  else if (lista.endsWith(QLatin1Char(',')))
    lista.chop(1);
  // WHERE is added only when the condition is not blank.
  const QString condicion = QLatin1Char(' ') + Where;
  sentencia = top + lista + QStringLiteral(" FROM ") + sql;
  if (!rt::Trim(condicion).isEmpty()) sentencia += QStringLiteral(" WHERE ");
  sentencia += condicion;
  // Without a search column there is nothing to order by.
  if (!rt::Trim(CampoBusqueda).isEmpty()) sentencia += QStringLiteral(" ORDER BY ") + CampoBusqueda;
  return true;
}

void Lib_ClsCons3::ConsultaSearch(QString sql, rt::CollectionPtr& CmpsDevueltos, QString& Clave,
                                  QString& CampoBusqueda, QString& Where,
                                  QString& SentenciaOpcional, bool& TreeView,
                                  QString& ValoresDefault) {
  QString sentencia;
  // When no statement can be built, no dialog opens and the per-call settings are not cleared.
  if (!ArmarSentencia(sql, CampoBusqueda, Where, SentenciaOpcional, sentencia)) return;

  // The tree dialog receives only the statement, the returned field and the check flag.
  if (TreeView) {
    auto dlg = std::make_unique<Lib_FrmCons3Tree>();
    rt::PassOver({
        [&] {
          dlg->sql = sentencia;
          dlg->CampoDevuelto = CampoDevuelto;
          dlg->CheckBoxes = Checks;
          // Cleared before showing, so a previous lookup's selection never comes back.
          Valores.reset();
        },
        [&] { dlg->Show(1); },
        [&] {
          ValorDevuelto = dlg->ValorDevuelto;
          Valores = dlg->Valores;
          // Checks is switched off after every lookup, so callers must set it before each call.
          Checks = false;
        },
        [&] { dlg->Unload(); },
    });
  } else {
    auto dlg = std::make_unique<Lib_FrmCons3>();
    rt::PassOver({
        [&] {
          dlg->StkNivel1 = StkNivel1;
          dlg->StkNivel2 = StkNivel2;
          dlg->StkNivel3 = StkNivel3;
          dlg->StkNivel4 = StkNivel4;
          dlg->MuestraStock = MuestraStock;
          dlg->CfgUsaConsultaLIKE = UsaConsultaLike;
          // The dialog sorts the list itself only when the statement has no ORDER BY.
          dlg->OrdenarPorLwv = !Contiene(sentencia, QStringLiteral("ORDER BY"));
          dlg->FiltroInicial = Clave;
          dlg->CampoBusqueda = CampoBusqueda;
        },
        [&] {
          // A blank connection string is taken from the session database.
          if (rt::Trim(gConnString).isEmpty()) gConnString = gBaseDatos->gConnString;
        },
        [&] {
          dlg->sql = sentencia;
          dlg->gConnString = gConnString;
          dlg->CampoDevuelto = CampoDevuelto;
          dlg->CheckBoxes = Checks;
          dlg->UsaCantidades = UsaCantidades;
          dlg->ValoresDefault = ValoresDefault;
          Valores.reset();
          Cantidades.reset();
          dlg->CmpsDevueltos = CmpsDevueltos;
          dlg->Valores = Valores;
          dlg->Cantidades = Cantidades;
        },
        // A lookup with check boxes opens with no row checked.
        [&] {
          // The dialog is loaded before it is shown, so that its rows exist and can be unchecked.
          if (!Checks) return;
          dlg->Load();
          for (const auto& item : dlg->ListView1.Items()) item->SetChecked(false);
        },
        [&] { dlg->Show(1); },
        [&] { Checks = false; },
        [&] { Valores = dlg->Valores; },
        [&] { Cantidades = dlg->Cantidades; },
        [&] { ValorDevuelto = dlg->ValorDevuelto; },
        [&] { dlg->CampoDevuelto.clear(); },
        [&] {
          // The dialog lets go of the shared collections before it is unloaded, and the copies are
          // kept on this object.
          dlg->Valores.reset();
          dlg->Cantidades.reset();
        },
        [&] { dlg->Unload(); },
    });
  }
  // CampoDevuelto and the returned-fields collection hold for one call only. The collection is
  // emptied through its first item (1-based) and then released.
  CampoDevuelto.clear();
  if (CmpsDevueltos) {
    rt::Try([&] {
      while (CmpsDevueltos->Count() > 0) CmpsDevueltos->Remove(rt::Variant(int32_t(1)));
    });
    CmpsDevueltos.reset();
  }
}

// ---- Pickers ------------------------------------------------------------------------------------

QString Lib_ClsCons3::MostrarPicker(Picker kind, const QString& Titulo, const QStringList& filas,
                                    const QList<bool>& marcas) {
  auto dlg = std::make_unique<Lib_FrmCons3>();
  // The width is 120 per character of the longest text, including the check flag, capped at the
  // screen width. A 30-character row gives 3600.
  int largo = Titulo.size();
  QString resultado;
  rt::PassOver({
      [&] { dlg->Load(); },
      [&] { dlg->SetCaption(Titulo); },
      [&] { dlg->CmdNueva.SetVisible(false); },
      [&] {
        dlg->OrdenarPorLwv = true;
        dlg->sql.clear();
        dlg->gConnString.clear();
        dlg->CampoDevuelto = Titulo;
        dlg->CheckBoxes = kind == Picker::Checks;
        dlg->ListView1.SetCheckboxes(kind == Picker::Checks);
      },
      [&] { dlg->CmbSearch(0).SetWidth(dlg->ListView1.Width()); },
      [&] {
        dlg->ListView1.ColumnHeaders().Clear();
        dlg->ListView1.ColumnHeaders().Add(0, QString(), Titulo, dlg->ListView1.Width());
      },
  });
  for (int i = 0; i < filas.size(); ++i) {
    rt::Try([&] {
      ui::ListItem& item = dlg->ListView1.ListItems().Add();
      // In check lists the first character of each row is a flag and is not shown: "1Cobrar"
      // appears as "Cobrar", checked.
      if (kind == Picker::Checks) {
        item.SetText(filas[i].mid(1));
        item.SetChecked(marcas.value(i));
      } else {
        item.SetText(filas[i]);
      }
    });
    largo = std::max(largo, int(filas[i].size()));
  }
  rt::PassOver({
      [&] {
        const int pantalla = ui::CurrentHost().ScreenWidth();
        dlg->SetWidth(largo * 120 < pantalla ? largo * 120 : pantalla);
      },
      [&] {
        // Selects the first row (items are 1-based), if any.
        if (dlg->ListView1.ListItems().Count() > 0)
          dlg->ListView1.SetSelectedItem(&dlg->ListView1.ListItems().Item(1));
      },
      [&] { dlg->Refresh(); },
      [&] { dlg->Show(1); },
      [&] {
        // Check lists return nothing here; the checked rows are left in Valores.
        if (kind == Picker::Checks)
          Valores = dlg->Valores;
        else
          resultado = dlg->ValorDevuelto.IsEmpty() ? QString() : dlg->ValorDevuelto.ToString();
      },
      [&] { dlg->Unload(); },
  });
  return resultado;
}

QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, const rt::CollectionPtr&,
                                    const QStringList& Opc) {
  QList<bool> marcas;
  for (const QString& o : Opc) marcas.append(o.startsWith(QLatin1Char('1')));
  MostrarPicker(Picker::Checks, Titulo, Opc, marcas);
  // Always empty; the choice is read from Valores.
  return QString();
}

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QStringList& Opc) {
  return MostrarPicker(Picker::Menu, Titulo, Opc, {});
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                                           const QString&) {
  QStringList lineas;
  bool leido = false;
  // A missing file, or one whose reading fails, shows a message and returns empty. Quotes are
  // removed from the path only when opening it.
  if (ExisteArchivo(QueArchivo)) {
    leido = rt::Try([&] {
      QString ruta = QueArchivo;
      ruta.remove(QLatin1Char('"'));
      rt::InputFile f(ruta);
      while (!f.Eof()) lineas.append(f.LineInput());
    });
  }
  if (!leido) {
    ui::MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo +
                   QStringLiteral(" que desea consultar consulta "),
               ui::Mb::OKOnly, ui::CurrentHost().AppTitle());
    return QString();
  }
  return MostrarPicker(Picker::File, Titulo, lineas, {});
}

// ---- Start-up -----------------------------------------------------------------------------------

void CrearDefinicionesConsulta() {
  // Needs the mask path set first through Configurar.
  EscribirDefinicionesPorDefecto(gConsulta->gRutaMascaraConsultas);
}

namespace {

// Lets the start-up code reach gConsulta through the ConsultaInicio interface.
class ConsultaDelInicio : public ConsultaInicio {
 public:
  void Configurar(const QString& connString, bool usarMascaras, const QString& ruta) override {
    gConsulta->gConnString = connString;
    gConsulta->gUsarMascarasConsultas = usarMascaras;
    gConsulta->gRutaMascaraConsultas = ruta;
  }
  void CrearDefinicionesConsulta() override { ::CrearDefinicionesConsulta(); }
};

}  // namespace

void InstalarConsultaEnInicio() {
  // Static, so the installed object outlives every caller.
  static ConsultaDelInicio consulta;
  InstalarConsultaInicio(&consulta);
}
