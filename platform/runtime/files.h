#pragma once
// Files as the system's code uses them: sequential text files (Input #, Line Input, Print #,
// Write #), fixed-length record files (Open For Random), Kill, Name and FileExists.
//
// Text is Windows-1252 and lines end with CR LF. A name keeps its exact case when a file is
// created; an existing file is also found under a differently-cased name in its folder.
// A "\" in a path is taken as a folder separator, as the system's code writes paths that way.
// Failures raise rt::Error: 53 missing file, 76 missing folder, 75 access denied or not a
// file, 62 input past the end, 58 rename onto an existing file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <vector>

namespace rt {

// The path with "\" turned into "/".
QString NativePath(const QString& path);

// ---- Owner-only files and folders -------------------------------------------------------------
// What the program writes into its folder (databases, BASES.TXT, the INI, logs, reports) is
// readable by its owner only: files are created 0600 and folders 0700.

// The permissions a file is created with (QFile::open(mode, kOwnerOnlyFile)).
inline constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// Takes every right of group and others away from an existing file or folder; the owner's stay:
// 0644 becomes 0600, 0755 becomes 0700. A symbolic link is left alone (what it points to may lie
// anywhere). False when it cannot be done.
bool MakeOwnerOnly(const QString& path);

// Creates a folder and its missing parents, each one owner-only (a folder that exists is left as
// it is). False when the folder does not exist afterwards.
bool MakeOwnerOnlyFolder(const QString& folder);

// MakeOwnerOnly on a folder and everything under it; symbolic links are neither changed nor
// followed. What cannot be changed is skipped.
void MakeOwnerOnlyTree(const QString& folder);

// The name of the entry of `folder` called `name` without regard to case (the exact name first),
// among the entries `filter` selects, hidden ones included. Empty when there is none.
QString FindEntryName(const QDir& folder, const QString& name,
                      QDir::Filters filter = QDir::AllEntries | QDir::System);

// FindEntryName as a path in `folder`; empty when there is no such entry.
QString FindEntry(const QDir& folder, const QString& name,
                  QDir::Filters filter = QDir::AllEntries | QDir::System);

// The path of an existing file: the path itself when it exists, else a file of the same folder
// whose name differs only in case. When there is none, the path as given (with "/" for "\").
QString ResolveFileName(const QString& path);

// True for an existing regular file (not a folder), found as ResolveFileName finds it.
bool FileExists(const QString& path);

// Deletes a file. 53 when it does not exist, 75 when it cannot be deleted.
void Kill(const QString& path);

// Renames a file in one atomic step. 53 when `from` is missing, 58 when `to` already exists
// (the target is never replaced), 76 when the target folder is missing, 74 across file systems.
void Name(const QString& from, const QString& to);

// The whole file as text. 53 when it does not exist.
QString ReadAllText(const QString& path);

// Open For Input: the file is read at open and parsed from memory.
class InputFile {
 public:
  explicit InputFile(const QString& path);  // 53, 75 or 76 when it cannot be opened

  // Input #: the next field. Leading blanks are skipped; a field ends at a comma, CR, LF or
  // CR LF; an unquoted field loses its trailing blanks; "..." quotes are removed and may hold
  // commas and line ends. 62 when nothing is left to read.
  QString Input();
  // Input # with several variables.
  std::vector<QString> Input(int count);

  // Line Input #: the next line without its end (CR, CR LF or LF). 62 at the end.
  QString LineInput();

  // EOF(n): nothing is left to read. (Not named EOF, which is a C macro.)
  bool Eof() const;
  // LOF(n): the size of the file in bytes.
  qint64 Lof() const { return size_; }

 private:
  QString text_;
  qsizetype pos_ = 0;
  qint64 size_ = 0;
  bool afterComma_ = false;  // the last field ended at a comma: one more (maybe empty) follows
};

// Open For Output (truncates or creates) or For Append (creates when missing). A file it creates
// is owner-only.
class OutputFile {
 public:
  enum Mode { kOutput, kAppend };
  OutputFile(const QString& path, Mode mode);  // 75 or 76 when it cannot be opened
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Print #f, text: the text and CR LF.
  void Print(const QString& text = {});
  // Print #f, text; : the text with no line end.
  void PrintPart(const QString& text);
  // Write #f, a, b, ...: each text in double quotes, a comma between them, CR LF at the end.
  // A text holding a double quote could not be read back, so it raises 5 and nothing is
  // written.
  void Write(const std::vector<QString>& fields);

  // Close #f. Raises 75 when the data could not be written.
  void Close();

 private:
  void Put(const QByteArray& bytes);
  QFile file_;
};

// Adds one line (text and CR LF) to a file, creating it when missing.
void AppendLine(const QString& path, const QString& line);

// Open For Random Len=n: records of n bytes, numbered from 1. The file is created (owner-only)
// when missing; an existing file that cannot be written is opened for reading only.
class RandomFile {
 public:
  RandomFile(const QString& path, int recordLength);  // 5 for a length < 1; 75 or 76
  ~RandomFile();
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;

  // Put #f, n, record: writes at byte (n-1)*len. A shorter record is padded with NUL; a longer
  // one raises 59; n < 1 raises 63. The next sequential record is n+1.
  void Put(qint64 recordNumber, const QByteArray& record);
  // Put #f, , record: the record after the last one read or written.
  void Put(const QByteArray& record);

  // Get #f, n, record: the n-th record. A record beyond the end of the file comes back
  // shorter than the length (empty when nothing of it exists). n < 1 raises 63.
  QByteArray Get(qint64 recordNumber);
  // Get #f, , record: the record after the last one read or written.
  QByteArray Get();

  // No whole record is left at the sequential position, so `while (!f.Eof()) f.Get();` reads
  // exactly the records in the file.
  bool Eof() const;
  qint64 Lof() const;
  int RecordLength() const { return length_; }
  void Close();

 private:
  QFile file_;
  int length_;
  qint64 next_ = 1;
};

// A fixed-length string field of a record: the text in Windows-1252, cut to `width` bytes and
// padded with blanks.
QByteArray FixedField(const QString& text, int width);

// The text of the field at `offset` of a record (what exists of it when the record is short).
// With `strip`, trailing blanks, NUL and 0xFF bytes are removed.
QString FieldText(const QByteArray& record, int offset, int width, bool strip = false);

}  // namespace rt
