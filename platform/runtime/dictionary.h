#pragma once
// Dictionary: key/item pairs in insertion order, keys compared in binary (exact, the default)
// or text (ignoring case) mode. An Object held by a shared pointer, like Collection.

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

#include "platform/runtime/variant.h"

namespace rt {

class Dictionary : public Object {
 public:
  static std::shared_ptr<Dictionary> New(Compare mode = Compare::Binary) {
    auto d = std::make_shared<Dictionary>();
    d->mode_ = mode;
    return d;
  }

  QString TypeName() const override { return QStringLiteral("Dictionary"); }

  // The key compare mode; changing it once the dictionary holds items raises 5.
  Compare CompareMode() const { return mode_; }
  void SetCompareMode(Compare mode);

  // A key already present raises 457. Keys are texts, numbers (Integer 1, Long 1 and Double 1
  // are one key, the text "1" another), dates, Booleans or Empty; a Null key raises 5 and an
  // object 13.
  void Add(const Variant& key, const Variant& item);
  bool Exists(const Variant& key) const;
  // The item of a key; Empty when the key is not there (the dictionary is not changed).
  Variant Item(const Variant& key) const;
  // Replaces the item of a key, or adds the pair at the end when the key is new.
  void SetItem(const Variant& key, const Variant& item);
  // Removing a key that is not there raises 5.
  void Remove(const Variant& key);
  void RemoveAll();
  int Count() const { return int(keys_.size()); }
  // In insertion order; index 0 is the first pair.
  const std::vector<Variant>& Keys() const { return keys_; }
  const std::vector<Variant>& Items() const { return items_; }

 private:
  QString Normal(const Variant& key) const;  // the identity of a key under the mode

  Compare mode_ = Compare::Binary;
  std::vector<Variant> keys_;
  std::vector<Variant> items_;
  QHash<QString, size_t> index_;  // normal key -> position
};
using DictionaryPtr = std::shared_ptr<Dictionary>;

// The Dictionary a value holds; a null pointer for Nothing or any other value.
DictionaryPtr AsDictionary(const Variant& v);

}  // namespace rt
