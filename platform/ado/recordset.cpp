/*
 * Implements the ADO Recordset over a Snapshot read by its Connection. pos_ runs from -1 (BOF)
 * through Count() (EOF). afterDelete_ marks that the row after a deleted one already sits at pos_.
 * Open and Requery run the source with row keys read only for updatable lock types, and Attach
 * installs the result and resets position and edits. Each move first writes any pending edit
 * through Update. Assign or AddNew fill buffer_ and assigned_. Update sends only the assigned
 * columns through the connection by the snapshot's row key, then replaces the local row with what
 * the server reads back.
 */
#include "platform/ado/recordset.h"

#include "platform/ado/connection.h"
#include "platform/runtime/err.h"

namespace ado {

namespace {

const QString kSource = QStringLiteral("ADODB.Recordset");

// Every recordset error carries "ADODB.Recordset" as its source.
[[noreturn]] void RaiseRs(long number, const QString& description = {}) {
  rt::Raise(number, description, kSource);
}

const QString kNotUpdatable = QStringLiteral(
    "Current Recordset does not support updating. This may be a limitation of the provider, or "
    "of the selected locktype.");

const QString kRowNotFound = QStringLiteral(
    "Row cannot be located for updating. Some values may have been changed since it was last "
    "read.");

}  // namespace

Recordset::Recordset() : fields_(new ado::Fields(this)) {}
Recordset::~Recordset() = default;

void Recordset::RaiseClosed() {
  RaiseRs(kAdoObjectClosed);
}

// Position 0 is the first row; on an empty snapshot it is both BOF and EOF.
void Recordset::ResetState() {
  pos_ = 0;
  editMode_ = adEditNone;
  afterDelete_ = false;
  buffer_.clear();
  assigned_.clear();
}

void Recordset::Attach(Snapshot snapshot, const QString& source,
                       const std::shared_ptr<Connection>& connection) {
  data_ = std::move(snapshot);
  source_ = source;
  connection_ = connection;
  // Fields are resized to the new column count before the position is reset.
  fields_->Reset(int(data_.ColumnCount()));
  ResetState();
  open_ = true;
}

void Recordset::Open(const QString& source, const std::shared_ptr<Connection>& connection,
                     int cursorType, int lockType, long options) {
  if (open_) RaiseRs(kAdoObjectOpen);
  // Unspecified arguments keep the cursor and lock types set earlier.
  if (cursorType != adOpenUnspecified) cursorType_ = cursorType;
  if (lockType != adLockUnspecified) lockType_ = lockType;
  if (!connection) RaiseRs(kAdoConnectionInvalid);
  connection->BeginProviderCall();
  // Updatable() is passed as the keyed flag, so row keys are read only when the lock type allows
  // edits.
  BatchResult result = connection->Run(source, Updatable());
  source_ = source;
  connection_ = connection;
  // A batch without a rowset leaves the recordset closed, although source and connection are
  // remembered.
  if (result.rowset) Attach(std::move(*result.rowset), source, connection);
  (void)options;
}

void Recordset::Close() {
  RequireOpen();
  // Closing with an edit pending raises and keeps everything as it was.
  if (editMode_ != adEditNone) RaiseRs(kAdoNotAllowed);
  open_ = false;
  data_ = Snapshot{};
  ResetState();
}

void Recordset::Requery() {
  RequireOpen();
  if (editMode_ != adEditNone) RaiseRs(kAdoNotAllowed);
  if (!connection_) RaiseRs(kAdoConnectionInvalid);
  connection_->BeginProviderCall();
  BatchResult result = connection_->Run(source_, Updatable());
  if (result.rowset) {
    Attach(std::move(*result.rowset), source_, connection_);
  } else {
    // A requery that returns no rowset closes the recordset.
    open_ = false;
    data_ = Snapshot{};
    ResetState();
  }
}

void Recordset::CursorType(int type) {
  if (open_) RaiseRs(kAdoObjectOpen);
  cursorType_ = type;
}

void Recordset::LockType(int type) {
  if (open_) RaiseRs(kAdoObjectOpen);
  lockType_ = type;
}

// ---- Position -------------------------------------------------------------------------------

bool Recordset::BOF() const {
  RequireOpen();
  // An empty recordset counts as BOF even though pos_ is 0.
  return Count() == 0 || pos_ < 0;
}

void Recordset::FinishPendingEdit() {
  // A pending edit is written before any move, so a failed write raises and the position does not
  // change.
  if (editMode_ != adEditNone) Update();
}

void Recordset::MoveFirst() {
  RequireOpen();
  FinishPendingEdit();
  if (Count() == 0) RaiseRs(kAdoNoCurrentRecord);
  afterDelete_ = false;
  pos_ = 0;
}

void Recordset::MoveLast() {
  RequireOpen();
  FinishPendingEdit();
  if (Count() == 0) RaiseRs(kAdoNoCurrentRecord);
  afterDelete_ = false;
  pos_ = Count() - 1;
}

void Recordset::MoveNextChecked() {
  RequireOpen();
  FinishPendingEdit();
  if (afterDelete_) {  // the row after the deleted one already sits at pos_
    afterDelete_ = false;
    return;
  }
  // Stepping may reach Count() (EOF); only a step from EOF raises.
  if (EOF_()) RaiseRs(kAdoNoCurrentRecord);
  ++pos_;
}

void Recordset::MovePrevious() {
  RequireOpen();
  FinishPendingEdit();
  afterDelete_ = false;
  if (BOF()) RaiseRs(kAdoNoCurrentRecord);
  // For example, with 3 rows at EOF (pos_ 3) this moves to row index 2.
  pos_ = std::min(pos_, Count()) - 1;
}

void Recordset::Move(long numRecords) {
  RequireOpen();
  FinishPendingEdit();
  if (numRecords == 0) return;
  // After a Delete the row that followed is already current, so it counts as one step. Move(1)
  // then stays put, and Move(3) advances two.
  if (afterDelete_ && numRecords > 0) {
    afterDelete_ = false;
    --numRecords;
  }
  afterDelete_ = false;
  // Moving forward from EOF, backward from BOF, or on an empty set raises.
  if (Count() == 0 || (numRecords > 0 && pos_ >= Count()) || (numRecords < 0 && pos_ < 0))
    RaiseRs(kAdoNoCurrentRecord);
  const long target = pos_ + numRecords;
  // The target is clamped rather than raised. With 5 rows at index 1, Move(10) lands on 5 (EOF)
  // and Move(-10) on -1 (BOF).
  pos_ = target < 0 ? -1 : std::min(target, Count());
}

long Recordset::RecordCount() const {
  RequireOpen();
  return Count();
}

long Recordset::AbsolutePosition() const {
  RequireOpen();
  if (Count() == 0) return adPosUnknown;
  if (pos_ < 0) return adPosBOF;
  if (pos_ >= Count()) return adPosEOF;
  // ADO positions are 1-based.
  return pos_ + 1;
}

void Recordset::AbsolutePosition(long position) {
  RequireOpen();
  FinishPendingEdit();
  if (position < 1 || position > Count())
    RaiseRs(kAdoInvalidArgument,
            QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are "
                           "in conflict with one another."));
  afterDelete_ = false;
  pos_ = position - 1;
}

RowArray Recordset::GetRows(long rows) {
  RequireOpen();
  FinishPendingEdit();
  if (afterDelete_) afterDelete_ = false;
  if (BOF() || EOF_()) RaiseRs(kAdoNoCurrentRecord);
  const long available = Count() - pos_;
  const long take = rows < 0 ? available : std::min(rows, available);
  // The result is column-major: out[c][r]. A negative count takes every remaining row. With 10
  // rows at index 7, GetRows(5) returns 3 rows and leaves pos_ at 10, EOF.
  RowArray out(data_.ColumnCount());
  for (size_t c = 0; c < out.size(); ++c) {
    out[c].reserve(size_t(take));
    for (long r = 0; r < take; ++r) out[c].push_back(data_.Value(size_t(pos_ + r), c));
  }
  pos_ += take;
  return out;
}

ado::Fields& Recordset::Fields() {
  return *fields_;
}

// ---- Values ---------------------------------------------------------------------------------

const ColumnInfo& Recordset::Column(int column) const {
  RequireOpen();
  if (column < 0 || size_t(column) >= data_.ColumnCount())
    rt::Raise(kAdoItemNotFound, {}, QStringLiteral("ADODB.Field"));
  return data_.Columns()[size_t(column)];
}

rt::Variant Recordset::CheckedValue(int column) const {
  // Column is called here only to raise its error, for a closed recordset or a column index past
  // the end.
  if (!open_ || size_t(column) >= data_.ColumnCount()) Column(column);  // raises
  // During an edit the buffer answers. It holds the current row plus assignments, or Nulls for
  // AddNew.
  if (editMode_ != adEditNone) return buffer_[size_t(column)];
  if (afterDelete_ || pos_ < 0 || pos_ >= Count()) RaiseRs(kAdoNoCurrentRecord);
  return data_.Value(size_t(pos_), size_t(column));
}

bool Recordset::Updatable() const {
  return lockType_ == adLockPessimistic || lockType_ == adLockOptimistic ||
         lockType_ == adLockBatchOptimistic;
}

void Recordset::RequireUpdatable() const {
  if (!Updatable()) RaiseRs(kAdoNotUpdatable, kNotUpdatable);
  // An empty base table means the rowset was not read from one table, so rows cannot be written
  // back.
  if (data_.BaseTable().isEmpty())
    RaiseRs(kAdoNotUpdatable, kNotUpdatable + QStringLiteral(" (no single base table)"));
}

void Recordset::Assign(int column, const rt::Variant& value) {
  const ColumnInfo& info = Column(column);
  RequireUpdatable();
  // A column without an origin is computed, such as an expression or alias, and has nothing to
  // write to.
  if (info.origin.isEmpty())
    RaiseRs(kAdoNotUpdatable,
            QStringLiteral("The field '%1' is not a column of a table and cannot be updated.")
                .arg(info.name));
  // The first assignment starts the edit from a copy of the current row; later assignments only
  // overwrite their column.
  if (editMode_ == adEditNone) {
    if (afterDelete_ || pos_ < 0 || pos_ >= Count()) RaiseRs(kAdoNoCurrentRecord);
    buffer_ = data_.Row(size_t(pos_));
    assigned_.assign(data_.ColumnCount(), false);
    editMode_ = adEditInProgress;
  }
  buffer_[size_t(column)] = value;
  assigned_[size_t(column)] = true;
}

void Recordset::AddNew() {
  RequireOpen();
  RequireUpdatable();
  FinishPendingEdit();
  // The position is kept so CancelUpdate can return to it.
  posBeforeAdd_ = pos_;
  buffer_.assign(data_.ColumnCount(), rt::Variant::Null());
  assigned_.assign(data_.ColumnCount(), false);
  editMode_ = adEditAdd;
  afterDelete_ = false;
}

void Recordset::CancelUpdate() {
  RequireOpen();
  if (editMode_ == adEditAdd) pos_ = posBeforeAdd_;
  editMode_ = adEditNone;
  buffer_.clear();
  assigned_.clear();
}

void Recordset::Update() {
  RequireOpen();
  if (editMode_ == adEditNone) return;
  RequireUpdatable();
  if (!connection_) RaiseRs(kAdoConnectionInvalid);
  // Editing an existing row needs its key; an added row does not.
  if (editMode_ == adEditInProgress && !data_.Keyed())
    RaiseRs(kAdoNotUpdatable,
            QStringLiteral("Insufficient key column information for updating or refreshing."));
  connection_->BeginProviderCall();

  std::vector<ColumnInfo> columns;
  std::vector<rt::Variant> values;
  // Only the assigned columns are sent; for an added row, every column left unassigned is omitted
  // from the insert.
  for (size_t i = 0; i < assigned_.size(); ++i) {
    if (!assigned_[i]) continue;
    columns.push_back(data_.Columns()[i]);
    values.push_back(buffer_[i]);
  }
  // A failure raises with the edit still pending, as ADO leaves it.
  const QString& table = data_.BaseTable();
  if (editMode_ == adEditAdd) {
    const RowKey key = connection_->InsertRow(table, columns, values, data_.Keyed());
    // With keys, the row is read back as the server stored it and appended with its key. Without
    // keys, the local buffer is appended as is, with Nulls for unassigned columns.
    if (data_.Keyed()) {
      data_.AppendRow(connection_->ReadRow(table, data_.Columns(), key), key.id, key.version);
    } else {
      data_.AppendRow(buffer_);
    }
    // The new row becomes current at the end of the snapshot.
    pos_ = Count() - 1;
  } else if (!columns.empty()) {
    const std::optional<RowKey> key =
        connection_->UpdateRow(table, columns, values, data_.Key(size_t(pos_)));
    // No key back means the row version read earlier is gone or changed. This is reported through
    // the connection with edit mode and buffer untouched.
    if (!key) connection_->Fail({{MakeProviderError(kNativeNone, kRowNotFound)}});
    // The update yields the row's new key, which any later edit or delete of this row must use.
    data_.SetKey(size_t(pos_), *key);
    data_.ReplaceRow(size_t(pos_), connection_->ReadRow(table, data_.Columns(), *key));
  }
  editMode_ = adEditNone;
  buffer_.clear();
  assigned_.clear();
}

void Recordset::Delete() {
  RequireOpen();
  RequireUpdatable();
  if (editMode_ == adEditAdd) {
    // Deleting a row still being added only cancels the add.
    CancelUpdate();
    return;
  }
  // An edit in progress on the current row is dropped, not written.
  editMode_ = adEditNone;
  if (afterDelete_ || pos_ < 0 || pos_ >= Count()) RaiseRs(kAdoNoCurrentRecord);
  if (!data_.Keyed())
    RaiseRs(kAdoNotUpdatable,
            QStringLiteral("Insufficient key column information for updating or refreshing."));
  if (!connection_) RaiseRs(kAdoConnectionInvalid);
  connection_->BeginProviderCall();
  if (!connection_->DeleteRow(data_.BaseTable(), data_.Key(size_t(pos_))))
    connection_->Fail({{MakeProviderError(kNativeNone, kRowNotFound)}});
  data_.EraseRow(size_t(pos_));
  // After the erase, pos_ indexes the next row (or EOF). The flag makes value reads raise until a
  // move, and lets the next MoveNext stay in place.
  afterDelete_ = true;
}

}  // namespace ado
