// The warehouse layout trees of the main window: the level icons, the tree builder and the
// node events.

#include "transfer/arboles.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "app/shell.h"
#include "layout/regimen.h"
#include "layout/ssl_rtquarnel.h"
#include "platform/ado/sqlfunctions.h"
#include "platform/maker/globales.h"
#include "platform/runtime/strings.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"

namespace transfer {

std::vector<NodoPlan> PlanArbolLayout(std::vector<PosicionLayout> posiciones,
                                      const std::array<int, 4>& fines,
                                      const std::array<int, 4>& imagenes) {
  // The database hands the codes in order; sorting again here keeps the placement right
  // whatever order the rows come in (a sorted list is only checked).
  auto antes = [](const PosicionLayout& a, const PosicionLayout& b) {
    return ado::CompareSqlServerText(a.codigo, b.codigo) < 0;
  };
  if (!std::is_sorted(posiciones.begin(), posiciones.end(), antes))
    std::stable_sort(posiciones.begin(), posiciones.end(), antes);

  std::vector<NodoPlan> plan;
  plan.reserve(posiciones.size());
  // The keys placed, by their case-folded code (the database compares codes ignoring case), and
  // the last child added under each key.
  QHash<QString, QString> porCodigo;
  QHash<QString, QString> ultimoHijo;
  QSet<QString> claves{kClaveRaiz};
  int imagen = 0;
  for (const PosicionLayout& p : posiciones) {
    if (p.codigo.trimmed().isEmpty()) continue;
    const QString clave = kClaveRaiz + p.codigo;
    if (claves.contains(clave)) continue;
    claves.insert(clave);
    const int largo = static_cast<int>(p.codigo.size());
    for (int i = 0; i < 4; ++i) {
      if (largo == fines[i]) {
        imagen = imagenes[i];
        break;
      }
    }
    // Under the longest code already placed that begins the new one; under the root when none
    // does. Codes come in order, so a shorter code is placed before the codes it begins.
    const QString plegado = p.codigo.toCaseFolded();
    QString padre = kClaveRaiz;
    for (int n = largo - 1; n > 0; --n) {
      const auto it = porCodigo.constFind(plegado.left(n));
      if (it != porCodigo.cend()) {
        padre = it.value();
        break;
      }
    }
    porCodigo.insert(plegado, clave);
    NodoPlan n;
    n.clave = clave;
    n.texto = p.codigo + QStringLiteral(" - ") + p.descripcion;
    n.imagen = imagen;
    // Beside the parent's last child when it is as long, as the codes of one level are; else
    // under the parent. Either way the node ends as the parent's last child.
    const QString hermano = ultimoHijo.value(padre);
    if (!hermano.isEmpty() && hermano.size() == clave.size()) {
      n.relativo = hermano;
      n.relacion = 2;  // next sibling
    } else {
      n.relativo = padre;
      n.relacion = 4;  // child
    }
    ultimoHijo.insert(padre, clave);
    plan.push_back(std::move(n));
  }
  return plan;
}

}  // namespace transfer

// The icons compiled into the program from transfer/iconos/iconos.qrc.
int qInitResources_iconos();

namespace {

const char* const kNiveles[] = {"Nave", "Calle", "Posicion", "Nivel"};

// The program's icon of a layout level.
QString RecursoIcono(const QString& nombre) {
  return QStringLiteral(":/iconos/") + nombre.toUpper() + QStringLiteral(".png");
}

}  // namespace

void frmQUARNEL_TRANSFERENCIAS::CargarIconosList(ui::ImageList& ImgLstTree) {
  static const int registrados = qInitResources_iconos();
  (void)registrados;
  std::vector<rt::Step> pasos{[&] {
    ImgLstTree.Clear();
    ImgLstTree.SetImageHeight(16);
    ImgLstTree.SetImageWidth(16);
  }};
  for (const char* nivel : kNiveles) {
    pasos.push_back([&ImgLstTree, nivel] {
      const QString nombre = QString::fromLatin1(nivel);
      ui::ListImage& imagen = ImgLstTree.Add(0, QString(), RecursoIcono(nombre));
      imagen.Tag = nombre;
    });
  }
  rt::RunSteps(pasos, RegimenOperador(QStringLiteral("CargarIconosList")));
}

int frmQUARNEL_TRANSFERENCIAS::IndiceImagen(const ui::ImageList& ImgLstTree,
                                            const QString& QueNombre) {
  const QString buscado = rt::Trim(QueNombre);
  for (int i = 1; i <= ImgLstTree.Count(); ++i) {
    if (rt::TextEquals(rt::Trim(ImgLstTree.Item(i).Tag), buscado)) return i;
  }
  return 0;
}

void frmQUARNEL_TRANSFERENCIAS::ArmarTreeVAutomatico(ui::TreeView& TreeV) {
  maker::Funciones& f = maker::gFunciones();
  auto rs = std::make_shared<ado::Recordset>();
  std::vector<transfer::PosicionLayout> posiciones;
  bool vacio = false;
  rt::RunSteps(
      {
          [&] {
            const QString deposito =
                f.FormatearCodigo(Campo(QStringLiteral("iddeposito")).Text(), 4);
            QString sql =
                QStringLiteral(
                    "SELECT IdPosicion,Descripcion FROM MA_POSICiones where iddeposito=") +
                transfer::Texto(deposito) + QStringLiteral(" ORDER BY IdPosicion");
            gBaseDatos->AbrirRecordset(sql, *rs, gBaseDatos->gCnn.Get(), 2, 1, -1, true);
          },
          [&] {
            vacio = rs->EOF_() && rs->BOF();
            if (vacio) TreeV.Nodes().Clear();
          },
          [&] {
            if (vacio) return;
            const ado::RowArray filas = rs->GetRows();
            const size_t n = filas.empty() ? 0 : filas[0].size();
            posiciones.reserve(n);
            for (size_t i = 0; i < n; ++i) {
              posiciones.push_back({f.CampoATexto(filas[0][i]),
                                    f.CampoATexto(filas.size() > 1 ? filas[1][i] : rt::Variant())});
            }
            gBaseDatos->CierraRecordset(*rs);
          },
          [&] {
            if (vacio) return;
            TreeV.Nodes().Clear();
            TreeV.SetLineStyle(1);
            TreeV.SetStyle(7);
            TreeV.SetLabelEdit(false);
            ui::Node& raiz = TreeV.Nodes().Add(QString(), ui::tvwLast, transfer::kClaveRaiz,
                                               transfer::kTextoRaiz);
            raiz.SetExpanded(true);
          },
          [&] {
            if (!vacio) CargarNivelesLayout();
          },
          [&] {
            if (vacio) return;
            const std::array<int, 4> fines{gFinNivelLayout1, gFinNivelLayout2, gFinNivelLayout3,
                                           gFinNivelLayout4};
            std::array<int, 4> imagenes{};
            for (int i = 0; i < 4; ++i)
              imagenes[i] = IndiceImagen(*ImageList1, QString::fromLatin1(kNiveles[i]));
            for (const transfer::NodoPlan& p :
                 transfer::PlanArbolLayout(std::move(posiciones), fines, imagenes)) {
              TreeV.Nodes()
                  .Add(p.relativo, p.relacion, p.clave, p.texto, p.imagen)
                  .SetExpanded(true);
            }
          },
      },
      RegimenOperador(QStringLiteral("ArmarTreeVAutomatico")));
}

namespace {

// The position of a clicked node into its box; the root is no position.
bool PosicionDeNodo(const ui::Node& node, QString& codigo) {
  const QString clave = rt::Trim(node.Key());
  if (rt::TextEquals(clave, transfer::kClaveRaiz)) return false;
  codigo = rt::Trim(clave.mid(1));
  return true;
}

}  // namespace

void frmQUARNEL_TRANSFERENCIAS::TreeOrigen_NodeClick(ui::Node& Node) {
  QString codigo;
  if (!PosicionDeNodo(Node, codigo)) return;
  ui::TextBox& caja = Campo(QStringLiteral("IdposicionOrigen"));
  caja.SetText(codigo);
  CampoValida(caja, true);
}

void frmQUARNEL_TRANSFERENCIAS::TreeDestino_NodeClick(ui::Node& Node) {
  QString codigo;
  if (!PosicionDeNodo(Node, codigo)) return;
  ui::TextBox& caja = Campo(QStringLiteral("IdposicionDestino"));
  caja.SetText(codigo);
  CampoValida(caja, true);
}
