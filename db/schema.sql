-- Reference schema of the embedded database: every table and view the program reads or writes.
--
-- Declared types are SQL Server type names, so the ADO layer can report field types (BIT reads
-- as Boolean, NUMERIC/MONEY/FLOAT as numbers, DATETIME as dates). Every text column uses the
-- SQLSERVER collation (equal ignoring case and trailing blanks), which must be registered on the
-- connection before this text runs. Dates are stored as ISO 8601 text ('2026-12-12',
-- '2026-12-12 14:03:00').
--
-- Objects the suite defines as views but the program writes into are tables here. Objects whose
-- derivation nothing in the program tells are tables too; the few views below say what they show.
-- Synonyms (SS_) are views over the object they stand for, with the same columns.

-- ---------------------------------------------------------------------------------------------
-- Settings and users
-- ---------------------------------------------------------------------------------------------

-- Settings by key. Readers match on CLAVE (and GRUPO for groups other than DATOS); writers look
-- the row up the same way before adding one, so a key is never stored twice in one group.
-- Also the only table the statistics database needs.
CREATE TABLE TA_CONFIGURACION (
  CLAVE           VARCHAR(100) COLLATE SQLSERVER NOT NULL,
  GRUPO           VARCHAR(50)  COLLATE SQLSERVER,
  VALOR           VARCHAR(255) COLLATE SQLSERVER,
  valoraux        VARCHAR(255) COLLATE SQLSERVER,
  PoliticaNegocio BIT
);
CREATE UNIQUE INDEX UX_TA_CONFIGURACION ON TA_CONFIGURACION (CLAVE, GRUPO);

-- Users of the suite; one row per user and system ('qz417mr', 'ZEKO', 'TORVEX').
-- Administrador is a number: 1 means administrator.
CREATE TABLE TA_USUARIOS (
  Nombre        VARCHAR(50)  COLLATE SQLSERVER NOT NULL,
  Password      VARCHAR(100) COLLATE SQLSERVER,
  SISTEMA       VARCHAR(20)  COLLATE SQLSERVER,
  Administrador INT,
  UNegocio      CHAR(4)      COLLATE SQLSERVER,
  verproforma   BIT,
  clasepusa     VARCHAR(255) COLLATE SQLSERVER
);
CREATE UNIQUE INDEX UX_TA_USUARIOS ON TA_USUARIOS (Nombre, SISTEMA);

-- Tasks granted to users, and the menu entries they refer to (TA_TAREAS.TAREA = TA_MENU.Clave).
CREATE TABLE TA_TAREAS (
  USUARIO VARCHAR(50) COLLATE SQLSERVER NOT NULL,
  TAREA   VARCHAR(50) COLLATE SQLSERVER NOT NULL,
  PRIMARY KEY (USUARIO, TAREA)
);

CREATE TABLE TA_MENU (
  Clave   VARCHAR(50)  COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  Proceso VARCHAR(255) COLLATE SQLSERVER,
  Nombre  VARCHAR(100) COLLATE SQLSERVER
);

-- Business units.
CREATE TABLE V_TA_UnidadNegocio (
  codigo       CHAR(4)      COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  razon_social VARCHAR(100) COLLATE SQLSERVER,
  Cuit         VARCHAR(20)  COLLATE SQLSERVER,
  PDV          VARCHAR(10)  COLLATE SQLSERVER
);

-- ---------------------------------------------------------------------------------------------
-- Session log, audit and error rows (written)
-- ---------------------------------------------------------------------------------------------

-- One row per program session: entry time, and exit time once the session ends.
CREATE TABLE Control_Acceso (
  Id            INTEGER PRIMARY KEY AUTOINCREMENT,
  Maquina       VARCHAR(50)  COLLATE SQLSERVER,
  Usuario       VARCHAR(50)  COLLATE SQLSERVER,
  Formulario    VARCHAR(100) COLLATE SQLSERVER,
  Tarea         VARCHAR(100) COLLATE SQLSERVER,
  Ingreso       DATETIME,
  NombreUsuario VARCHAR(100) COLLATE SQLSERVER,
  EGRESO        DATETIME
);

-- Audited actions (Tipo_accion 'A', 'M', 'B', 'ER'). Written directly, so a table here.
CREATE TABLE V_MV_CPTEACCIONES (
  TC            CHAR(4)      COLLATE SQLSERVER,
  IdComprobante VARCHAR(50)  COLLATE SQLSERVER,
  IdComplemento INT,
  Tipo_accion   VARCHAR(2)   COLLATE SQLSERVER,
  FECHAHORA     DATETIME,
  Usuario       VARCHAR(50)  COLLATE SQLSERVER,
  PC            VARCHAR(50)  COLLATE SQLSERVER,
  SYSTEMUSER    VARCHAR(255) COLLATE SQLSERVER,
  Proceso       VARCHAR(255) COLLATE SQLSERVER,
  ProcesoLote   VARCHAR(25)  COLLATE SQLSERVER,
  Cuenta        VARCHAR(15)  COLLATE SQLSERVER
);

-- Errors of failed statement batches, added through an updatable recordset. sql holds the whole
-- batch, which can be long.
CREATE TABLE AUX_ERR (
  Proceso     VARCHAR(100) COLLATE SQLSERVER,
  Fecha       DATETIME,
  Error       INT,
  Descripcion VARCHAR(250) COLLATE SQLSERVER,
  sql         TEXT         COLLATE SQLSERVER,
  PC          VARCHAR(50)  COLLATE SQLSERVER,
  Usuario     VARCHAR(50)  COLLATE SQLSERVER
);

-- ---------------------------------------------------------------------------------------------
-- Warehouses, articles and units
-- ---------------------------------------------------------------------------------------------

-- Warehouses; UnidadNegocio joins TA_USUARIOS.UNegocio.
CREATE TABLE V_TA_DEPOSITO (
  IdDeposito    CHAR(4)      COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  Descripcion   VARCHAR(100) COLLATE SQLSERVER,
  UnidadNegocio CHAR(4)      COLLATE SQLSERVER
);

-- Stock reasons.
CREATE TABLE V_TA_MotivoStock (
  IdMotivoStock CHAR(4)      COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  Descripcion   VARCHAR(100) COLLATE SQLSERVER
);

-- Article families; codes nest by prefix, up to six levels.
CREATE TABLE V_TA_FAMILIAS (
  IdFamilia   VARCHAR(25)  COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE SQLSERVER
);

-- Article types (shown as the brand in the document detail).
CREATE TABLE v_ta_tipoarticulo (
  IdTipo      VARCHAR(25)  COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  Descripcion VARCHAR(100) COLLATE SQLSERVER
);

-- Articles. IdUnidad is the base unit. SUSPENDIDO = 0 for articles offered by the lookup.
CREATE TABLE V_MA_ARTICULOS (
  IdArticulo   VARCHAR(25)  COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  Descripcion  VARCHAR(100) COLLATE SQLSERVER,
  Presentacion VARCHAR(50)  COLLATE SQLSERVER,
  IdUnidad     CHAR(4)      COLLATE SQLSERVER,
  IdFamilia    VARCHAR(25)  COLLATE SQLSERVER,
  IdTipo       VARCHAR(25)  COLLATE SQLSERVER,
  idrubro      VARCHAR(25)  COLLATE SQLSERVER,
  UsaLote      BIT,
  UsaTalle     BIT,
  Perecedero   BIT,
  SUSPENDIDO   BIT NOT NULL DEFAULT 0
);

-- The article lookup reads this name in place of V_MA_ARTICULOS: the same articles.
CREATE VIEW VT_MA_ARTICULOS AS
  SELECT IdArticulo, Descripcion, Presentacion, IdUnidad, IdFamilia, IdTipo, idrubro,
         UsaLote, UsaTalle, Perecedero, SUSPENDIDO
  FROM V_MA_ARTICULOS;

-- Unit equivalences: 1 IDUNIDAD = Coeficiente IDUNIDAD_EQUIV of the article. No key: when several
-- rows match, the reader takes the first.
CREATE TABLE S_TA_EQUIV (
  IdArticulo     VARCHAR(25) COLLATE SQLSERVER NOT NULL,
  IDUNIDAD       CHAR(4)     COLLATE SQLSERVER NOT NULL,
  IDUNIDAD_EQUIV CHAR(4)     COLLATE SQLSERVER NOT NULL,
  Coeficiente    FLOAT
);
CREATE INDEX IX_S_TA_EQUIV ON S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV);

-- ---------------------------------------------------------------------------------------------
-- Warehouse layout and balances
-- ---------------------------------------------------------------------------------------------

-- Positions of a warehouse. TITULO = 0 for positions that take stock (NULL is never proposed);
-- IdArticulo, IdFamilia, IdTipo and IdRubro reserve a position; all four NULL means free.
CREATE TABLE MA_POSICIONES (
  IdDeposito   CHAR(4)       COLLATE SQLSERVER NOT NULL,
  IdPosicion   VARCHAR(25)   COLLATE SQLSERVER NOT NULL,
  Descripcion  VARCHAR(100)  COLLATE SQLSERVER,
  ORDENINGRESO INT,
  IdUnidad     CHAR(4)       COLLATE SQLSERVER,
  HABILITADO   BIT,
  CAPACIDAD    NUMERIC(18,4),
  TITULO       BIT,
  IdArticulo   VARCHAR(25)   COLLATE SQLSERVER,
  IdFamilia    VARCHAR(25)   COLLATE SQLSERVER,
  IdTipo       VARCHAR(25)   COLLATE SQLSERVER,
  IdRubro      VARCHAR(25)   COLLATE SQLSERVER,
  PRIMARY KEY (IdDeposito, IdPosicion)
);

-- Balances per warehouse, position, article, lot and unit: saldoPOSICION in the position's
-- unit, SaldoArticulo in the article's. The program reads them; the movements it writes keep
-- them up to date through the triggers of ledger.sql, as the server does. No key: a position
-- may hold several rows of one article (one per lot).
CREATE TABLE ac_saldoslayout (
  IdDeposito       CHAR(4)       COLLATE SQLSERVER NOT NULL,
  IdPosicion       VARCHAR(25)   COLLATE SQLSERVER NOT NULL,
  IdArticulo       VARCHAR(25)   COLLATE SQLSERVER NOT NULL,
  NroLote          VARCHAR(25)   COLLATE SQLSERVER,
  idunidadposicion CHAR(4)       COLLATE SQLSERVER,
  saldoPOSICION    NUMERIC(18,4),
  idunidadArticulo CHAR(4)       COLLATE SQLSERVER,
  SaldoArticulo    NUMERIC(18,4)
);
CREATE INDEX IX_ac_saldoslayout_articulo ON ac_saldoslayout (IdDeposito, IdArticulo);
CREATE INDEX IX_ac_saldoslayout_posicion ON ac_saldoslayout (IdDeposito, IdPosicion);

-- ---------------------------------------------------------------------------------------------
-- Stock movements (written)
-- ---------------------------------------------------------------------------------------------

-- Movement rows: one per position that stock leaves (negative CANTIDAD) or enters. Written and
-- deleted by the program, so a table here. A document is TC + SUCURSAL + NUMERO + LETRA and has
-- many rows, so the key cannot be unique per row; a new document's number is taken inside the
-- write transaction that inserts its rows. IDCOMPROBANTE joins the three key texts; id orders
-- the rows of a document as they were written and is never reused.
CREATE TABLE V_MV_STOCK_QUARNEL (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  FECHA         DATETIME NOT NULL,
  TC            VARCHAR(4)    COLLATE SQLSERVER NOT NULL,
  SUCURSAL      CHAR(4)       COLLATE SQLSERVER NOT NULL,
  NUMERO        CHAR(8)       COLLATE SQLSERVER NOT NULL,
  LETRA         CHAR(1)       COLLATE SQLSERVER NOT NULL,
  IDARTICULO    VARCHAR(25)   COLLATE SQLSERVER NOT NULL,
  IDUNIDADBASE  CHAR(4)       COLLATE SQLSERVER,
  CANTIDAD      NUMERIC(18,4) NOT NULL,
  NROLOTE       VARCHAR(25)   COLLATE SQLSERVER,
  IDDEPOSITO    CHAR(4)       COLLATE SQLSERVER NOT NULL,
  IDPOSICION    VARCHAR(25)   COLLATE SQLSERVER,
  USUARIO       VARCHAR(50)   COLLATE SQLSERVER,
  ANULADO       INT NOT NULL DEFAULT 0,
  IDMOTIVOSTOCK CHAR(4)       COLLATE SQLSERVER,
  IDCOMPROBANTE VARCHAR(13)   COLLATE SQLSERVER
                GENERATED ALWAYS AS (SUCURSAL || NUMERO || LETRA) VIRTUAL
);
CREATE INDEX IX_V_MV_STOCK_QUARNEL_documento
  ON V_MV_STOCK_QUARNEL (TC, SUCURSAL, NUMERO, LETRA);
CREATE INDEX IX_V_MV_STOCK_QUARNEL_comprobante ON V_MV_STOCK_QUARNEL (TC, IDCOMPROBANTE);

-- The view of unit factors and the triggers that keep ac_saldoslayout up to date are in
-- ledger.sql, applied after this file.

-- The form recordset of the main window: only its first row is ever read, for IdDeposito,
-- IdMotivoStock and Fecha. Nothing tells how the suite derives it, so a table here.
CREATE TABLE Stk_Quarnel_Sin_Asignar (
  IdDeposito    CHAR(4) COLLATE SQLSERVER,
  IdMotivoStock CHAR(4) COLLATE SQLSERVER,
  Fecha         DATETIME
);

-- Missing-stock notes written from the article lookup.
CREATE TABLE V_MV_FALTANTES (
  FechaHora   DATETIME,
  IdArticulo  VARCHAR(25)  COLLATE SQLSERVER,
  Descripcion VARCHAR(255) COLLATE SQLSERVER,
  Usuario     VARCHAR(50)  COLLATE SQLSERVER
);

-- ---------------------------------------------------------------------------------------------
-- Cost centres and accounts (codes offered by the tree lookup)
-- ---------------------------------------------------------------------------------------------

CREATE TABLE TA_CCOSTO (
  CODIGO      VARCHAR(25)  COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(100) COLLATE SQLSERVER
);

CREATE TABLE MA_CUENTAS (
  CODIGO      VARCHAR(25)  COLLATE SQLSERVER NOT NULL PRIMARY KEY,
  DESCRIPCION VARCHAR(100) COLLATE SQLSERVER
);

-- ---------------------------------------------------------------------------------------------
-- Confidential synonyms read by users who are not administrators: the same rows and columns as
-- the object they stand for.
-- ---------------------------------------------------------------------------------------------

CREATE VIEW SS_V_TA_DEPOSITO AS SELECT * FROM V_TA_DEPOSITO;
CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS;
CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS;
