// The device-file loaders: any bytes in any of the seven data files, read as
// the game reads them at start-up. A text either reads as its record or is
// refused with an error; a record read is written back, and what is written
// reads back to the same text (the next start sees what this one saved).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/data/DataChecks.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserModels.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", what, text.substr(0, 400).c_str());
  std::abort();
}

template <class T, class Bound>
void ReadAsTheGameDoes(std::string_view text, Bound bound) {
  auto read = JsonMapper::Read<T>(
      text, std::is_same_v<T, ConfigDataModel> ? DataChecks::ConfigReadLimits() : DataChecks::PlayerReadLimits());
  if (!read) {
    if (read.error().message.empty()) Fail("a refusal without a reason", std::string(text));
    return;
  }
  if (!read.value()) return;  // an empty text: no record, the shipped default is used
  T& record = *read.value();
  bound(record);
  const std::string written = JsonMapper::Write(record);
  auto again = JsonMapper::Read<T>(written);
  if (!again || !again.value()) Fail("a saved record does not read back", written);
  if (JsonMapper::Write(*again.value()) != written) Fail("a saved record reads back as another", written);
}

void NoBound(auto&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadAsTheGameDoes<ConfigDataModel>(text, NoBound<ConfigDataModel>);
  ReadAsTheGameDoes<UserModel>(text, NoBound<UserModel>);
  ReadAsTheGameDoes<UserCoreProgressModel>(text, [](UserCoreProgressModel& p) { DataChecks::BoundLevelRecords(p); });
  ReadAsTheGameDoes<CatsModel>(text, NoBound<CatsModel>);
  ReadAsTheGameDoes<UserHavenModel>(text, NoBound<UserHavenModel>);
  ReadAsTheGameDoes<ResourcesModel>(text, NoBound<ResourcesModel>);
  ReadAsTheGameDoes<BoostersModel>(text, NoBound<BoostersModel>);
  return 0;
}
