#pragma once
// The common part of the six configuration stores: one dictionary from an int
// key to a record, filled from an array by SetModels and read back by GetModels.
//
// Two records with the same key in one array: the later one replaces the
// earlier, keeping the earlier one's position, and loading goes on. A null
// element has no key and is skipped.
#include <memory>
#include <vector>

#include "game/data/JsonField.h"
#include "game/data/OrderedDict.h"

template <class Record, int Record::*Key>
class ConfigStore {
 public:
  using RecordPtr = std::shared_ptr<Record>;

  // Replaces the whole dictionary; records handed out earlier stay valid.
  void SetModels(const RecordList<Record>& records) {
    OrderedDict<int, RecordPtr> next;
    next.reserve(records.size());
    for (const auto& r : records)
      if (r) next.Set((*r).*Key, r);
    dict_ = std::move(next);
  }

  // A new array of the stored records (shared, not copied), in stored order.
  RecordList<Record> GetModels() const {
    RecordList<Record> out;
    out.reserve(dict_.size());
    for (const auto& [key, record] : dict_) out.push_back(record);
    return out;
  }

 protected:
  RecordPtr Find(int key) const {
    const RecordPtr* r = dict_.Find(key);
    return r ? *r : nullptr;
  }
  const OrderedDict<int, RecordPtr>& Dict() const { return dict_; }

 private:
  OrderedDict<int, RecordPtr> dict_;
};
