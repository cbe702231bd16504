/*
 * Picks the first wish that has a string table, the stored choice before the requested one, and
 * hands it to the engine's switch. The request sits in one function-local static, so SetRequested
 * must run before a call that resolves, or it has no effect on it.
 */
#include "game/i18n/GameLanguage.h"

#include <algorithm>
#include <vector>

#include "engine/i18n/localize.h"
#include "engine/i18n/strings.h"
#include "game/data/UserContainer.h"

namespace GameLanguage {
namespace {
std::string& RequestedLanguage() {
  static std::string s;
  return s;
}
}  // namespace

void SetRequested(std::string language) { RequestedLanguage() = std::move(language); }
const std::string& Requested() { return RequestedLanguage(); }

std::string Resolve(const std::string& stored) {
  const engine::Strings& table = engine::Strings::Instance();
  // With "de" stored but no table for it and "en" requested, the loop passes over "de" and returns
  // "en".
  for (const std::string& wish : {stored, Requested()})
    if (!wish.empty() && table.HasLanguage(wish)) return wish;
  return std::string(engine::Strings::kSourceLanguage);
}

void ApplyRequested(engine::Scene& scene) { engine::SwitchLanguage(scene, Resolve({})); }

void ApplyPlayerChoice(engine::Scene& scene) {
  engine::SwitchLanguage(scene, Resolve(UserContainer::Instance().GetLanguage()));
}

void Choose(engine::Scene& scene, const std::string& language) {
  // A failed switch returns before saving, so the stored choice stays as it was.
  if (!engine::SwitchLanguage(scene, language)) return;
  UserContainer::Instance().SetLanguage(language);
}

std::string Next() {
  const engine::Strings& table = engine::Strings::Instance();
  const std::vector<std::string> all = table.Languages();
  if (all.empty()) return table.language();
  auto it = std::find(all.begin(), all.end(), table.language());
  // The end test comes before the increment, since end must not be advanced. The last language, or
  // one not listed, wraps to the first.
  if (it == all.end() || ++it == all.end()) return all.front();
  return *it;
}

}  // namespace GameLanguage
