/*
 * Checks the general helpers: code padding, a reversible cipher, number parsing that follows the
 * workstation's decimal separator, and small text helpers. Each test builds its own Funciones; the
 * number test sets the locale inside a block so the earlier one comes back when the block ends.
 */
#include "platform/maker/funciones.h"

#include <gtest/gtest.h>

#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "testutil.h"

using maker::Funciones;

TEST(Funciones, FormatearCodigoPadsDigitCodesAndNeverCuts) {
  struct Case {
    const char* code;
    int width;
    const char* stored;
  } cases[] = {
      {"1", 4, "   1"},      {"   1", 4, "   1"}, {" 42 ", 8, "      42"},
      {"12345", 4, "12345"}, {"AB1", 4, "AB1"},   {"  ART-9  ", 25, "ART-9"},
      {"", 4, ""},           {"0001", 4, "0001"}, {"7", 0, "7"},
      {"1.5", 4, "1.5"},     {"-3", 4, "-3"},
  };
  Funciones f;
  // Codes of digits only are trimmed and right-aligned to the width; longer codes, or ones with
  // letters, signs or points, are only trimmed.
  for (const auto& c : cases)
    EXPECT_EQ(f.FormatearCodigo(c.code, c.width), QString(c.stored)) << c.code << " " << c.width;
}

TEST(Funciones, CipherReadsBackWholeAndTravelsInPlainFiles) {
  Funciones f;
  for (QString plain : {QString("pardexo"), QString("RezEzed"), QString(""),
                        QString("ñandú, \"x\" "), QString("a,b\r\nc")}) {
    QString c = f.Cifrar(plain);
    EXPECT_EQ(f.Descifrar(c), plain);
    // Enciphered text holds only capitals and digits, so commas, quotes and line breaks in the
    // plain text cannot break a plain file.
    for (QChar ch : c) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << c;
  }
  EXPECT_NE(f.Cifrar("abc"), "abc");
  // Text that was never enciphered by us comes back as it is, without an error.
  for (QString odd : {QString("ABC"), QString("zz"), QString("hello world")})
    EXPECT_EQ(f.Descifrar(odd), odd);
}

TEST(Funciones, NumbersFollowTheWorkstationFormat) {
  Funciones f;
  {
    rt::ScopedLocale comma(rt::Locale::Comma());
    EXPECT_DOUBLE_EQ(f.ValorDoble("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(f.ValorDoble(""), 0);
    EXPECT_DOUBLE_EQ(f.ValorDoble("abc"), 0);
    // Raw holds the amount times 10000: 12,34567 gives 123456.7, which rounds to 123457.
    EXPECT_EQ(f.ValorMoneda("12,34567").Raw(), 123457);
    EXPECT_EQ(f.ValorMoneda(" ").Raw(), 0);
    EXPECT_EQ(f.ValorEntero("2,5"), 2);
    // Halves round to even: 2,5 gives 2 and 3,5 gives 4.
    EXPECT_EQ(f.ValorEntero("3,5"), 4);
    EXPECT_TRUE(f.EsNumerico("1.234,5"));
    EXPECT_FALSE(f.EsNumerico(" "));
  }
  {
    rt::ScopedLocale point(rt::Locale::Point());
    EXPECT_DOUBLE_EQ(f.ValorDoble("1.5"), 1.5);
    EXPECT_EQ(f.ValorMoneda("16776960").Raw(), 16776960LL * 10000);
    // Unlike ValorDoble, which gives 0 for bad text, money and integer parsing raise rt::Error on
    // text they cannot read or on a value too big for an integer.
    EXPECT_THROW(f.ValorMoneda("x12"), rt::Error);
    EXPECT_THROW(f.ValorEntero("1E12"), rt::Error);
  }
}

TEST(Funciones, TextHelpers) {
  Funciones f;
  EXPECT_EQ(f.LimitarLargo("abcdef", 3), "abc");
  EXPECT_EQ(f.LimitarLargo("ab", 5), "ab");
  // A negative length gives an empty string.
  EXPECT_EQ(f.LimitarLargo("ab", -1), "");
  EXPECT_EQ(f.CantidadPalabras("  SELECT  * FROM t "), 4);
  EXPECT_EQ(f.CantidadPalabras("   "), 0);
  EXPECT_EQ(f.QuitarCaracteres("a=b,c", "=,"), "abc");
  EXPECT_EQ(f.Reemplazar("aXbXc", "X", "--"), "a--b--c");
  // Matches are replaced left to right without overlap, so "aaa" gives "ba".
  EXPECT_EQ(f.Reemplazar("aaa", "aa", "b"), "ba");
  EXPECT_EQ(f.AgregarBarra("/tmp/x"), "/tmp/x/");
  EXPECT_EQ(f.AgregarBarra("/tmp/x/"), "/tmp/x/");
  EXPECT_EQ(f.CampoATexto(rt::Variant::Null()), "");
}
