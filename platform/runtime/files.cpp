/*
 * File operations for the runtime. Paths have backslashes turned into slashes and, when the named
 * entry is missing, are resolved to an existing entry whose name differs only in case. Text moves
 * to and from disk as Windows-1252 bytes. InputFile reads a whole file into memory and hands out
 * comma-separated fields or lines from a cursor, OutputFile writes unbuffered lines ending in CR
 * LF, and RandomFile reads and writes fixed-length records by 1-based number, remembering the next
 * one. Failures raise the classic error numbers; helpers also restrict files and folders to their
 * owner.
 */
#include "platform/runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/runtime/err.h"
#include "platform/runtime/win1252.h"

namespace rt {

namespace {

constexpr long kErrRenameAcrossDisks = 74;
constexpr long kErrFileExists = 58;
constexpr long kErrPathNotFound = 76;
constexpr long kErrBadRecordLength = 59;
constexpr long kErrBadRecordNumber = 63;

// The line end that Print and Write append.
const QByteArray kCrLf("\r\n");

// Why a file could not be opened: 76 when its folder is missing, 53 when the file is missing
// and had to exist, 75 otherwise (a folder, no permission, an empty name).
[[noreturn]] void RaiseOpenError(const QString& path, bool mustExist) {
  if (path.isEmpty()) Raise(kErrFileAccess);
  const QFileInfo info(path);
  // QFileInfo::exists follows links, so a dangling link reports that it does not exist; isSymLink
  // makes it count as present, which leads to 75.
  if (!info.exists() && !info.isSymLink()) {
    // absolutePath is the folder part of the path.
    if (!QFileInfo(info.absolutePath()).isDir()) Raise(kErrPathNotFound);
    if (mustExist) Raise(kErrFileNotFound);
  }
  Raise(kErrFileAccess);
}

QByteArray ReadBytes(const QString& path) {
  const QString p = ResolveFileName(path);
  // Checking isFile first sends a folder or a missing file to RaiseOpenError instead of opening
  // it.
  if (!QFileInfo(p).isFile()) RaiseOpenError(p, true);
  QFile f(p);
  if (!f.open(QIODevice::ReadOnly)) RaiseOpenError(p, true);
  QByteArray bytes = f.readAll();
  // A read error after a successful open gives 75.
  if (f.error() != QFileDevice::NoError) Raise(kErrFileAccess);
  return bytes;
}

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t';
}
// The characters that end an unquoted field; the one that is found is consumed by Input.
bool EndsField(QChar c) {
  return c == u',' || c == u'\r' || c == u'\n';
}

}  // namespace

bool MakeOwnerOnly(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // lstat examines the link itself rather than its target.
  if (name.isEmpty() || ::lstat(name.constData(), &st) != 0) return false;
  // A link is reported as done without a chmod, which would otherwise change its target.
  if (S_ISLNK(st.st_mode)) return true;
  // Only the owner's rwx bits are kept, and setuid, setgid and sticky bits are dropped: 0644
  // becomes 0600 and 4755 becomes 0700.
  const mode_t wanted = st.st_mode & S_IRWXU;
  if ((st.st_mode & 07777) == wanted) return true;
  return ::chmod(name.constData(), wanted) == 0;
}

bool MakeOwnerOnlyFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString path = QDir::cleanPath(QDir(folder).absolutePath());
  // A folder that already exists is accepted without changing its mode.
  if (QFileInfo(path).isDir()) return true;
  // The missing folders, innermost first.
  QStringList missing;
  // Each missing folder is prepended while walking up, so the loop below makes parents before
  // children: for /a/b/c with only /a present the list is [/a/b, /a/b/c]. The walk stops at the
  // root, where the parent equals the path.
  for (QString p = path; !QFileInfo(p).exists();) {
    missing.prepend(p);
    const QString parent = QFileInfo(p).path();
    if (parent == p) break;
    p = parent;
  }
  for (const QString& p : missing) {
    // Made 0700 at once; a folder another process made meanwhile is taken as it is.
    if (!QDir().mkdir(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
        !QFileInfo(p).isDir())
      return false;
  }
  return QFileInfo(path).isDir();
}

void MakeOwnerOnlyTree(const QString& folder) {
  // A linked top folder is skipped, and without FollowSymlinks the iterator does not go down into
  // linked subfolders.
  if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink()) return;
  MakeOwnerOnly(folder);
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    MakeOwnerOnly(it.filePath());
  }
}

QString NativePath(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  return p;
}

QString FindEntryName(const QDir& folder, const QString& name, QDir::Filters filter) {
  if (name.isEmpty() || !folder.exists()) return {};
  const QStringList entries =
      folder.entryList(filter | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  // An exact match comes first; otherwise the first case-insensitive match in name order is used,
  // hidden entries included.
  if (entries.contains(name)) return name;
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return {};
}

QString FindEntry(const QDir& folder, const QString& name, QDir::Filters filter) {
  const QString entry = FindEntryName(folder, name, filter);
  return entry.isEmpty() ? QString() : folder.filePath(entry);
}

QString ResolveFileName(const QString& path) {
  const QString p = NativePath(path);
  const QFileInfo info(p);
  const QString name = info.fileName();
  // A path that exists, or that has no file name, is returned unchanged. Only the last part is
  // matched by case, so every folder above it must match exactly: "dir/README" becomes
  // "dir/readme" when only that exists.
  if (name.isEmpty() || info.exists()) return p;
  const QString entry = FindEntryName(info.dir(), name);
  return entry.isEmpty() ? p : p.left(p.size() - name.size()) + entry;
}

bool FileExists(const QString& path) {
  return QFileInfo(ResolveFileName(path)).isFile();
}

void Kill(const QString& path) {
  const QString p = ResolveFileName(path);
  const QFileInfo info(p);
  // A missing file gives 53; a dangling link can still be removed.
  if (!info.exists() && !info.isSymLink()) Raise(kErrFileNotFound);
  if (info.isDir() || !QFile::remove(p)) Raise(kErrFileAccess);
}

void Name(const QString& from, const QString& to) {
  const QString source = ResolveFileName(from);
  const QFileInfo sourceInfo(source);
  if (!sourceInfo.exists() && !sourceInfo.isSymLink()) Raise(kErrFileNotFound);
  const QString target = NativePath(to);
  // The target is resolved too, so a target that differs only in case from an existing file is
  // seen as that file.
  const QString existing = ResolveFileName(target);
  const QFileInfo existingInfo(existing);
  // A change of case only is a rename of the same file, not a clash.
  const bool sameFile =
      existingInfo.exists() && existingInfo.canonicalFilePath() == sourceInfo.canonicalFilePath();
  if (existingInfo.exists() && !sameFile) Raise(kErrFileExists);

  const QByteArray src = QFile::encodeName(source);
  const QByteArray dst = QFile::encodeName(target);
  // For the same file only the name's case changes, so a plain rename is used.
  if (sameFile) {
    if (::rename(src.constData(), dst.constData()) != 0) Raise(kErrFileAccess);
    return;
  }
  // Never replace a file that appeared meanwhile: rename without replacing, or a hard link
  // (which fails on an existing target) where the file system cannot do that.
  int rc = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE);
  // EINVAL or ENOSYS means RENAME_NOREPLACE is not supported; link fails with EEXIST when the
  // target exists.
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    rc = ::link(src.constData(), dst.constData());
    if (rc == 0) {
      // If the source cannot be unlinked, the new link is removed so that the file is not left
      // under two names.
      if (::unlink(src.constData()) != 0) {
        ::unlink(dst.constData());
        Raise(kErrFileAccess);
      }
    }
  }
  if (rc == 0) return;
  // errno comes from whichever of renameat2 or link ran last.
  switch (errno) {
    case EEXIST:
      Raise(kErrFileExists);
    case ENOENT:
    case ENOTDIR:
      Raise(kErrPathNotFound);
    case EXDEV:
      Raise(kErrRenameAcrossDisks, QStringLiteral("Can't rename with different drive"));
    default:
      Raise(kErrFileAccess);
  }
}

QString ReadAllText(const QString& path) {
  return FromWin1252(ReadBytes(path));
}

// ---- InputFile ------------------------------------------------------------------------------

InputFile::InputFile(const QString& path) {
  const QByteArray bytes = ReadBytes(path);
  size_ = bytes.size();
  text_ = FromWin1252(bytes);
}

bool InputFile::Eof() const {
  // Blanks that are all that remain still count as not at the end, even though Input then raises
  // 62.
  return pos_ >= text_.size();
}

QString InputFile::Input() {
  const qsizetype n = text_.size();
  while (pos_ < n && IsBlank(text_[pos_])) ++pos_;
  // At the end, a field that ended with a comma is followed by one empty field: "a," gives "a",
  // then "", then 62.
  if (pos_ >= n) {
    // "a," at the end still holds an empty second field.
    if (!afterComma_) Raise(kErrInputPastEnd);
    afterComma_ = false;
    return {};
  }
  afterComma_ = false;

  QString field;
  // A quoted field runs to the next quote, with no escaping of doubled quotes; a missing closing
  // quote takes the rest. '"x,y" z,w' gives "x,y" and then "w".
  if (text_[pos_] == u'"') {
    qsizetype close = text_.indexOf(u'"', pos_ + 1);
    if (close < 0) close = n;
    field = text_.mid(pos_ + 1, close - pos_ - 1);
    pos_ = close < n ? close + 1 : n;
    // Whatever stands between the closing quote and the end of the field is dropped.
    while (pos_ < n && !EndsField(text_[pos_])) ++pos_;
  } else {
    // Leading blanks were skipped above; trailing blanks are trimmed below.
    const qsizetype start = pos_;
    while (pos_ < n && !EndsField(text_[pos_])) ++pos_;
    qsizetype end = pos_;
    while (end > start && IsBlank(text_[end - 1])) --end;
    field = text_.mid(start, end - start);
  }

  // One separator is consumed. A comma sets afterComma_, CR LF counts as one line end, and a lone
  // CR or LF counts as one too.
  if (pos_ < n) {
    const QChar c = text_[pos_++];
    if (c == u',') {
      afterComma_ = true;
    } else if (c == u'\r' && pos_ < n && text_[pos_] == u'\n') {
      ++pos_;
    }
  }
  return field;
}

std::vector<QString> InputFile::Input(int count) {
  std::vector<QString> fields;
  // A count of zero or less gives an empty vector.
  fields.reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) fields.push_back(Input());
  return fields;
}

QString InputFile::LineInput() {
  const qsizetype n = text_.size();
  // The end raises 62 even right after a comma.
  if (pos_ >= n) Raise(kErrInputPastEnd);
  // Clearing afterComma_ makes a later Input at the end raise instead of returning an empty field.
  afterComma_ = false;
  qsizetype end = pos_;
  while (end < n && text_[end] != u'\r' && text_[end] != u'\n') ++end;
  QString line = text_.mid(pos_, end - pos_);
  pos_ = end;
  if (pos_ < n) {
    // CR LF, a lone CR or a lone LF each end a line: "a\rb" gives "a" and then "b".
    if (text_[pos_] == u'\r' && pos_ + 1 < n && text_[pos_ + 1] == u'\n') ++pos_;
    ++pos_;
  }
  return line;
}

// ---- OutputFile -----------------------------------------------------------------------------

OutputFile::OutputFile(const QString& path, Mode mode) {
  const QString p = ResolveFileName(path);
  if (p.isEmpty() || QFileInfo(p).isDir()) RaiseOpenError(p, false);
  file_.setFileName(p);
  // kAppend writes at the end; any other mode truncates the file.
  const QIODevice::OpenMode how = mode == kAppend ? QIODevice::WriteOnly | QIODevice::Append
                                                  : QIODevice::WriteOnly | QIODevice::Truncate;
  // Unbuffered: every line is on disk when Print returns, even if the program ends at once.
  if (!file_.open(how | QIODevice::Unbuffered, kOwnerOnlyFile)) RaiseOpenError(p, false);
}

OutputFile::~OutputFile() {
  file_.close();
}

void OutputFile::Put(const QByteArray& bytes) {
  // Writing after Close raises 52.
  if (!file_.isOpen()) Raise(kErrBadFileName);
  if (file_.write(bytes) != bytes.size()) Raise(kErrFileAccess);
}

void OutputFile::Print(const QString& text) {
  Put(ToWin1252(text) + kCrLf);
}

void OutputFile::PrintPart(const QString& text) {
  Put(ToWin1252(text));
}

void OutputFile::Write(const std::vector<QString>& fields) {
  QByteArray line;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Every field is quoted, so a field holding a quote cannot be written: {"a","b"} gives "a","b"
    // followed by CR LF.
    if (fields[i].contains(u'"')) Raise(kErrInvalidCall);
    if (i > 0) line += ',';
    line += '"' + ToWin1252(fields[i]) + '"';
  }
  Put(line + kCrLf);
}

void OutputFile::Close() {
  // A second Close does nothing; the destructor closes without reporting errors.
  if (!file_.isOpen()) return;
  const bool ok = file_.flush() && file_.error() == QFileDevice::NoError;
  file_.close();
  if (!ok) Raise(kErrFileAccess);
}

void AppendLine(const QString& path, const QString& line) {
  // Opening and closing on every call means a write failure raises here and not later.
  OutputFile f(path, OutputFile::kAppend);
  f.Print(line);
  f.Close();
}

// ---- RandomFile -----------------------------------------------------------------------------

RandomFile::RandomFile(const QString& path, int recordLength) : length_(recordLength) {
  // A length of at least 1 also keeps the divisions in the record-number checks from dividing by
  // zero.
  if (recordLength < 1) Raise(kErrInvalidCall);
  const QString p = ResolveFileName(path);
  if (p.isEmpty() || QFileInfo(p).isDir()) RaiseOpenError(p, false);
  file_.setFileName(p);
  // If read-write fails for an existing file, a read-only open is tried so that Get still works;
  // Put then raises 75.
  if (!file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered, kOwnerOnlyFile)) {
    if (!QFileInfo(p).isFile() || !file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
      RaiseOpenError(p, false);
  }
}

RandomFile::~RandomFile() {
  file_.close();
}

void RandomFile::Put(qint64 recordNumber, const QByteArray& record) {
  if (!file_.isOpen()) Raise(kErrBadFileName);
  // The upper bound keeps (recordNumber - 1) * length_ from overflowing qint64.
  if (recordNumber < 1 || recordNumber > std::numeric_limits<qint64>::max() / length_)
    Raise(kErrBadRecordNumber, QStringLiteral("Bad record number"));
  if (record.size() > length_) Raise(kErrBadRecordLength, QStringLiteral("Bad record length"));
  if (!file_.isWritable()) Raise(kErrFileAccess);
  const qint64 offset = (recordNumber - 1) * length_;
  QByteArray bytes;
  // A record past the end: the gap is filled with NUL, as a sparse file reads.
  if (offset > file_.size()) bytes.fill('\0', offset - file_.size());
  bytes += record;
  // A short record is padded to full length with NULs.
  if (record.size() < length_) bytes.append(length_ - record.size(), '\0');
  const qint64 start = offset > file_.size() ? file_.size() : offset;
  if (!file_.seek(start) || file_.write(bytes) != bytes.size()) Raise(kErrFileAccess);
  // next_ is the number that Put() and Get() use when given none.
  next_ = recordNumber + 1;
}

void RandomFile::Put(const QByteArray& record) {
  Put(next_, record);
}

QByteArray RandomFile::Get(qint64 recordNumber) {
  if (!file_.isOpen()) Raise(kErrBadFileName);
  if (recordNumber < 1 || recordNumber > std::numeric_limits<qint64>::max() / length_)
    Raise(kErrBadRecordNumber, QStringLiteral("Bad record number"));
  // next_ advances even when the record lies past the end.
  next_ = recordNumber + 1;
  const qint64 offset = (recordNumber - 1) * length_;
  // A record past the end gives empty bytes with no error; a partial last record gives fewer than
  // length_ bytes.
  if (offset >= file_.size()) return {};
  if (!file_.seek(offset)) Raise(kErrFileAccess);
  QByteArray bytes = file_.read(length_);
  if (file_.error() != QFileDevice::NoError) Raise(kErrFileAccess);
  return bytes;
}

QByteArray RandomFile::Get() {
  return Get(next_);
}

bool RandomFile::Eof() const {
  if (!file_.isOpen()) return true;
  // True when less than one whole record remains from next_: with size 25 and length 10, next_ 3
  // leaves 5 bytes, so it is true.
  return file_.size() - (next_ - 1) * length_ < length_;
}

qint64 RandomFile::Lof() const {
  return file_.isOpen() ? file_.size() : 0;
}

void RandomFile::Close() {
  file_.close();
}

// ---- Fixed-length fields --------------------------------------------------------------------

QByteArray FixedField(const QString& text, int width) {
  if (width < 0) Raise(kErrInvalidCall);
  // The text is cut to `width` bytes or padded with spaces: ("ab", 4) gives "ab  ".
  QByteArray bytes = ToWin1252(text).left(width);
  if (bytes.size() < width) bytes.append(width - bytes.size(), ' ');
  return bytes;
}

QString FieldText(const QByteArray& record, int offset, int width, bool strip) {
  if (offset < 0 || width < 0) Raise(kErrInvalidCall);
  // mid clips to the record, so an offset past its end gives "".
  QByteArray bytes = record.mid(offset, width);
  if (strip) {
    qsizetype end = bytes.size();
    while (end > 0) {
      const unsigned char b = static_cast<unsigned char>(bytes[end - 1]);
      // Strip removes trailing spaces, NULs and 0xFF bytes, which covers the padding written by
      // FixedField and Put.
      if (b != ' ' && b != 0 && b != 0xFF) break;
      --end;
    }
    bytes.truncate(end);
  }
  return FromWin1252(bytes);
}

}  // namespace rt
