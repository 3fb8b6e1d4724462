#include "platform/runtime/collection.h"

#include "platform/runtime/err.h"

namespace rt {

namespace {

// Keys ignore case, Unicode-aware (Ñ = ñ), and keep accents distinct.
QString Fold(const QString& key) {
  return key.toCaseFolded();
}

}  // namespace

void Collection::Add(Variant item, const std::optional<QString>& key) {
  if (!key) {
    if (keyed_) keyed_->keys.emplace_back();
    items_.push_back(std::move(item));
    return;
  }
  QString folded = Fold(*key);
  if (keyed_ && keyed_->byKey.contains(folded)) Raise(kErrKeyExists);
  if (!keyed_) keyed_ = std::make_unique<Keyed>();
  keyed_->keys.resize(items_.size());  // the items before the first key have none
  keyed_->keys.push_back(folded);
  keyed_->byKey.insert(folded, item);
  items_.push_back(std::move(item));
}

size_t Collection::Position(const Variant& indexOrKey) const {
  if (indexOrKey.IsString()) {
    QString folded = Fold(*indexOrKey.As<QString>());
    if (keyed_ && keyed_->byKey.contains(folded)) {
      for (size_t i = 0; i < keyed_->keys.size(); ++i) {
        if (keyed_->keys[i] == folded) return i;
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
  if (keyed_) {
    std::vector<std::optional<QString>>& keys = keyed_->keys;
    if (keys[i]) keyed_->byKey.remove(*keys[i]);
    keys.erase(keys.begin() + ptrdiff_t(i));
  }
  items_.erase(items_.begin() + ptrdiff_t(i));
}

Variant Collection::Item(const Variant& indexOrKey) const {
  if (indexOrKey.IsString()) {
    if (!keyed_) Raise(kErrInvalidCall);
    auto it = keyed_->byKey.constFind(Fold(*indexOrKey.As<QString>()));
    if (it == keyed_->byKey.constEnd()) Raise(kErrInvalidCall);
    return *it;
  }
  return items_[Position(indexOrKey)];
}

void Collection::Reserve(int count) {
  if (count > 0) items_.reserve(size_t(count));
}

void Collection::Squeeze() {
  items_.shrink_to_fit();
  if (keyed_) keyed_->keys.shrink_to_fit();
}

CollectionPtr AsCollection(const Variant& v) {
  const ObjectPtr* o = v.As<ObjectPtr>();
  return o ? std::dynamic_pointer_cast<Collection>(*o) : nullptr;
}

}  // namespace rt
