/*
 * Serves the app's settings through small accessors over one struct that is read, checked and then
 * kept for the rest of the run. The first accessor called triggers the load, and a value that
 * breaks a rule ends that call with a SettingsError. The two page addresses are chosen by the
 * current language at every call, so a language switch needs no reload.
 */
#include "game/data/CatsConfig.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/i18n/strings.h"
#include "engine/services/settings.h"

namespace CatsConfig {

namespace {

struct AppSettings {
  std::string requestUrl;
  std::string requestSalt;
  std::string privacyPolicyUrl;
  std::string googlePlayLink;
  std::string adsAppKey;
  // A language's own address of a page, where the settings give one.
  std::map<std::string, std::string> privacyPolicyUrlIn, googlePlayLinkIn;
};

// "<key>.<lang>" (environment "<ENV>_<LANG>") for every language of the string table.
std::map<std::string, std::string> PerLanguage(const engine::Settings& s, const std::string& key, const std::string& env) {
  // For "google_play_link" and a language "de" this asks for "google_play_link.de" or
  // "KNOTTY_PAWS_GOOGLE_PLAY_LINK_DE". An empty answer adds no entry, which lets InLanguage fall
  // back to the general address.
  std::map<std::string, std::string> out;
  for (const std::string& lang : engine::Strings::Instance().Languages()) {
    std::string upper = lang;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string v = s.Get(key + "." + lang, env + "_" + upper, false);
    if (!v.empty()) out.emplace(lang, std::move(v));
  }
  return out;
}

const std::string& InLanguage(const std::map<std::string, std::string>& byLanguage, const std::string& fallback) {
  auto it = byLanguage.find(engine::Strings::Instance().language());
  return it == byLanguage.end() ? fallback : it->second;
}

[[noreturn]] void Refuse(const engine::Settings& s, const std::string& key, const std::string& env,
                         const std::string& rule) {
  // The value is left out on purpose: some settings are secrets.
  throw engine::SettingsError("settings file " + s.path() + ": \"" + key + "\" (or " + env + ") " + rule);
}

// True for an empty string, so callers test the length as well.
bool All(const std::string& v, int (*pred)(int)) {
  return std::all_of(v.begin(), v.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

int IsLowerHex(int c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }

// All five settings are read and checked together, the first time any is asked for.
const AppSettings& Load() {
  // A throw leaves the static unset, so the next accessor call reads and checks everything again.
  // Once set, it never changes, and the references handed out stay valid.
  static const AppSettings settings = [] {
    const engine::Settings& s = engine::Settings::Default();
    AppSettings a;
    a.requestUrl = s.Get("backend_url", "KNOTTY_PAWS_BACKEND_URL");
    while (!a.requestUrl.empty() && a.requestUrl.back() == '/') a.requestUrl.pop_back();
    if (a.requestUrl.rfind("http://", 0) != 0 && a.requestUrl.rfind("https://", 0) != 0)
      Refuse(s, "backend_url", "KNOTTY_PAWS_BACKEND_URL", "must start with http://");

    a.requestSalt = s.Get("request_salt", "KNOTTY_PAWS_REQUEST_SALT");
    if (a.requestSalt.size() != 11 || !All(a.requestSalt, std::isalnum))
      Refuse(s, "request_salt", "KNOTTY_PAWS_REQUEST_SALT", "must be 11 ASCII letters and digits");

    a.privacyPolicyUrl = s.Get("privacy_policy_url", "KNOTTY_PAWS_PRIVACY_POLICY_URL");
    a.googlePlayLink = s.Get("google_play_link", "KNOTTY_PAWS_GOOGLE_PLAY_LINK");
    // Languages are listed once, here, so the string table must know them before the first
    // accessor call.
    a.privacyPolicyUrlIn = PerLanguage(s, "privacy_policy_url", "KNOTTY_PAWS_PRIVACY_POLICY_URL");
    a.googlePlayLinkIn = PerLanguage(s, "google_play_link", "KNOTTY_PAWS_GOOGLE_PLAY_LINK");

    a.adsAppKey = s.Get("ads_app_key", "KNOTTY_PAWS_ADS_APP_KEY");
    if (a.adsAppKey.size() != 8 || !All(a.adsAppKey, IsLowerHex))
      Refuse(s, "ads_app_key", "KNOTTY_PAWS_ADS_APP_KEY", "must be 8 lowercase hexadecimal characters");
    return a;
  }();
  return settings;
}

}  // namespace

const std::string& App::REQUEST_URL() { return Load().requestUrl; }
// Load has already ensured the "://", so the search succeeds and yields "http" or "https".
std::string App::REQUEST_SCHEME() {
  const std::string& url = REQUEST_URL();
  return url.substr(0, url.find("://"));
}
const std::string& App::REQUEST_SALT() { return Load().requestSalt; }
const std::string& App::PRIVACY_POLICY_URL() { return InLanguage(Load().privacyPolicyUrlIn, Load().privacyPolicyUrl); }
const std::string& App::GOOGLE_PLAY_LINK() { return InLanguage(Load().googlePlayLinkIn, Load().googlePlayLink); }
const std::string& App::ADS_APP_KEY() { return Load().adsAppKey; }

}  // namespace CatsConfig
