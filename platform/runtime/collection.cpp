#include "platform/runtime/collection.h"

#include "platform/runtime/err.h"

namespace rt {

namespace {

// Keys ignore case, Unicode-aware (Ñ = ñ), and keep accents distinct.
QString Fold(const QString& key) {
  return key.toCaseFolded();
}

}  // namespace

void Collection::Add(const Variant& item, const std::optional<QString>& key) {
  if (!key) {
    items_.push_back(item);
    if (!keys_.empty()) keys_.emplace_back();
    return;
  }
  QString folded = Fold(*key);
  if (byKey_.contains(folded)) Raise(kErrKeyExists);
  keys_.resize(items_.size());  // the items before the first key have none
  keys_.push_back(folded);
  items_.push_back(item);
  byKey_.insert(folded, item);
}

size_t Collection::Position(const Variant& indexOrKey) const {
  if (indexOrKey.IsString()) {
    QString folded = Fold(*indexOrKey.As<QString>());
    if (byKey_.contains(folded)) {
      for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == folded) return i;
      }
    }
    Raise(kErrInvalidCall);
  }
  if (indexOrKey.IsNull()) Raise(kErrInvalidNull);
  if (indexOrKey.IsEmpty()) Raise(kErrInvalidCall);
  if (indexOrKey.IsObject()) Raise(kErrTypeMismatch);
  int32_t index = indexOrKey.ToLong();
  if (index < 1 || index > Count()) Raise(kErrSubscript);
  return size_t(index - 1);
}

void Collection::Remove(const Variant& indexOrKey) {
  size_t i = Position(indexOrKey);
  if (!keys_.empty()) {
    if (keys_[i]) byKey_.remove(*keys_[i]);
    keys_.erase(keys_.begin() + ptrdiff_t(i));
  }
  items_.erase(items_.begin() + ptrdiff_t(i));
}

Variant Collection::Item(const Variant& indexOrKey) const {
  if (indexOrKey.IsString()) {
    auto it = byKey_.constFind(Fold(*indexOrKey.As<QString>()));
    if (it == byKey_.constEnd()) Raise(kErrInvalidCall);
    return *it;
  }
  return items_[Position(indexOrKey)];
}

void Collection::Reserve(int count) {
  if (count > 0) items_.reserve(size_t(count));
}

void Collection::Squeeze() {
  items_.shrink_to_fit();
  keys_.shrink_to_fit();
}

CollectionPtr AsCollection(const Variant& v) {
  const ObjectPtr* o = v.As<ObjectPtr>();
  return o ? std::dynamic_pointer_cast<Collection>(*o) : nullptr;
}

}  // namespace rt
