#pragma once
// Recordset: a client-side snapshot, fully read at Open, so RecordCount, AbsolutePosition,
// MoveFirst/MoveLast and GetRows work whatever cursor was asked for. A single-table SELECT
// opened with an updatable lock type (2, 3 or 4) supports AddNew, field assignment, Update,
// Delete and CancelUpdate, written to the base table by the key of the row version read
// (backend.h): a row changed or deleted by another connection since is refused, never
// overwritten.
//
// EOF is a C macro, so the end-of-file test is EOF_().

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ado/field.h"
#include "platform/ado/provider.h"
#include "platform/runtime/variant.h"

namespace ado {

class Connection;

enum CursorTypeEnum : int {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};
enum LockTypeEnum : int {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};
enum ObjectStateEnum : int { adStateClosed = 0, adStateOpen = 1 };
enum EditModeEnum : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum PositionEnum : long { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

// GetRows result, indexed [field][row].
using RowArray = std::vector<std::vector<rt::Variant>>;

class Recordset : public rt::Object {
 public:
  Recordset();
  ~Recordset() override;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  QString TypeName() const override { return QStringLiteral("Recordset"); }

  // Runs `source` (SQL Server text) on the connection and reads every row. Raises 3705 when
  // already open, 3709 when the connection is missing or closed, and the provider's error
  // (Errors filled) when the statement fails. A statement that returns no rows leaves the
  // recordset closed.
  void Open(const QString& source, const std::shared_ptr<Connection>& connection,
            int cursorType = adOpenUnspecified, int lockType = adLockUnspecified,
            long options = -1);
  // Raises 3704 when closed and 3219 while AddNew or an edit is pending.
  void Close();
  int State() const { return open_ ? adStateOpen : adStateClosed; }
  // Runs the source again on the same connection.
  void Requery();

  // Both True when there are no rows. Raise 3704 when closed.
  bool BOF() const;
  bool EOF_() const {
    RequireOpen();
    // Right after Delete the deleted row is still the current one, as in ADO.
    return Count() == 0 || (!afterDelete_ && pos_ >= Count());
  }
  // MoveFirst/MoveLast raise 3021 on an empty recordset; MoveNext at EOF and MovePrevious at
  // BOF raise 3021. Moving with an edit pending writes it first, as ADO does.
  void MoveFirst();
  void MoveLast();
  void MoveNext() {
    if (open_ && editMode_ == adEditNone && !afterDelete_ && pos_ >= 0 && pos_ < Count())
      ++pos_;  // the common step, from a current row with nothing pending
    else
      MoveNextChecked();
  }
  void MovePrevious();
  void Move(long numRecords);

  long RecordCount() const;
  // 1-based; adPosBOF/adPosEOF at the ends. Setting outside 1..RecordCount raises 3001.
  long AbsolutePosition() const;
  void AbsolutePosition(long position);
  // Up to `rows` rows (all when negative) from the current one; leaves the position after the
  // last row read. Raises 3021 at BOF/EOF.
  RowArray GetRows(long rows = -1);

  ado::Fields& Fields();
  Field& Fields(const QString& name) { return Fields().Item(name); }
  Field& Fields(long index) { return Fields().Item(index); }
  Field& Fields(int index) { return Fields().Item(long(index)); }

  // Readable always; settable while closed (3705 when open).
  int CursorType() const { return cursorType_; }
  void CursorType(int type);
  int LockType() const { return lockType_; }
  void LockType(int type);
  QString Source() const { return source_; }
  std::shared_ptr<Connection> ActiveConnection() const { return connection_; }
  int EditMode() const { return editMode_; }

  // Updatable recordsets. AddNew starts a new row (current until Update or CancelUpdate);
  // Update writes the pending row as INSERT or UPDATE and re-reads it (defaults, identities);
  // Delete removes the current row from the table and from the snapshot. Raise 3251 when the
  // recordset is read-only or has no single base table, 3021 at BOF/EOF.
  void AddNew();
  void Update();
  void Delete();
  void CancelUpdate();

  // Used by Connection: a recordset over rows already read.
  void Attach(Snapshot snapshot, const QString& source,
              const std::shared_ptr<Connection>& connection);

 private:
  friend class Field;
  friend class ado::Fields;

  void RequireOpen() const {
    if (!open_) RaiseClosed();
  }
  [[noreturn]] static void RaiseClosed();
  void MoveNextChecked();
  bool Updatable() const;
  void RequireUpdatable() const;
  const ColumnInfo& Column(int column) const;  // 3704 when closed, 3265 when out of range
  // The value of a column in the current row, read straight from the snapshot when a row is
  // current and no edit is pending; CheckedValue raises or reads the pending edit otherwise.
  rt::Variant CurrentValue(int column) const {
    if (open_ && editMode_ == adEditNone && !afterDelete_ && pos_ >= 0 && pos_ < Count() &&
        size_t(column) < data_.ColumnCount())
      return data_.Value(size_t(pos_), size_t(column));
    return CheckedValue(column);
  }
  rt::Variant CheckedValue(int column) const;
  void Assign(int column, const rt::Variant& value);
  void FinishPendingEdit();
  long Count() const { return long(data_.RowCount()); }
  void ResetState();

  bool open_ = false;
  int cursorType_ = adOpenForwardOnly;
  int lockType_ = adLockReadOnly;
  QString source_;
  std::shared_ptr<Connection> connection_;
  Snapshot data_;
  long pos_ = 0;  // index of the current row; -1 is BOF, Count() is EOF
  int editMode_ = adEditNone;
  bool afterDelete_ = false;  // the current row was deleted; pos_ holds the next one
  long posBeforeAdd_ = 0;
  std::vector<rt::Variant> buffer_;  // the row being edited or added
  std::vector<bool> assigned_;       // which columns were assigned in the pending edit
  std::unique_ptr<ado::Fields> fields_;
};

}  // namespace ado
