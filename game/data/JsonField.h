#pragma once
// One JSON field of a record: its key and the member it maps to.
//
// Every record declares its fields once, in its written order:
//
//   static constexpr auto Fields() {
//     return std::tuple{JsonField{"level", &UserHavenModel::level}, ...};
//   }
//
// and JsonMapper (JsonMapper.h) reads and writes every record from that one list.
#include <memory>
#include <tuple>
#include <vector>

template <class Record, class Member>
struct JsonField {
  const char* key;
  Member Record::*member;
};

template <class Record, class Member>
JsonField(const char*, Member Record::*) -> JsonField<Record, Member>;

// An array of records, each held by reference (see docs/data.md).
template <class Record>
using RecordList = std::vector<std::shared_ptr<Record>>;
