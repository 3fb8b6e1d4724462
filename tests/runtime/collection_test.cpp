#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/collection.h"
#include "platform/runtime/dictionary.h"
#include "platform/runtime/err.h"
#include "support/raises.h"

using namespace rt;
using testutil::ErrorOf;

namespace {

QStringList Texts(const Collection& c) {
  QStringList out;
  for (const Variant& v : c) out << v.Text();
  return out;
}

QStringList Texts(const std::vector<Variant>& values) {
  QStringList out;
  for (const Variant& v : values) out << v.Text();
  return out;
}

}  // namespace

TEST(Collection, OneBasedItemsAndKeysThatIgnoreCase) {
  auto c = Collection::New();
  c->Add("uno");
  c->Add("dos", QStringLiteral("Año"));
  c->Add(3, QStringLiteral("ÁREA"));
  EXPECT_EQ(c->Count(), 3);
  EXPECT_EQ(c->Item(1).Text(), "uno");
  EXPECT_EQ(c->Item(2.0).Text(), "dos");  // any number is an index
  EXPECT_EQ(c->Item(QStringLiteral("AÑO")).Text(), "dos");
  EXPECT_EQ(c->Item(QStringLiteral("área")).ToLong(), 3);
  EXPECT_EQ(Texts(*c), QStringList({"uno", "dos", "3"}));

  struct Bad {
    Variant index;
    long error;
  } bad[] = {
      {0, kErrSubscript},           {4, kErrSubscript},
      {-1, kErrSubscript},          {"area", kErrInvalidCall},  // accents stay distinct
      {"x", kErrInvalidCall},       {Variant::Null(), kErrInvalidNull},
      {Variant(), kErrInvalidCall}, {Variant(ObjectPtr()), kErrTypeMismatch},
      {"", kErrInvalidCall},
  };
  for (const auto& b : bad) {
    EXPECT_EQ(ErrorOf([&] { c->Item(b.index); }), b.error) << TypeName(b.index).toStdString();
    EXPECT_EQ(ErrorOf([&] { c->Remove(b.index); }), b.error) << TypeName(b.index).toStdString();
  }
  EXPECT_EQ(c->Count(), 3);
}

TEST(Collection, RepeatedKeyRaises457AndAddsNothing) {
  auto c = Collection::New();
  c->Add("a", QStringLiteral("Ñandú"));
  EXPECT_EQ(ErrorOf([&] { c->Add("b", QStringLiteral("ñANDÚ")); }), kErrKeyExists);
  EXPECT_EQ(c->Count(), 1);
  EXPECT_EQ(c->Item(QStringLiteral("ñandú")).Text(), "a");
  // Items without a key never clash.
  c->Add("b");
  c->Add("b");
  EXPECT_EQ(c->Count(), 3);
}

TEST(Collection, RemoveByIndexOrKeyFreesTheKey) {
  auto c = Collection::New();
  for (const char* s : {"a", "b", "c", "d"}) c->Add(s, QString::fromLatin1(s).toUpper());
  c->Remove(QStringLiteral("b"));
  c->Remove(3);  // "d"
  EXPECT_EQ(Texts(*c), QStringList({"a", "c"}));
  EXPECT_EQ(c->Item(QStringLiteral("C")).Text(), "c");
  c->Add("again", QStringLiteral("b"));
  EXPECT_EQ(c->Item(QStringLiteral("B")).Text(), "again");
  EXPECT_EQ(ErrorOf([&] { c->Item(QStringLiteral("d")); }), kErrInvalidCall);
  // Emptied in place by removing the first element until none is left.
  while (c->Count() > 0) c->Remove(1);
  EXPECT_EQ(ErrorOf([&] { c->Remove(1); }), kErrSubscript);
  EXPECT_EQ(ErrorOf([&] { c->Item(QStringLiteral("a")); }), kErrInvalidCall);
}

TEST(Collection, HoldersShareOneObjectAndNothingIsNotEmpty) {
  CollectionPtr mine = Collection::New();
  Variant held = mine;  // another holder, as a dialog would keep it
  AsCollection(held)->Add("IdArticulo");
  EXPECT_EQ(mine->Count(), 1);
  mine->Remove(1);
  EXPECT_EQ(AsCollection(held)->Count(), 0);
  EXPECT_EQ(TypeName(held), "Collection");

  Variant nothing{ObjectPtr()};
  EXPECT_TRUE(nothing.IsNothing());
  EXPECT_FALSE(held.IsNothing());
  EXPECT_EQ(TypeName(nothing), "Nothing");
  EXPECT_EQ(AsCollection(nothing), nullptr);
  EXPECT_EQ(AsCollection(Variant("text")), nullptr);
  EXPECT_EQ(AsCollection(Variant(ObjectPtr(Dictionary::New()))), nullptr);

  // A collection can hold itself-like objects; items that are objects stay shared.
  auto inner = Collection::New();
  mine->Add(ObjectPtr(inner));
  inner->Add(1);
  EXPECT_EQ(AsCollection(mine->Item(1))->Count(), 1);
}

TEST(Dictionary, KeepsInsertionOrderThroughChanges) {
  auto d = Dictionary::New();
  d->Add("b", 1);
  d->Add("a", 2);
  d->Add("c", 3);
  d->SetItem("a", 20);  // replaces in place
  d->SetItem("d", 4);   // adds at the end
  d->Remove("b");
  EXPECT_EQ(Texts(d->Keys()), QStringList({"a", "c", "d"}));
  EXPECT_EQ(Texts(d->Items()), QStringList({"20", "3", "4"}));
  EXPECT_EQ(d->Item("c").ToLong(), 3);  // positions after a removal still found
  EXPECT_EQ(d->Item("d").ToLong(), 4);
  EXPECT_EQ(d->Count(), 3);
  d->RemoveAll();
  EXPECT_EQ(d->Count(), 0);
  EXPECT_FALSE(d->Exists("a"));
  d->Add("a", 1);  // usable again
  EXPECT_EQ(d->Item("a").ToLong(), 1);
}

TEST(Dictionary, KeysCompareByMode) {
  struct Case {
    Compare mode;
    const char *added, *asked;
    bool found;
  } cases[] = {
      {Compare::Binary, "Key", "Key", true},  {Compare::Binary, "Key", "key", false},
      {Compare::Text, "Key", "KEY", true},    {Compare::Text, "Ñu", "ñU", true},
      {Compare::Text, "área", "area", false}, {Compare::Binary, "a ", "a", false},
  };
  for (const auto& c : cases) {
    auto d = Dictionary::New(c.mode);
    d->Add(QString::fromUtf8(c.added), "x");
    QString asked = QString::fromUtf8(c.asked);
    EXPECT_EQ(d->Exists(asked), c.found) << c.added << " / " << c.asked;
    EXPECT_EQ(d->Item(asked).Text(), c.found ? "x" : "") << c.asked;
    EXPECT_EQ(ErrorOf([&] { d->Add(asked, "y"); }), c.found ? long(kErrKeyExists) : 0L) << c.asked;
  }
}

TEST(Dictionary, ErrorsLeaveTheContentsAlone) {
  auto d = Dictionary::New();
  d->Add("a", "first");
  EXPECT_EQ(ErrorOf([&] { d->Add("a", "second"); }), kErrKeyExists);
  EXPECT_EQ(d->Item("a").Text(), "first");
  EXPECT_EQ(ErrorOf([&] { d->Remove("zz"); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { d->SetCompareMode(Compare::Text); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { d->Add(Variant::Null(), 1); }), kErrInvalidCall);
  EXPECT_EQ(d->Count(), 1);

  // A missing key reads as Empty and is not added by the reading.
  EXPECT_TRUE(d->Item("missing").IsEmpty());
  EXPECT_FALSE(d->Exists("missing"));
  EXPECT_EQ(d->Count(), 1);

  auto fresh = Dictionary::New();
  fresh->SetCompareMode(Compare::Text);
  EXPECT_EQ(fresh->CompareMode(), Compare::Text);
  EXPECT_EQ(TypeName(Variant(ObjectPtr(fresh))), "Dictionary");
  EXPECT_EQ(AsDictionary(Variant(ObjectPtr(fresh))), fresh);
}

TEST(Dictionary, NumberKeysByValueAndApartFromTexts) {
  auto d = Dictionary::New(Compare::Text);
  d->Add(Variant::Integer(1), "one");
  EXPECT_TRUE(d->Exists(1));     // Long
  EXPECT_TRUE(d->Exists(1.0));   // Double
  EXPECT_FALSE(d->Exists("1"));  // the text is another key
  EXPECT_EQ(ErrorOf([&] { d->Add(1.0, "dup"); }), kErrKeyExists);
  d->Add("1", "text one");
  EXPECT_EQ(d->Item(1).Text(), "one");
  EXPECT_EQ(d->Item("1").Text(), "text one");
  EXPECT_TRUE(d->Item(2).IsEmpty());
}
