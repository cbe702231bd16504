/*
 * Fills keyed texts from the string table and redraws them when the language changes. The three
 * setters replace the key, args, count and record text together, so nothing of an earlier key
 * lingers, then resolve at once. One tree walk serves both LocalizeTexts, which fills only empty
 * keyed texts, and SwitchLanguage, which relocalizes the scene's root and templates.
 */
#include "engine/i18n/localize.h"

#include "engine/i18n/strings.h"
#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/ui/text.h"

namespace engine {

void Text::SetKey(std::string k, TextArgs a) {
  key = std::move(k);
  args = std::move(a);
  count.reset();
  recordText.clear();
  text = Resolved(Strings::Instance().language());
}

void Text::SetPlural(std::string k, long long n, TextArgs a) {
  key = std::move(k);
  args = std::move(a);
  count = n;
  recordText.clear();
  text = Resolved(Strings::Instance().language());
}

void Text::SetRecordText(std::string k, std::string configText) {
  key = std::move(k);
  args.clear();
  count.reset();
  recordText = std::move(configText);
  text = Resolved(Strings::Instance().language());
}

std::string Text::Resolved(std::string_view language) const {
  return Strings::Instance().Resolve(language, key, args, count, recordText);
}

void Text::Relocalize(std::string_view from) {
  if (key.empty()) return;
  // The old text is recomputed from the present args and count, so if these were changed without a
  // setter it may not match, and the text stays as it is.
  if (!text.empty() && text != Resolved(from)) return;  // code has written a text of its own since
  text = Resolved(Strings::Instance().language());
}

namespace {

void Walk(GameObject& o, std::string_view from, bool onlyEmpty) {
  o.ForEachComponent<Text>([&](Text* t, Component&) {
    if (t->key.empty()) return;
    if (onlyEmpty) {
      if (t->text.empty()) t->text = t->Resolved(Strings::Instance().language());
    } else {
      t->Relocalize(from);
    }
  });
  // Active flags are not checked, so hidden children are updated too.
  for (std::size_t i = 0; i < o.childCount(); ++i) Walk(*o.GetChild(i), from, onlyEmpty);
}

LanguageSource& Source() {
  static LanguageSource source = [] { return i18n::LanguageOfEnvironment(); };
  return source;
}

}  // namespace

void LocalizeTexts(GameObject& root) { Walk(root, {}, true); }

bool SwitchLanguage(Scene& scene, std::string_view language) {
  Strings& s = Strings::Instance();
  // Copied before the switch, because Relocalize needs the old language to recognise texts still
  // showing it.
  const std::string from = s.language();
  if (!s.SetLanguage(language)) return false;
  if (from == s.language()) return true;
  Walk(scene.root(), from, false);
  Walk(scene.templates(), from, false);
  return true;
}

void SetPlatformLanguageSource(LanguageSource source) { Source() = std::move(source); }
std::string PlatformLanguage() { return Source() ? Source()() : std::string(); }

}  // namespace engine
