#include "engine/scene/scene_loader.h"

#include "engine/i18n/localize.h"

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/object/scene.h"
#include "engine/res/assets.h"

namespace engine {

namespace {

using nlohmann::json;

std::string ReadAsset(const std::string& assetPath, std::string& fileOut) {
  if (assetPath.find("..") != std::string::npos) throw SceneLoadError(assetPath + ": paths may not leave the assets folder");
  fileOut = AssetsRoot() + "/" + assetPath + ".json";
  std::ifstream in(fileOut, std::ios::binary);
  if (!in) throw SceneLoadError(fileOut + ": file not found");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

json Parse(const std::string& text, const std::string& file) {
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    throw SceneLoadError(file + ": not valid JSON: " + e.what());
  }
}

struct Pending {
  std::string file;
  std::string where;  // object path + field, for errors
  GameObject* fileRoot;
  std::string path;
  std::function<void(GameObject*, LoadContext&)> set;
};

// One load: builds objects detached, then resolves every reference.
class Session {
 public:
  explicit Session(Scene& scene) : scene_(scene) {}

  std::unique_ptr<GameObject> Build(const json& j, const std::string& file, GameObject* fileRoot, const std::string& parentPath) {
    if (!j.is_object()) throw SceneLoadError(file + ": " + parentPath + ": an object must be a JSON object");
    if (j.contains("include")) return Include(j, file, parentPath, fileRoot);
    std::string name = j.value("name", std::string("GameObject"));
    std::string where = parentPath.empty() ? name : parentPath + "/" + name;
    auto obj = std::make_unique<GameObject>(&scene_, name);
    GameObject* root = fileRoot ? fileRoot : obj.get();
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "name" || k == "components" || k == "children") continue;
      if (k == "tag") {
        obj->SetTag(it.value().get<std::string>());
      } else if (k == "active") {
        if (!it.value().is_boolean()) throw SceneLoadError(file + ": " + where + ": \"active\" must be true or false");
        if (!it.value().get<bool>()) obj->SetActive(false);
      } else if (k == "rect") {
        LoadRect(*obj, it.value(), file, where);
      } else {
        throw SceneLoadError(file + ": " + where + ": unknown key \"" + k + "\"");
      }
    }
    if (auto c = j.find("components"); c != j.end()) {
      if (!c->is_array()) throw SceneLoadError(file + ": " + where + ": \"components\" must be an array");
      for (const json& cj : *c) LoadComponent(*obj, cj, file, where, root);
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      if (!ch->is_array()) throw SceneLoadError(file + ": " + where + ": \"children\" must be an array");
      for (const json& cj : *ch) obj->AdoptChildUnattached(Build(cj, file, root, where));
    }
    return obj;
  }

  void Resolve() {
    // Resolving may load templates, which run sessions of their own.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      Pending p = pending_[i];
      GameObject* target = Lookup(p);
      if (!target) throw SceneLoadError(p.file + ": " + p.where + ": reference \"" + p.path + "\" does not resolve");
      Ctx ctx(p.file, p.where, *this, p.fileRoot);
      p.set(target, ctx);
    }
    pending_.clear();
  }

  void SetAbsoluteBase(GameObject* base) { absoluteBase_ = base; }

 private:
  class Ctx final : public LoadContext {
   public:
    Ctx(std::string file, std::string where, Session& s, GameObject* root)
        : file_(std::move(file)), where_(std::move(where)), s_(s), root_(root) {}
    [[noreturn]] void Fail(const std::string& message) override { throw SceneLoadError(file_ + ": " + where_ + ": " + message); }
    void ResolveObject(const std::string& path, std::function<void(GameObject*, LoadContext&)> set) override {
      s_.pending_.push_back({file_, where_, root_, path, std::move(set)});
    }

   private:
    std::string file_, where_;
    Session& s_;
    GameObject* root_;
  };

  std::unique_ptr<GameObject> Include(const json& j, const std::string& file, const std::string& parentPath,
                                      GameObject* includingRoot) {
    if (!j["include"].is_string()) throw SceneLoadError(file + ": " + parentPath + ": \"include\" must be an asset path");
    std::string inc = j["include"].get<std::string>();
    std::string incFile;
    json body = IncludedFile(inc, incFile);  // a copy: the edits below are this instance's
    const std::string at = file + ": " + (parentPath.empty() ? inc : parentPath + " (" + inc + ")");
    // Per-instance edits change the included content before it is built, as
    // if they were written in the included file: their references are
    // relative to the included object.
    json rootPatch = json::object();
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "name" || k == "active" || k == "tag" || k == "rect" || k == "components") {
        rootPatch[k] = it.value();
      } else if (k == "overrides") {
        if (!it.value().is_object()) throw SceneLoadError(at + ": \"overrides\" must map paths to edits");
        for (auto o = it.value().begin(); o != it.value().end(); ++o) PatchAt(body, o.key(), o.value(), at);
      } else if (k == "remove") {
        if (!it.value().is_array()) throw SceneLoadError(at + ": \"remove\" must be an array of paths");
        for (const json& path : it.value()) {
          if (!path.is_string()) throw SceneLoadError(at + ": \"remove\" must be an array of paths");
          RemoveAt(body, path.get<std::string>(), at);
        }
      } else if (k != "include" && k != "children") {
        throw SceneLoadError(at + ": an include takes only \"name\", \"active\", \"tag\", \"rect\", \"components\", "
                             "\"children\", \"overrides\" and \"remove\", not \"" + k + "\"");
      }
    }
    if (!rootPatch.empty()) PatchNode(body, rootPatch, at, ".");
    auto obj = Build(body, incFile, nullptr, parentPath);
    if (auto ch = j.find("children"); ch != j.end()) {
      // Extra children appended to the included object, from this file:
      // their references are relative to this file's root.
      if (!ch->is_array()) throw SceneLoadError(at + ": \"children\" must be an array");
      const std::string where = parentPath.empty() ? obj->name() : parentPath + "/" + obj->name();
      for (const json& cj : *ch) obj->AdoptChildUnattached(Build(cj, file, includingRoot, where));
    }
    return obj;
  }

  // --- per-instance edits on the JSON of an included file -------------------

  static std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start <= path.size()) {
      auto slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      if (slash > start) out.push_back(path.substr(start, slash - start));
      start = slash + 1;
    }
    return out;
  }

  // The name an object of a file will have: its own, or for an include
  // without one, the root name of the included file.
  std::string NodeName(const json& node) {
    if (node.contains("name") && node["name"].is_string()) return node["name"].get<std::string>();
    if (node.contains("include") && node["include"].is_string()) {
      std::string f;
      return NodeName(IncludedFile(node["include"].get<std::string>(), f));
    }
    return "GameObject";
  }

  // An included file as parsed, read once per load however often it is
  // included or looked into.
  const json& IncludedFile(const std::string& assetPath, std::string& fileOut) {
    auto it = included_.find(assetPath);
    if (it == included_.end()) {
      std::string file;
      json body = Parse(ReadAsset(assetPath, file), file);
      it = included_.emplace(assetPath, std::make_pair(std::move(file), std::move(body))).first;
    }
    fileOut = it->second.first;
    return it->second.second;
  }

  json* FindChild(json& node, const std::string& name) {
    auto ch = node.find("children");
    if (ch == node.end() || !ch->is_array()) return nullptr;
    for (json& c : *ch)
      if (c.is_object() && NodeName(c) == name) return &c;
    return nullptr;
  }

  static std::string Join(const std::vector<std::string>& parts, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) out += (out.empty() ? "" : "/") + parts[i];
    return out;
  }

  // Two edits of one object combine: later rect keys and fields win, later
  // components, children and overrides are added.
  static void MergeEdits(json& into, const json& edit) {
    for (auto it = edit.begin(); it != edit.end(); ++it) {
      const std::string& k = it.key();
      if ((k == "components" || k == "children" || k == "remove") && into.contains(k) && into[k].is_array() &&
          it.value().is_array()) {
        for (const json& e : it.value()) into[k].push_back(e);
      } else if ((k == "rect" || k == "overrides") && into.contains(k) && into[k].is_object() && it.value().is_object()) {
        for (auto r = it.value().begin(); r != it.value().end(); ++r) {
          if (k == "overrides" && into[k].contains(r.key())) MergeEdits(into[k][r.key()], r.value());
          else into[k][r.key()] = r.value();
        }
      } else {
        into[k] = it.value();
      }
    }
  }

  // Where a path of an included file leads: the object reached after its
  // first `count` names ("." stays put), or the nested include the walk met
  // on the way (its file holds the rest of the path, from part `next`); no
  // object when a name does not resolve.
  struct Spot {
    json* node;
    std::size_t next;
  };
  Spot Walk(json& body, const std::vector<std::string>& parts, std::size_t count) {
    json* node = &body;
    for (std::size_t i = 0; i < count; ++i) {
      if (parts[i] == ".") continue;
      if (node->contains("include")) return {node, i};
      node = FindChild(*node, parts[i]);
      if (!node) return {nullptr, i};
    }
    return {node, count};
  }

  void PatchAt(json& body, const std::string& path, const json& patch, const std::string& at) {
    if (!patch.is_object()) throw SceneLoadError(at + ": the override of \"" + path + "\" must be an object");
    const auto parts = SplitPath(path);
    const Spot spot = Walk(body, parts, parts.size());
    if (!spot.node) throw SceneLoadError(at + ": override path \"" + path + "\" does not resolve");
    if (spot.next < parts.size()) {
      // The path goes on inside a nested include: the edit travels with it.
      MergeEdits(*spot.node, json::object({{"overrides", json::object({{Join(parts, spot.next), patch}})}}));
      return;
    }
    PatchNode(*spot.node, patch, at, path);
  }

  void RemoveAt(json& body, const std::string& path, const std::string& at) {
    const auto parts = SplitPath(path);
    if (parts.empty()) throw SceneLoadError(at + ": the included object itself cannot be removed");
    const Spot spot = Walk(body, parts, parts.size() - 1);
    if (!spot.node) throw SceneLoadError(at + ": removed path \"" + path + "\" does not resolve");
    json& parent = *spot.node;
    if (parent.contains("include")) {
      // The object is in a nested include's file: the removal travels with it.
      MergeEdits(parent, json::object({{"remove", json::array({Join(parts, spot.next)})}}));
      return;
    }
    auto ch = parent.find("children");
    if (ch != parent.end() && ch->is_array())
      for (auto c = ch->begin(); c != ch->end(); ++c)
        if (c->is_object() && NodeName(*c) == parts.back()) {
          ch->erase(c);
          return;
        }
    throw SceneLoadError(at + ": removed path \"" + path + "\" does not resolve");
  }

  // Applies one edit to one object of the file: name, active, tag and rect
  // keys replace theirs, components merge by type (a "replaces" key swaps a
  // component for one of a derived type, keeping its fields), children are
  // appended. An edit of a nested include is handed on to it.
  void PatchNode(json& node, const json& patch, const std::string& at, const std::string& path) {
    const bool isInclude = node.contains("include");
    for (auto it = patch.begin(); it != patch.end(); ++it) {
      const std::string& k = it.key();
      const json& v = it.value();
      if (k == "name" || k == "active" || k == "tag") {
        if (k == "active" ? !v.is_boolean() : !v.is_string())
          throw SceneLoadError(at + ": " + path + ": \"" + k + "\" must be " + (k == "active" ? "true or false" : "a string"));
        node[k] = v;
      } else if (k == "rect") {
        if (!v.is_object()) throw SceneLoadError(at + ": " + path + ": \"rect\" must be an object");
        if (!node.contains("rect") || !node["rect"].is_object()) node["rect"] = json::object();
        // Stretching anchors set the size too; a "size" of the same edit must
        // still win, but one from the file must not undo the stretch.
        if (v.contains("anchors") && v["anchors"] == "stretch") node["rect"].erase("size");
        for (auto r = v.begin(); r != v.end(); ++r) node["rect"][r.key()] = r.value();
      } else if (k == "children") {
        if (!v.is_array()) throw SceneLoadError(at + ": " + path + ": \"children\" must be an array");
        if (!node.contains("children")) node["children"] = json::array();
        for (const json& c : v) node["children"].push_back(c);
      } else if (k == "components") {
        if (!v.is_array()) throw SceneLoadError(at + ": " + path + ": \"components\" must be an array");
        if (!node.contains("components")) node["components"] = json::array();
        for (const json& c : v) MergeComponent(node["components"], c, isInclude, at, path);
      } else {
        throw SceneLoadError(at + ": " + path + ": an override takes \"name\", \"active\", \"tag\", \"rect\", "
                             "\"components\" and \"children\", not \"" + k + "\"");
      }
    }
  }

  // An edit of an include's component entry that swaps the entry's type
  // hands the swap on with this key: the entry may edit a component of the
  // included file (which is then replaced) or add one of its own (which is
  // then added as the new type).
  static constexpr const char* kReplacesIfThere = " replaces if there";

  static void MergeComponent(json& list, const json& edit, bool onInclude, const std::string& at, const std::string& path) {
    if (!edit.is_object() || !edit.contains("type") || !edit["type"].is_string())
      throw SceneLoadError(at + ": " + path + ": a component needs a \"type\"");
    const std::string type = edit["type"].get<std::string>();
    if (edit.contains("replaces") && !edit["replaces"].is_string())
      throw SceneLoadError(at + ": " + path + ": \"replaces\" must name a component type");
    const bool ifThere = !edit.contains("replaces") && edit.contains(kReplacesIfThere);
    const std::string match = edit.contains("replaces") ? edit["replaces"].get<std::string>()
                              : ifThere                 ? edit[kReplacesIfThere].get<std::string>()
                                                        : type;
    for (json& c : list) {
      if (!c.is_object() || c.value("type", std::string()) != match) continue;
      // On an include the entry is itself an edit of the included file: a
      // swap keeps naming the component it swaps there.
      if (onInclude && match != type && !c.contains("replaces") && !c.contains(kReplacesIfThere))
        c[kReplacesIfThere] = match;
      for (auto f = edit.begin(); f != edit.end(); ++f)
        if (f.key() != "replaces" && f.key() != kReplacesIfThere) c[f.key()] = f.value();
      return;
    }
    // Not in this file: an include hands it on to the file it includes, else
    // a component that replaces nothing is a mistake and a new one is added.
    if (edit.contains("replaces") && !onInclude)
      throw SceneLoadError(at + ": " + path + ": no component \"" + match + "\" to replace");
    if (ifThere && !onInclude) {
      json added = edit;
      added.erase(kReplacesIfThere);
      list.push_back(std::move(added));
      return;
    }
    list.push_back(edit);
  }

  static Vec2 V2(const json& v, const std::string& file, const std::string& where, const char* key) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      throw SceneLoadError(file + ": " + where + ": rect \"" + key + "\" must be [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
  }

  static void LoadRect(GameObject& o, const json& r, const std::string& file, const std::string& where) {
    if (!r.is_object()) throw SceneLoadError(file + ": " + where + ": \"rect\" must be an object");
    auto& t = o.transform();
    for (auto it = r.begin(); it != r.end(); ++it) {
      const std::string& k = it.key();
      const json& v = it.value();
      if (k == "anchors") {
        std::string a = v.is_string() ? v.get<std::string>() : "";
        if (a == "stretch") {
          t.anchorMin = {0, 0};
          t.anchorMax = {1, 1};
          t.sizeDelta = {0, 0};
        } else {
          static const std::pair<const char*, Vec2> named[] = {
              {"center", {0.5f, 0.5f}}, {"bottom-left", {0, 0}}, {"bottom", {0.5f, 0}}, {"bottom-right", {1, 0}},
              {"left", {0, 0.5f}},      {"right", {1, 0.5f}},     {"top-left", {0, 1}}, {"top", {0.5f, 1}},
              {"top-right", {1, 1}}};
          bool found = false;
          for (auto& [n, p] : named)
            if (a == n) {
              t.anchorMin = t.anchorMax = p;
              found = true;
            }
          if (!found) throw SceneLoadError(file + ": " + where + ": unknown anchors \"" + v.dump() + "\"");
        }
      } else if (k == "anchorMin") t.anchorMin = V2(v, file, where, "anchorMin");
      else if (k == "anchorMax") t.anchorMax = V2(v, file, where, "anchorMax");
      else if (k == "pivot") t.pivot = V2(v, file, where, "pivot");
      else if (k == "pos" || k == "anchoredPosition") t.anchoredPosition = V2(v, file, where, "pos");
      else if (k == "size" || k == "sizeDelta") t.sizeDelta = V2(v, file, where, "size");
      else if (k == "scale" || k == "localScale") {
        if (v.is_number()) t.localScale = {v.get<float>(), v.get<float>()};
        else t.localScale = V2(v, file, where, "scale");
      } else if (k == "rotation") {
        if (!v.is_number()) throw SceneLoadError(file + ": " + where + ": rect \"rotation\" must be a number");
        t.localRotation = v.get<float>();
      } else {
        throw SceneLoadError(file + ": " + where + ": unknown rect key \"" + k + "\"");
      }
    }
  }

  void LoadComponent(GameObject& o, const json& cj, const std::string& file, const std::string& where, GameObject* root) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      throw SceneLoadError(file + ": " + where + ": a component needs a \"type\"");
    std::string typeName = cj["type"].get<std::string>();
    const TypeInfo* t = TypeRegistry::Find(typeName);
    if (!t || !t->create) throw SceneLoadError(file + ": " + where + ": unknown component type \"" + typeName + "\"");
    auto c = t->create();
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      if (it.key() == "type") continue;
      const FieldInfo* f = t->FindField(it.key());
      std::string fieldWhere = where + " " + typeName + "." + it.key();
      if (!f) throw SceneLoadError(file + ": " + where + ": " + typeName + " has no field \"" + it.key() + "\"");
      Ctx ctx(file, fieldWhere, *this, root);
      f->load(c.get(), it.value(), ctx);
    }
    o.AddComponentUnattached(std::move(c));
  }

  GameObject* Lookup(const Pending& p) {
    std::string path = p.path;
    if (auto colon = path.find(':'); colon != std::string::npos) path = path.substr(0, colon);
    if (!path.empty() && path[0] == '@') return &SceneLoader::LoadTemplate(scene_, path.substr(1));
    if (path == ".") return p.fileRoot;
    if (!path.empty() && path[0] == '/') {
      std::string rest = path.substr(1);
      if (absoluteBase_)
        if (GameObject* o = absoluteBase_->Find(rest)) return o;
      return scene_.root().Find(rest);
    }
    return p.fileRoot ? p.fileRoot->Find(path) : nullptr;
  }

  Scene& scene_;
  std::vector<Pending> pending_;
  std::map<std::string, std::pair<std::string, json>> included_;  // asset path -> file, parsed body
  GameObject* absoluteBase_ = nullptr;
};

void AddSceneObjects(Scene& scene, const json& body, const std::string& file) {
  if (!body.is_object() || !body.contains("objects") || !body["objects"].is_array())
    throw SceneLoadError(file + ": a scene file holds {\"objects\": [...]}");
  for (auto it = body.begin(); it != body.end(); ++it)
    if (it.key() != "objects") throw SceneLoadError(file + ": unknown key \"" + it.key() + "\"");
  Session s(scene);
  // Build every top-level object detached under a holder, resolve, then attach
  // them to the root in order, so they wake with their references set.
  GameObject holder(&scene, "");
  for (const json& oj : body["objects"]) holder.AdoptChildUnattached(s.Build(oj, file, nullptr, ""));
  s.SetAbsoluteBase(&holder);
  // Relative references inside a top-level object are relative to it; a
  // scene's objects may also refer to one another with absolute paths.
  s.Resolve();
  LocalizeTexts(holder);  // keyed texts read their table's text before anything wakes
  while (holder.childCount() > 0) holder.GetChild(0)->SetParent(&scene.root());
}

}  // namespace

void SceneLoader::LoadSceneText(Scene& scene, const std::string& text, const std::string& fileName) {
  AddSceneObjects(scene, Parse(text, fileName), fileName);
}

void SceneLoader::LoadScene(Scene& scene, const std::string& assetPath) {
  std::string file;
  std::string text = ReadAsset(assetPath, file);
  LoadSceneText(scene, text, file);
}

GameObject& SceneLoader::LoadObjectText(Scene& scene, const std::string& text, const std::string& fileName,
                                         GameObject* parent) {
  Session s(scene);
  auto obj = s.Build(Parse(text, fileName), fileName, nullptr, "");
  s.Resolve();
  LocalizeTexts(*obj);
  GameObject* raw = obj.get();
  GameObject holder(&scene, "");
  holder.AdoptChildUnattached(std::move(obj));
  raw->SetParent(parent ? parent : &scene.root());
  return *raw;
}

GameObject& SceneLoader::LoadTemplate(Scene& scene, const std::string& assetPath) {
  if (GameObject* cached = scene.FindTemplate(assetPath)) return *cached;
  std::string file;
  json body = Parse(ReadAsset(assetPath, file), file);
  Session s(scene);
  auto obj = s.Build(body, file, nullptr, "");
  GameObject* raw = obj.get();
  scene.templates().AdoptChildUnattached(std::move(obj));
  scene.RememberTemplate(assetPath, raw);  // before resolving: templates may refer to each other
  s.Resolve();
  LocalizeTexts(*raw);
  return *raw;
}

}  // namespace engine
