#pragma once
// Warehouse layout levels and the proposal of destination positions.
//
// A position code is a text whose leading characters are the codes of up to four layout levels;
// the widths come from the settings LAYOUT_NIVEL1..4 (group DATOS) and each level's cumulative
// end is kept here. The level of a code is the first level whose end equals its length.

#include <QString>
#include <QStringList>
#include <cstdint>

extern int16_t gAnchoNivelLayout1, gAnchoNivelLayout2, gAnchoNivelLayout3, gAnchoNivelLayout4;
extern int16_t gAnchoLayoutTotal;
extern int16_t gFinNivelLayout1, gFinNivelLayout2, gFinNivelLayout3, gFinNivelLayout4;
extern int16_t gLargoCodigoPosicion;  // equal to gFinNivelLayout4
extern QString gTituloNivelLayout1, gTituloNivelLayout2, gTituloNivelLayout3, gTituloNivelLayout4;
extern QString gArticuloNivelLayout1, gArticuloNivelLayout2, gArticuloNivelLayout3,
    gArticuloNivelLayout4;
extern QString gPluralNivelLayout1, gPluralNivelLayout2, gPluralNivelLayout3, gPluralNivelLayout4;

// Reads the layout settings (writing back the defaults of blank widths "1", "1", "1", "0" and
// titles "CALLE", "POSICION", "NIVEL", ""), then sets every layout global. With no settings the
// ends are 1, 2, 3, 3. A width or sum outside the 16-bit range raises 6 to the caller.
void CargarNivelesLayout();
// The settings part of CargarNivelesLayout: widths, titles, article phrases and plurals.
void LeerConfiguracionLayout();

// The candidate positions of warehouse `deposito` for an article, in proposal order: those
// reserved for the article, then for its family and each ancestor family (nearest first), then
// for its type, then for its rubro, each group in entry order (ORDENINGRESO, then IdPosicion);
// only when none is found, the free positions. Codes are trimmed, listed once (ignoring case),
// and the list always ends with one extra empty element ([""] for no proposal). Positions named
// in `sacar` (ignoring case) are left out of the list but still count as found, so free
// positions are offered only when no reserved position exists at all. Errors ask the operator
// (label "Abrir Recordset"): 4 repeats the failing search, 5 goes on, anything else leaves with
// the list built so far.
void ProponerPosiciones(const QString& articulo, const QString& deposito, QStringList& lista,
                        const QStringList& sacar);
void ProponerPosiciones(const QString& articulo, const QString& deposito, QStringList& lista,
                        const QString& sacar);

// Puts the layout's state back as a fresh process has it: the layout levels above and the
// family levels (layout/ast.h) at 0 and blank, the real proposal dialog (no factory installed)
// and an empty equivalence cache. The test fixtures call it beside ReiniciarSesion.
void ReiniciarLayout();

// A text as an SQL literal of the warehouse code column: trimmed, formatted to width 4 and
// quoted with inner apostrophes doubled.
QString LiteralDeposito(const QString& deposito);
