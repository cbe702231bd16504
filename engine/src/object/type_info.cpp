/*
 * Keeps a process-wide table of type descriptions by name, and fills objects from JSON. LoadGroup
 * hands each JSON value to the loader of the field with that key, and mismatches go to the load
 * context's Fail, which must not return. Colours load from a hex string or an array of numbers.
 */
#include "engine/object/type_info.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "engine/object/game_object.h"

namespace engine {

namespace {
std::map<std::string, const TypeInfo*>& Registry() {
  static std::map<std::string, const TypeInfo*> r;
  return r;
}
}  // namespace

// Stores the address, so `info` must outlive its use through the table; a later type of the same
// name replaces the earlier one.
void TypeRegistry::Add(const TypeInfo& info) { Registry()[info.name] = &info; }

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

namespace detail {

void FieldTypeError(LoadContext& ctx, const char* expected, const nlohmann::json& got) {
  std::string text = got.dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  ctx.Fail(std::string("expected ") + expected + ", got " + text);
  // Fail never returns; this keeps the promise visible to the compiler.
  throw std::logic_error("a load context returned from Fail");
}

// Fields absent from the JSON keep their values. An unknown key fails only when reached, so fields
// before it are already loaded.
void LoadGroup(void* obj, const std::vector<FieldInfo>& fields, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) FieldTypeError(ctx, "an object", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = nullptr;
    for (auto& x : fields)
      if (x.name == it.key()) f = &x;
    if (!f) ctx.Fail("unknown field \"" + it.key() + "\"");
    f->load(obj, it.value(), ctx);
  }
}

}  // namespace detail

void FieldTraits<Color>::Load(Color& v, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length is checked too because sscanf ignores trailing text and %02x accepts a single
    // digit. "#ff8000" gives 255, 128, 0 and leaves alpha at 255.
    if (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) {
    } else if (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4) {
    } else {
      detail::FieldTypeError(ctx, "a colour \"#rrggbb\" or \"#rrggbbaa\"", j);
    }
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) detail::FieldTypeError(ctx, "[r, g, b(, a)]", j);
  for (auto& c : j)
    if (!c.is_number()) detail::FieldTypeError(ctx, "[r, g, b(, a)]", j);
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}

}  // namespace engine
