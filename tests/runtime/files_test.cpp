/*
 * Tests the file runtime: Windows-1252 conversion, sequential output and input files,
 * case-insensitive name resolution, renaming and deleting, and fixed-length record files. Text is
 * written through ToWin1252 with CR LF line ends, and InputFile reads fields back with the
 * quoting, blank and line-end rules the tests spell out. Failures raise numbered runtime errors,
 * and each test works inside its own TempHome folder.
 */
#include "platform/runtime/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "platform/runtime/err.h"
#include "platform/runtime/win1252.h"
#include "support/raises.h"
#include "support/testutil.h"

using namespace rt;
using testutil::ErrorOf;
using testutil::readBytes;
using testutil::TempHome;
using testutil::writeBytes;

namespace {

// Reads single fields until Eof, so an empty file gives none.
std::vector<QString> AllFields(const QString& path) {
  InputFile f(path);
  std::vector<QString> fields;
  while (!f.Eof()) fields.push_back(f.Input());
  return fields;
}

// One record of the queries file: Titulo(100) Tabla(100) Campos(500) Condicion(500) CR LF.
QByteArray QueryRecord(const QString& titulo, const QString& tabla, const QString& campos,
                       const QString& condicion = {}) {
  // FixedField pads or cuts each field to its width, so every record is 100 + 100 + 500 + 500 + 2
  // = 1202 bytes.
  return FixedField(titulo, 100) + FixedField(tabla, 100) + FixedField(campos, 500) +
         FixedField(condicion, 500) + "\r\n";
}

}  // namespace

TEST(Win1252, EncodesAndDecodesTheCodePage) {
  struct Case {
    QString text;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {u"Ñandú"_qs,
       "\xD1"
       "and\xFA"},
      {u"€ ‚ Š œ Ÿ ™"_qs, "\x80 \x82 \x8A \x9C \x9F \x99"},
      {u"ÿ á"_qs, "\xFF \xE1"},
      {QString(QChar(0x81)) + QChar(0x9D), "\x81\x9D"},  // bytes the code page leaves undefined
  };
  // Each case is checked in both directions, so these characters and bytes must map one to one.
  for (const Case& c : cases) {
    EXPECT_EQ(ToWin1252(c.text), c.bytes) << c.text.toStdString();
    EXPECT_EQ(FromWin1252(c.bytes), c.text) << c.text.toStdString();
  }
  // Characters with no code become one "?" each, a surrogate pair included.
  EXPECT_EQ(ToWin1252(u"Ω→😀x"_qs), QByteArray("???x"));
  EXPECT_EQ(ToWin1252(QString(QChar(0x80))), QByteArray("?"));  // U+0080 is not the euro

  // Every byte survives a decode and an encode.
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(char(b));
  const QString text = FromWin1252(all);
  EXPECT_EQ(text.size(), 256);
  EXPECT_EQ(ToWin1252(text), all);
}

TEST(SequentialFiles, PrintWriteAndAppendByteForByte) {
  TempHome home;
  const QString path = home.file("KVERR.LOG");

  AppendLine(path, u"creada al añadir"_qs);  // append creates the missing file
  EXPECT_EQ(readBytes(path), QByteArray("creada al a\xF1"
                                        "adir\r\n"));

  {
    // kOutput empties the file that AppendLine just made.
    OutputFile f(path, OutputFile::kOutput);  // truncates
    f.Print(u"Ñ €"_qs);
    // PrintPart writes without a line end; the bare Print() then closes the line with CR LF, so
    // "a" and the lone CR come out as "a\r\r\n".
    f.PrintPart("a");
    f.PrintPart("\r");
    f.Print();
    // Write quotes every field and separates them with commas, an empty field as two quotes, so
    // the comma inside "1200,5|800|" reads back as text.
    f.Write({"CLIENTES", "1200,5|800|", ""});
    f.Close();
  }
  EXPECT_EQ(readBytes(path),
            QByteArray("\xD1 \x80\r\na\r\r\n\"CLIENTES\",\"1200,5|800|\",\"\"\r\n"));

  {
    // kAppend writes after the existing bytes, and leaving the scope is enough for "fin" to be on
    // disk when read back.
    OutputFile f(path, OutputFile::kAppend);
    f.Print("fin");
  }
  EXPECT_TRUE(readBytes(path).endsWith("\"\"\r\nfin\r\n"));

  // A quote inside a field could not be read back: refused, nothing written.
  const QByteArray before = readBytes(path);
  EXPECT_EQ(ErrorOf([&] {
              OutputFile f(path, OutputFile::kAppend);
              // Every field is checked before any is written, so the valid "ok" does not reach the
              // file either.
              f.Write({"ok", "di \"hola\""});
            }),
            kErrInvalidCall);
  EXPECT_EQ(readBytes(path), before);
}

TEST(SequentialFiles, InputReadsFieldsAsTheLanguageDoes) {
  struct Case {
    const char* name;
    QByteArray bytes;
    std::vector<QString> fields;
  };
  // A trailing comma yields just one field here because Eof is already true after it; the next
  // check shows the empty field is still there for a multi-field read.
  const std::vector<Case> cases = {
      {"lines of fields", "a,b\r\nc,d\r\n", {"a", "b", "c", "d"}},
      {"CR, LF and CR LF end fields", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"blanks around unquoted fields", "  a  ,\tb \r\n", {"a", "b"}},
      {"quotes removed, commas kept", "\"x, y\",\" z \"\r\n", {"x, y", " z "}},
      {"blanks before a quote", "   \"q\"  ,r", {"q", "r"}},
      {"text after the closing quote dropped", "\"ab\"cd,e", {"ab", "e"}},
      {"a quoted field spans a line end", "\"one\r\ntwo\",x", {"one\r\ntwo", "x"}},
      {"unterminated quote runs to the end", "\"open, end", {"open, end"}},
      {"empty fields", ",\r\n,x", {"", "", "", "x"}},
      {"a trailing comma holds one empty field", "a,", {"a"}},
      {"an empty line is an empty field", "a\r\n\r\nb", {"a", "", "b"}},
      {"Windows-1252 text",
       "\"\xD1"
       "o\xF1o\",\x80",
       {u"Ñoño"_qs, u"€"_qs}},
      {"empty file", "", {}},
  };
  TempHome home;
  const QString path = home.file("input.txt");
  for (const Case& c : cases) {
    writeBytes(path, c.bytes);
    EXPECT_EQ(AllFields(path), c.fields) << c.name;
  }

  // "a," stops at the end for Eof, but a read inside the entry still gets the empty field.
  writeBytes(path, "a,");
  InputFile f(path);
  // Input(2) reads two fields as one entry and is not stopped by the end of file between them.
  EXPECT_EQ(f.Input(2), (std::vector<QString>{"a", ""}));
  EXPECT_TRUE(f.Eof());
  // Reading after Eof raises kErrInputPastEnd.
  EXPECT_EQ(ErrorOf([&] { f.Input(); }), kErrInputPastEnd);
}

TEST(SequentialFiles, EntriesOfFiveFieldsWhateverTheLineLayout) {
  TempHome home;
  const QString path = home.file("BASES.TXT");
  // The second entry follows a lone CR (a writer's fix for a last line without CR LF), the
  // third is split over two lines; then one entry is cut short.
  writeBytes(path,
             "VENTAS / SRV1,ventas,ventas,Xk9,srv1:1433\r"
             "STOCK / SRV2,stock,stock,Pq2,#srv2\r\n"
             "\"A, B / H\",a\r\n  b,b,\"p,w\",h\r\n"
             "CORTA,c\r\n");
  InputFile f(path);
  std::vector<std::vector<QString>> entries;
  while (!f.Eof() && entries.size() < 3) entries.push_back(f.Input(5));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0],
            (std::vector<QString>{"VENTAS / SRV1", "ventas", "ventas", "Xk9", "srv1:1433"}));
  EXPECT_EQ(entries[1][4], "#srv2");
  EXPECT_EQ(entries[2], (std::vector<QString>{"A, B / H", "a", "b", "b", "p,w"}));
  EXPECT_EQ(f.Input(), "h");
  // The short last entry is read with Input(2); one more Input then raises.
  EXPECT_EQ(f.Input(2), (std::vector<QString>{"CORTA", "c"}));
  EXPECT_EQ(ErrorOf([&] { f.Input(); }), kErrInputPastEnd);
}

TEST(SequentialFiles, LineInputAndWholeFile) {
  TempHome home;
  const QString path = home.file("filas.txt");
  // LineInput ends a line at CR LF, a lone CR or a lone LF, so "\n\r\n" gives "tres" and then an
  // empty line; commas and quotes stay as text.
  writeBytes(path, "uno\r\ndos\rtres\n\r\ncu\xE1tro, \"5\"");
  InputFile f(path);
  std::vector<QString> lines;
  while (!f.Eof()) lines.push_back(f.LineInput());
  EXPECT_EQ(lines, (std::vector<QString>{"uno", "dos", "tres", "", u"cuátro, \"5\""_qs}));
  EXPECT_EQ(ErrorOf([&] { f.LineInput(); }), kErrInputPastEnd);
  // Lof is the file size in bytes.
  EXPECT_EQ(f.Lof(), 27);

  // ReadAllText decodes the whole file with its line ends untouched.
  EXPECT_EQ(ReadAllText(path), u"uno\r\ndos\rtres\n\r\ncuátro, \"5\""_qs);

  // One line with its CR LF is one line, not two.
  writeBytes(path, "solo\r\n");
  InputFile g(path);
  EXPECT_EQ(g.LineInput(), "solo");
  EXPECT_TRUE(g.Eof());
}

TEST(Files, FailuresRaiseTheLanguageErrors) {
  TempHome home;
  const QString missing = home.file("no.txt");
  const QString noFolder = home.file("nada/no.txt");
  const QString folder = home.path();
  struct Case {
    const char* name;
    std::function<void()> action;
    long number;
  };
  // A missing folder is compared against the number 76, not kErrFileNotFound, for readers, writers
  // and record files alike.
  const std::vector<Case> cases = {
      {"input of a missing file", [&] { InputFile f(missing); }, kErrFileNotFound},
      {"whole read of a missing file", [&] { ReadAllText(missing); }, kErrFileNotFound},
      {"input in a missing folder", [&] { InputFile f(noFolder); }, 76},
      {"input of a folder", [&] { InputFile f(folder); }, kErrFileAccess},
      {"output in a missing folder", [&] { OutputFile f(noFolder, OutputFile::kOutput); }, 76},
      {"append to a folder", [&] { OutputFile f(folder, OutputFile::kAppend); }, kErrFileAccess},
      {"records in a missing folder", [&] { RandomFile f(noFolder, 10); }, 76},
      {"record length zero", [&] { RandomFile f(missing, 0); }, kErrInvalidCall},
      {"kill of a missing file", [&] { Kill(missing); }, kErrFileNotFound},
      {"kill of a folder", [&] { Kill(folder); }, kErrFileAccess},
      {"rename of a missing file", [&] { Name(missing, home.file("b.txt")); }, kErrFileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.action), c.number) << c.name;
  // None of the failing calls created the missing file.
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(Files, ExistingNamesAreFoundIgnoringCase) {
  TempHome home;
  writeBytes(home.file("BASES.TXT"), "uno\r\n");
  QDir().mkdir(home.file("Carpeta"));

  // ResolveFileName returns the name on disk when one matches ignoring case, also with a backslash
  // separator; with no match it returns the path as given.
  EXPECT_EQ(ResolveFileName(home.file("bases.txt")), home.file("BASES.TXT"));
  EXPECT_EQ(ResolveFileName(home.path() + "\\Bases.Txt"), home.file("BASES.TXT"));
  EXPECT_EQ(ResolveFileName(home.file("otro.txt")), home.file("otro.txt"));
  EXPECT_TRUE(FileExists(home.file("bases.TXT")));
  // FileExists matches ignoring case too, but only files count.
  EXPECT_FALSE(FileExists(home.file("carpeta")));  // a folder is not a file
  EXPECT_FALSE(FileExists(home.file("otro.txt")));

  // Readers and writers use the existing file; a new file keeps the exact case it was given.
  EXPECT_EQ(ReadAllText(home.file("bases.txt")), "uno\r\n");
  AppendLine(home.file("Bases.txt"), "dos");
  AppendLine(home.file("Nuevo.Log"), "x");
  QStringList names = QDir(home.path()).entryList(QDir::Files, QDir::Name);
  // Only two files exist, so the append to "Bases.txt" went into BASES.TXT.
  EXPECT_EQ(names, (QStringList{"BASES.TXT", "Nuevo.Log"}));
  EXPECT_EQ(readBytes(home.file("BASES.TXT")), "uno\r\ndos\r\n");

  // Kill finds the file ignoring case as well.
  Kill(home.file("nuevo.log"));
  EXPECT_FALSE(QFile::exists(home.file("Nuevo.Log")));
}

TEST(Files, NameRenamesWithoutReplacing) {
  TempHome home;
  const QString aux = home.file("CONSULTASLEN.AUX");
  const QString kvt = home.file("CONSULTASLEN.KVT");
  writeBytes(aux, "nuevo");
  writeBytes(kvt, "viejo");

  // Name refuses an existing destination, even one differing only in case, with error 58, and both
  // files stay as they were.
  EXPECT_EQ(ErrorOf([&] { Name(aux, kvt); }), 58);
  EXPECT_EQ(ErrorOf([&] { Name(aux, home.file("consultaslen.kvt")); }), 58);
  EXPECT_EQ(readBytes(aux), "nuevo");
  EXPECT_EQ(readBytes(kvt), "viejo");

  Kill(kvt);
  Name(aux, kvt);
  EXPECT_EQ(readBytes(kvt), "nuevo");
  EXPECT_FALSE(QFile::exists(aux));

  // A missing destination folder raises 76 and leaves the source in place.
  EXPECT_EQ(ErrorOf([&] { Name(kvt, home.file("nada/x.kvt")); }), 76);
  EXPECT_EQ(readBytes(kvt), "nuevo");

  // A change of case only renames the same file.
  Name(kvt, home.file("ConsultasLen.kvt"));
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"ConsultasLen.kvt"});
}

TEST(RecordFiles, QueryRecordsOf1202BytesRoundTrip) {
  TempHome home;
  const QString path = home.file("consultas.kvt");
  {
    // An empty record file has Lof 0 and is already at Eof.
    RandomFile f(path, 1202);
    EXPECT_EQ(f.Lof(), 0);
    EXPECT_TRUE(f.Eof());
    f.Put(1, QueryRecord("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"));
    f.Put(2, QueryRecord("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"));
    // Put without a number continues after the previous Put.
    f.Put(QueryRecord(u"AÑO"_qs, "V_TA_DEPOSITO", "|Descripcion|", "x > 1"));  // record 3
    EXPECT_EQ(f.Lof(), 3 * 1202);
  }

  const QByteArray bytes = readBytes(path);
  ASSERT_EQ(bytes.size(), 3 * 1202);
  EXPECT_EQ(bytes.mid(0, 100), "ARTICULOS" + QByteArray(91, ' '));
  EXPECT_EQ(bytes.mid(100, 100), "V_MA_ARTICULOS" + QByteArray(86, ' '));
  EXPECT_EQ(bytes.mid(200, 500), "|DESCRIPCION|IDARTICULO|" + QByteArray(476, ' '));
  EXPECT_EQ(bytes.mid(700, 500), QByteArray(500, ' '));
  EXPECT_EQ(bytes.mid(1200, 2), "\r\n");
  EXPECT_EQ(bytes.mid(2 * 1202, 4), "A\xD1O ");

  RandomFile f(path, 1202);
  std::vector<QString> tablas;
  while (!f.Eof()) tablas.push_back(FieldText(f.Get(), 100, 100, true));
  EXPECT_EQ(tablas, (std::vector<QString>{"V_MA_ARTICULOS", "VT_CLIENTES", "V_TA_DEPOSITO"}));
  // A Get past the end returns an empty array rather than raising.
  EXPECT_EQ(f.Get(), QByteArray());  // past the end: nothing
  // Get with a number reads that record whatever the current position.
  const QByteArray third = f.Get(3);
  EXPECT_EQ(FieldText(third, 0, 100, true), u"AÑO"_qs);
  EXPECT_EQ(FieldText(third, 700, 500, true), "x > 1");
  EXPECT_EQ(FieldText(third, 0, 5), u"AÑO  "_qs);  // not stripped unless asked

  // A record past the end leaves NUL between; bad numbers and lengths are refused.
  f.Put(5, "E");
  EXPECT_EQ(f.Lof(), 5 * 1202);
  EXPECT_EQ(f.Get(4), QByteArray(1202, '\0'));
  EXPECT_EQ(f.Get(5), "E" + QByteArray(1201, '\0'));
  // A record number below 1 raises 63 and data longer than the record raises 59; neither changes
  // the file length.
  EXPECT_EQ(ErrorOf([&] { f.Put(0, "x"); }), 63);
  EXPECT_EQ(ErrorOf([&] { f.Get(-1); }), 63);
  EXPECT_EQ(ErrorOf([&] { f.Put(1, QByteArray(1203, 'x')); }), 59);
  EXPECT_EQ(f.Lof(), 5 * 1202);
}

TEST(RecordFiles, FixedFieldsPadCutAndStrip) {
  // FixedField pads with blanks, cuts longer text, and counts width in encoded bytes.
  EXPECT_EQ(FixedField(u"Ñu"_qs, 5), QByteArray("\xD1u   "));
  EXPECT_EQ(FixedField("ABCDEFG", 4), QByteArray("ABCD"));
  EXPECT_EQ(FixedField(u"€€€"_qs, 2), QByteArray("\x80\x80"));
  EXPECT_EQ(FixedField("", 3), QByteArray("   "));

  // Records written by other programs may pad with NUL or 0xFF.
  const QByteArray record = QByteArray("T") + '\0' + "\xFF \xFF" + '\0' + "ab \xE9" + ' ';
  // Stripping removes the NUL, 0xFF and blank padding around a field, and an offset past the
  // record gives empty text.
  EXPECT_EQ(FieldText(record, 0, 6, true), "T");
  EXPECT_EQ(FieldText(record, 6, 5, true), u"ab é"_qs);      // inner blanks stay
  EXPECT_EQ(FieldText(record, 6, 100, false), u"ab é "_qs);  // a short record gives what exists
  EXPECT_EQ(FieldText(record, 50, 10, true), "");
}
