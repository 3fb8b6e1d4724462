#include "platform/runtime/dictionary.h"

#include "platform/runtime/err.h"

namespace rt {

QString Dictionary::Normal(const Variant& key) const {
  switch (key.Type()) {
    case VarType::Null:
      Raise(kErrInvalidCall);
    case VarType::Object:
      Raise(kErrTypeMismatch);
    case VarType::Empty:
      return QStringLiteral("e");
    case VarType::String: {
      const QString& s = *key.As<QString>();
      return QLatin1Char('s') + (mode_ == Compare::Text ? s.toCaseFolded() : s);
    }
    case VarType::Date:
      return QLatin1Char('d') + QString::number(key.ToDouble(), 'g', 17);
    case VarType::Decimal:
      return QLatin1Char('n') + key.As<Decimal>()->ToString();
    default:
      // Every other number by its value, so that Integer 1, Long 1 and Double 1 agree.
      return QLatin1Char('n') + QString::number(key.ToDouble(), 'g', 17);
  }
}

void Dictionary::SetCompareMode(Compare mode) {
  if (!keys_.empty()) Raise(kErrInvalidCall);
  mode_ = mode;
}

void Dictionary::Add(const Variant& key, const Variant& item) {
  QString n = Normal(key);
  if (index_.contains(n)) Raise(kErrKeyExists);
  index_.insert(n, keys_.size());
  keys_.push_back(key);
  items_.push_back(item);
}

bool Dictionary::Exists(const Variant& key) const {
  return index_.contains(Normal(key));
}

Variant Dictionary::Item(const Variant& key) const {
  auto it = index_.constFind(Normal(key));
  return it == index_.constEnd() ? Variant() : items_[*it];
}

void Dictionary::SetItem(const Variant& key, const Variant& item) {
  auto it = index_.constFind(Normal(key));
  if (it == index_.constEnd())
    Add(key, item);
  else
    items_[*it] = item;
}

void Dictionary::Remove(const Variant& key) {
  auto it = index_.find(Normal(key));
  if (it == index_.end()) Raise(kErrInvalidCall);
  size_t pos = *it;
  index_.erase(it);
  keys_.erase(keys_.begin() + ptrdiff_t(pos));
  items_.erase(items_.begin() + ptrdiff_t(pos));
  for (auto& p : index_) {
    if (p > pos) --p;
  }
}

void Dictionary::RemoveAll() {
  keys_.clear();
  items_.clear();
  index_.clear();
}

DictionaryPtr AsDictionary(const Variant& v) {
  const ObjectPtr* o = v.As<ObjectPtr>();
  return o ? std::dynamic_pointer_cast<Dictionary>(*o) : nullptr;
}

}  // namespace rt
