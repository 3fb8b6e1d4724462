#include "platform/runtime/collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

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

QStringList Texts(const Dictionary::Column& values) {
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

TEST(Collection, AListWithoutKeysAskedByAKeyRaises5) {
  auto c = Collection::New();
  c->Add("uno");
  c->Add("dos");
  for (const char* key : {"uno", "", "1"}) {
    EXPECT_EQ(ErrorOf([&] { c->Item(key); }), kErrInvalidCall) << key;
    EXPECT_EQ(ErrorOf([&] { c->Remove(key); }), kErrInvalidCall) << key;
  }
  c->Remove(1);
  c->Add("tres", QStringLiteral("T"));
  EXPECT_EQ(Texts(*c), QStringList({"dos", "tres"}));
  EXPECT_EQ(c->Item(QStringLiteral("t")).Text(), "tres");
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

TEST(Collection, AKeyGivenAfterItemsWithoutOneFindsItsOwnItem) {
  auto c = Collection::New();
  c->Add("a");
  c->Add("b");
  c->Add("c", QStringLiteral("Clave"));
  c->Add("d");
  c->Remove(1);
  EXPECT_EQ(c->Item(QStringLiteral("CLAVE")).Text(), "c");
  c->Remove(QStringLiteral("clave"));
  EXPECT_EQ(Texts(*c), QStringList({"b", "d"}));
  c->Add("e", QStringLiteral("clave"));  // free again
  EXPECT_EQ(c->Item(3).Text(), "e");
  EXPECT_EQ(c->Item(QStringLiteral("Clave")).Text(), "e");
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

// Random additions, replacements, removals and look-ups on keys of every kind, checked against
// a plain list of pairs, in both modes. The dictionary grows to many keys and is emptied again
// and again, so that it goes both ways across the size where it starts indexing its keys.
TEST(Dictionary, ManyKeysAgreeWithAPlainList) {
  struct Key {
    Variant key;
    int binary, text;  // keys with the same number are one key in that mode
  };
  std::vector<Key> pool;
  int group = 0;
  const auto pair = [&](const QString& a, const QString& b) {
    pool.push_back({a, group, group});
    pool.push_back({b, group + 1, group});
    group += 2;
  };
  for (int i = 0; i < 30; ++i)
    pair(QStringLiteral("clave%1").arg(i), QStringLiteral("CLAVE%1").arg(i));
  pair(QStringLiteral("Ñandú"), QStringLiteral("ñANDÚ"));
  pair(QString::fromUtf8("\xF0\x90\x90\x80x"),
       QString::fromUtf8("\xF0\x90\x90\xA8X"));  // U+10400, U+10428
  pool.push_back({QStringLiteral("área"), group, group});
  ++group;
  pool.push_back({QStringLiteral("area"), group, group});
  ++group;
  for (int i = 0; i < 12; ++i) {
    for (const Variant& number : {Variant::Integer(int16_t(i)), Variant(int32_t(i)),
                                  Variant(double(i)), Variant(Decimal::FromLong(i))})
      pool.push_back({number, group, group});
    pool.push_back({QString::number(i), group + 1, group + 1});
    pool.push_back({QDate(2024, 1, 1 + i), group + 2, group + 2});
    group += 3;
  }
  pool.push_back({int32_t(45292), group, group});  // the number of 1/1/2024, apart from the date
  ++group;
  pool.push_back({Variant(), group, group});
  ++group;

  for (Compare mode : {Compare::Binary, Compare::Text}) {
    SCOPED_TRACE(mode == Compare::Text ? "text" : "binary");
    auto d = Dictionary::New(mode);
    struct Pair {
      int group;
      size_t key;  // in the pool
      int32_t item;
    };
    std::vector<Pair> list;
    const auto groupOf = [&](size_t k) {
      return mode == Compare::Text ? pool[k].text : pool[k].binary;
    };
    const auto find = [&](size_t k) {
      return std::find_if(list.begin(), list.end(),
                          [&](const Pair& p) { return p.group == groupOf(k); });
    };
    std::mt19937 random(2024);
    for (int32_t step = 0; step < 20000; ++step) {
      const size_t k = random() % pool.size();
      const Variant& key = pool[k].key;
      const auto at = find(k);
      const bool there = at != list.end();
      switch (random() % 7) {
        case 0:
        case 1:
          ASSERT_EQ(ErrorOf([&] { d->Add(key, step); }), there ? long(kErrKeyExists) : 0L) << step;
          if (!there) list.push_back({groupOf(k), k, step});
          break;
        case 2:
          d->SetItem(key, step);
          if (there)
            at->item = step;
          else
            list.push_back({groupOf(k), k, step});
          break;
        case 3:
          ASSERT_EQ(ErrorOf([&] { d->Remove(key); }), there ? 0L : long(kErrInvalidCall)) << step;
          if (there) list.erase(at);
          break;
        case 4:
          ASSERT_EQ(d->Exists(key), there) << step;
          break;
        default:
          ASSERT_EQ(d->Item(key), there ? Variant(at->item) : Variant()) << step;
          break;
      }
      if (random() % 3000 == 0) {
        d->RemoveAll();
        list.clear();
      }
      ASSERT_EQ(d->Count(), int(list.size())) << step;
      if (step % 100 == 0) {
        for (size_t i = 0; i < list.size(); ++i) {
          ASSERT_EQ(d->Keys()[i], pool[list[i].key].key) << step;
          ASSERT_EQ(d->Items()[i], Variant(list[i].item)) << step;
        }
      }
    }
  }
}

// Long runs of removals in dictionaries that index their keys, checked against a plain list of
// pairs: what is left keeps its insertion order, a key added again goes to the end, new keys
// come in between removals, removed keys are gone in the dictionary's compare mode (a key in
// another case is the same key in text mode only; a Double finds a Long) and removing one twice
// raises 5. Some runs read the order between removals, some only at the end.
TEST(Dictionary, RemovalsKeepTheOrderAndTheKeyRules) {
  enum class Order { EveryOther, FromTheFront, FromTheBack, Random };
  struct Case {
    Compare mode;
    int keys;
    Order order;
    bool readBetween;
  } cases[] = {
      {Compare::Binary, 40, Order::EveryOther, false},
      {Compare::Text, 40, Order::FromTheFront, true},
      {Compare::Binary, 3000, Order::FromTheFront, false},
      {Compare::Text, 3000, Order::FromTheBack, false},
      {Compare::Binary, 3000, Order::Random, true},
      {Compare::Text, 3000, Order::Random, false},
      {Compare::Text, 3000, Order::EveryOther, true},
  };
  // Key k: every fifth a Long, the others texts in mixed case, and another form of it: upper
  // case, or the number as a Double.
  const auto keyOf = [](int k) {
    return k % 5 == 0 ? Variant(int32_t(k)) : Variant(QStringLiteral("Clave%1").arg(k));
  };
  const auto askedOf = [](int k) {
    return k % 5 == 0 ? Variant(double(k)) : Variant(QStringLiteral("CLAVE%1").arg(k));
  };
  struct Pair {
    int k;
    Variant key;  // as added
    int32_t item;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.mode == Compare::Text ? "text, " : "binary, ") << c.keys
                                    << " keys, order " << int(c.order));
    auto d = Dictionary::New(c.mode);
    std::vector<Pair> list;
    const auto check = [&] {
      ASSERT_EQ(d->Count(), int(list.size()));
      ASSERT_EQ(d->Keys().size(), list.size());
      ASSERT_EQ(d->Items().size(), list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        ASSERT_EQ(d->Keys()[i], list[i].key) << i;
        ASSERT_EQ(d->Items()[i], Variant(list[i].item)) << i;
      }
    };
    std::vector<int> order;
    for (int k = 0; k < c.keys; ++k) {
      d->Add(keyOf(k), k);
      list.push_back({k, keyOf(k), k});
      order.push_back(k);
    }
    if (c.order == Order::FromTheBack) std::reverse(order.begin(), order.end());
    if (c.order == Order::EveryOther)
      std::stable_partition(order.begin(), order.end(), [](int k) { return k % 2 == 1; });
    if (c.order == Order::Random) std::shuffle(order.begin(), order.end(), std::mt19937(7));
    int fresh = c.keys;
    for (size_t step = 0; step < order.size(); ++step) {
      const int k = order[step];
      const auto at =
          std::find_if(list.begin(), list.end(), [&](const Pair& p) { return p.k == k; });
      ASSERT_NE(at, list.end());
      // The key in the form it was not added in: the same key in text mode, or for a number.
      const bool sameKey = k % 5 == 0 || c.mode == Compare::Text;
      const Variant stored = at->key;
      const Variant other = stored == keyOf(k) ? askedOf(k) : keyOf(k);
      if (!sameKey) {
        ASSERT_EQ(ErrorOf([&] { d->Remove(other); }), kErrInvalidCall) << k;
      }
      ASSERT_EQ(ErrorOf([&] { d->Remove(sameKey ? other : stored); }), 0L) << k;
      list.erase(at);
      ASSERT_FALSE(d->Exists(stored)) << k;
      ASSERT_TRUE(d->Item(stored).IsEmpty()) << k;
      ASSERT_EQ(ErrorOf([&] { d->Remove(stored); }), kErrInvalidCall) << k;
      if (step % 7 == 3) {  // the removed key comes back, at the end, in the other form
        d->Add(other, -k - 1);
        list.push_back({k, other, -k - 1});
        ASSERT_EQ(ErrorOf([&] { d->Add(stored, 0); }), sameKey ? long(kErrKeyExists) : 0L);
        if (!sameKey) d->Remove(stored);
        order.push_back(k);  // and goes again later
      }
      if (step % 11 == 5) {  // a new key
        d->SetItem(keyOf(fresh), fresh);
        list.push_back({fresh, keyOf(fresh), fresh});
        ++fresh;
      }
      if (c.readBetween && step % 97 == 0) {
        ASSERT_NO_FATAL_FAILURE(check()) << step;
      }
    }
    ASSERT_NO_FATAL_FAILURE(check());
    EXPECT_EQ(d->Count(), fresh - c.keys);  // only the new keys are left
    d->Add(keyOf(0), "again");              // an emptied-out key is free
    EXPECT_EQ(d->Keys().back(), keyOf(0));
  }
}

// Text compare takes two keys as one exactly when QString::toCaseFolded makes them equal, in a
// small dictionary and in one with many keys alike; surrogates without their pair included.
TEST(Dictionary, TextCompareAgreesWithCaseFolding) {
  const std::u16string texts[] = {
      u"Año",      u"AÑO",     u"\u01C4",  u"\u01C5",     u"\u01C6",     u"ß",        u"\u1E9E",
      u"\u017F",   u"S",       u"s",       u"\u212A",     u"k",          u"Σ",        u"σ",
      u"ς",        u"\u0130",  u"i",       u"\U00010400", u"\U00010428", u"A\xD801x", u"a\xD801x",
      u"a\uFFFDx", u"A\xD801", u"a\xD801", u"\xDC00\x41", u"\xDC00\x61",
  };
  for (int filler : {0, 30}) {
    for (const auto& a : texts) {
      auto d = Dictionary::New(Compare::Text);
      for (int i = 0; i < filler; ++i) d->Add(QStringLiteral("relleno%1").arg(i), i);
      const QString added = QString::fromStdU16String(a);
      d->Add(added, "x");
      for (const auto& b : texts) {
        const QString asked = QString::fromStdU16String(b);
        EXPECT_EQ(d->Exists(asked), added.toCaseFolded() == asked.toCaseFolded())
            << filler << " " << added.toStdString() << " / " << asked.toStdString();
      }
    }
  }
}

// A container made with room for a given count holds its items in its own block while they fit
// and on the heap beyond: items are added, removed, read and squeezed back across that limit,
// for each room, and every item is released exactly once (an object item's holders are counted).
TEST(Collection, ItemsMoveInAndOutOfTheRoomMadeWithIt) {
  for (int room : {0, 1, 2, 5}) {
    SCOPED_TRACE(room);
    auto held = Collection::New();
    {
      auto c = Collection::New(room);
      c->Add(held);
      EXPECT_EQ(held.use_count(), 2);
      c->Squeeze();
      c->Add("b");
      c->Add("c", QStringLiteral("Ce"));
      EXPECT_EQ(c->Item("CE").Text(), "c");
      c->Remove(1);
      EXPECT_EQ(Texts(*c), QStringList({"b", "c"}));
      EXPECT_EQ(held.use_count(), 1);
      c->Remove("ce");
      c->Squeeze();  // one item left, back into the room when there is one
      EXPECT_EQ(Texts(*c), QStringList({"b"}));
      c->Reserve(3);
      c->Add(held, QStringLiteral("h"));
      c->Remove(1);
      c->Squeeze();
      EXPECT_EQ(AsCollection(c->Item(1)), held);
      EXPECT_EQ(AsCollection(c->Item("H")), held);
      c->Add("z");
      c->Remove(2);
      c->Squeeze();  // left in the room, if any, when the collection goes
      EXPECT_EQ(c->Count(), 1);
      EXPECT_EQ(held.use_count(), 2);  // the item, once: its key names its place
    }
    EXPECT_EQ(held.use_count(), 1);  // released with the collection
  }
}

// A list keeps numbers, Booleans, Empty and Null compactly until an item that needs more comes
// (a text, a date, an object): every item keeps its value and its type before and after, through
// removals and squeezes, whatever the room it was made with and wherever that item comes.
TEST(Collection, EveryItemKeepsItsValueAndTypeWhenTheListChangesForm) {
  Decimal big;
  ASSERT_TRUE(Decimal::Parse(QStringLiteral("-79228162514264337593543950335"), &big));
  Decimal fine;
  ASSERT_TRUE(Decimal::Parse(QStringLiteral("0.0000000000000000000000000001"), &fine));
  const std::vector<Variant> compact = {
      Variant(),
      Variant::Null(),
      Variant(true),
      Variant(false),
      Variant::Integer(-32768),
      Variant(int32_t(-2147483647 - 1)),
      Variant(-0.0),
      Variant(1e308),
      Variant(Currency::FromRaw(-922337203685477580)),
      Variant(big),
      Variant(fine),
      Variant(Decimal::FromLong(0)),
  };
  auto held = Collection::New();
  const std::vector<Variant> wide = {Variant(QStringLiteral("texto")), Variant(held),
                                     Variant(QDate(2026, 12, 13)), Variant(ObjectPtr())};
  for (int room : {0, 1, 5}) {
    for (size_t w = 0; w <= wide.size(); ++w) {
      for (size_t at : {size_t(0), size_t(1), compact.size()}) {
        if (w == wide.size() && at > 0) continue;  // without a wide item: once
        SCOPED_TRACE(testing::Message() << "room " << room << ", wide " << w << " at " << at);
        std::vector<Variant> expected;
        auto c = Collection::New(room);
        auto check = [&] {
          ASSERT_EQ(c->Count(), int(expected.size()));
          size_t i = 0;
          for (const Variant& v : *c) {
            EXPECT_EQ(v, expected[i]) << i;
            EXPECT_EQ(v.Type(), expected[i].Type()) << i;
            EXPECT_EQ(c->Item(int32_t(i + 1)), expected[i]);
            ++i;
          }
          EXPECT_EQ(i, expected.size());
        };
        for (size_t k = 0; k <= compact.size(); ++k) {
          if (k == at && w < wide.size()) {
            expected.push_back(wide[w]);
            c->Add(wide[w]);
            check();
          }
          if (k == compact.size()) break;
          expected.push_back(compact[k]);
          c->Add(compact[k], k == 3 ? std::optional<QString>(QStringLiteral("k")) : std::nullopt);
          check();
        }
        EXPECT_EQ(c->Item("K"), Variant(false));
        c->Remove(2);
        expected.erase(expected.begin() + 1);
        check();
        c->Remove("k");
        expected.erase(std::find(expected.begin(), expected.end(), Variant(false)));
        c->Squeeze();
        check();
        while (c->Count() > 1) {
          c->Remove(1);
          expected.erase(expected.begin());
        }
        c->Squeeze();
        check();
      }
    }
  }
  EXPECT_EQ(held.use_count(), 2);  // here and in `wide`: every collection let it go
}

// Random additions (with and without keys, of items kept compactly and of objects), removals by
// index and by key, and reads by index, by key and in order, checked against a plain list: the
// items after a removed one come one place down and the order stays that of the additions,
// whatever removals left behind them and whenever the order is read. Collections grow large and
// are emptied from the front, the back or at random; every object item is let go exactly when
// it leaves.
TEST(Collection, ManyChangesAgreeWithAPlainList) {
  struct Entry {
    Variant item;
    QString key;  // empty: none
  };
  const auto keyOf = [](int n) { return QStringLiteral("Clave%1").arg(n); };
  const auto askedOf = [](int n) { return QStringLiteral("CLAVE%1").arg(n); };
  auto held = Collection::New();
  std::mt19937 random(2025);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    auto c = Collection::New(run % 3);
    std::vector<Entry> list;
    int fresh = 0;
    const auto check = [&] {
      ASSERT_EQ(c->Count(), int(list.size()));
      size_t i = 0;
      for (const Variant& v : *c) {
        ASSERT_LT(i, list.size());
        ASSERT_EQ(v, list[i].item) << i;
        ++i;
      }
      ASSERT_EQ(i, list.size());
    };
    const int steps = run < 3 ? 3000 : 20000;
    for (int step = 0; step < steps; ++step) {
      const int what = int(random() % 10);
      if (what < 4 || list.empty()) {  // add: a third of them with a key
        const int n = fresh++;
        Variant item = n % 5 == 0 ? Variant(held) : n % 7 == 0 ? Variant(keyOf(n)) : Variant(n);
        if (run == 1) item = Variant(n);  // kept compactly throughout
        const bool keyed = random() % 3 == 0;
        c->Add(item, keyed ? std::optional<QString>(keyOf(n)) : std::nullopt);
        list.push_back({item, keyed ? keyOf(n) : QString()});
      } else if (what < 6) {  // remove by index: front, back or anywhere
        const size_t i = run == 4 ? 0 : run == 5 ? list.size() - 1 : random() % list.size();
        c->Remove(int32_t(i + 1));
        list.erase(list.begin() + ptrdiff_t(i));
      } else if (what < 8) {  // remove by key, in the other case
        const size_t i = random() % list.size();
        if (list[i].key.isEmpty()) {
          ASSERT_EQ(ErrorOf([&] { c->Remove("nada"); }), kErrInvalidCall);
          continue;
        }
        const QString key = list[i].key;
        c->Remove(askedOf(key.mid(5).toInt()));
        list.erase(list.begin() + ptrdiff_t(i));
        ASSERT_EQ(ErrorOf([&] { c->Item(key); }), kErrInvalidCall) << step;
        ASSERT_EQ(ErrorOf([&] { c->Remove(key); }), kErrInvalidCall) << step;
      } else if (!list.empty()) {  // read by index and by key
        const size_t i = random() % list.size();
        ASSERT_EQ(c->Item(int32_t(i + 1)), list[i].item) << step;
        if (!list[i].key.isEmpty()) {
          ASSERT_EQ(c->Item(list[i].key.toLower()), list[i].item) << step;
          ASSERT_EQ(ErrorOf([&] { c->Add(0, list[i].key); }), kErrKeyExists) << step;
        }
      }
      if (step % 500 == 0) {
        ASSERT_NO_FATAL_FAILURE(check()) << step;
      }
      if (step % 4000 == 1999) c->Squeeze();
    }
    ASSERT_NO_FATAL_FAILURE(check());
    while (!list.empty()) {  // emptied from the front
      ASSERT_EQ(c->Item(1), list.front().item);
      c->Remove(1);
      list.erase(list.begin());
    }
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(held.use_count(), 1);
    c->Add("again", keyOf(0));  // every key is free
    EXPECT_EQ(c->Item(1).Text(), "again");
  }
}

TEST(Dictionary, PairsMoveInAndOutOfTheRoomMadeWithIt) {
  for (int room : {0, 1, 2, 5}) {
    SCOPED_TRACE(room);
    auto held = Collection::New();
    {
      auto d = Dictionary::New(Compare::Text, room);
      EXPECT_EQ(d->CompareMode(), Compare::Text);
      d->Add("a", held);
      d->Squeeze();
      d->Add("b", 2);
      EXPECT_EQ(held.use_count(), 2);
      d->Remove("A");
      EXPECT_EQ(held.use_count(), 1);
      d->Squeeze();  // one pair left, back into the room when there is one
      EXPECT_EQ(Texts(d->Keys()), QStringList({"b"}));
      for (int i = 0; i < 20; ++i) d->Add(QStringLiteral("k%1").arg(i), i);  // past kScanned
      d->SetItem("K7", held);
      for (int i = 0; i < 20; ++i) {
        if (i != 7) d->Remove(QStringLiteral("k%1").arg(i));
      }
      d->Remove("b");
      d->Squeeze();
      EXPECT_EQ(Texts(d->Keys()), QStringList({"k7"}));
      EXPECT_EQ(AsCollection(d->Item("k7")), held);
      d->Add("c", 3);
      EXPECT_EQ(Texts(d->Keys()), QStringList({"k7", "c"}));
      EXPECT_EQ(held.use_count(), 2);
    }
    EXPECT_EQ(held.use_count(), 1);  // released with the dictionary
  }
}
