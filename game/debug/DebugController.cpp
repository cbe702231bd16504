/*
 * Turns button presses on a debug panel into calls on the player-data containers, the ads switch
 * and the delete event. Each time the panel is enabled it looks up its two sub-panels if needed,
 * hides them, binds the buttons and refreshes the status labels. Text typed into a sub-panel goes
 * through ParseInteger to a static function, whose result decides whether the sub-panel closes or
 * shows a hint. A separate opener component shows or toggles the panel object from outside.
 */
#include "game/debug/DebugController.h"

#include <algorithm>
#include <charconv>

#include "engine/input/input.h"
#include "engine/services/services.h"
#include "game/app/ConfigRefresh.h"
#include "game/common/ButtonBinding.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserResourcesContainer.h"

using engine::GameObject;

namespace {

// The first object named `name` below `root`, depth first, inactive ones included.
GameObject* FindBelow(const GameObject& root, std::string_view name) {
  // A child is tested before its own subtree, and that subtree before the next sibling, so with
  // duplicate names the earliest in this order wins. The root itself is not tested.
  for (std::size_t i = 0; i < root.childCount(); ++i) {
    GameObject* child = root.GetChild(i);
    if (child->name() == name) return child;
    if (GameObject* deeper = FindBelow(*child, name)) return deeper;
  }
  return nullptr;
}

void SetActive(GameObject* o, bool v) {
  if (o) o->SetActive(v);
}

// The palette's deep mint: the delete button's label once the data is gone.
constexpr engine::Color kDoneGreen{0x4B / 255.0f, 0xAA / 255.0f, 0x7C / 255.0f, 1};

// Gives null when the screen, its "Hint" object or the text component is missing, so callers need
// only one check.
engine::Text* HintOf(GameObject* screen) {
  GameObject* hint = screen ? screen->Find("Hint") : nullptr;
  return hint ? hint->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

// Takes over the current global setting, so the first ToggleAds flips what is really in force.
void DebugController::Awake() { adsEnabled = CatsConfig::App::ADS_ENABLED; }

void DebugController::Start() {
  if (engine::Text* t = appVersion.get())
    if (auto& app = engine::Services::Current().app) t->text = app->version();
}

void DebugController::OnEnable() {
  // The references outlive a hide and show of the panel, so the search and the sub-panel binding
  // run again only while a screen has not been found.
  if (!levelScreen_) {
    levelScreen_ = FindBelow(gameObject(), "LevelScreen");
    InitLevelScreen();
  }
  if (!starsScreen_) {
    starsScreen_ = FindBelow(gameObject(), "StarsScreen");
    InitStarsScreen();
  }
  // The panel opens on its main page.
  SetActive(levelScreen_.get(), false);
  SetActive(starsScreen_.get(), false);
  SetActive(adsPanel.get(), false);

  BindOnly(menuButton.get(), this, &DebugController::MenuClick);
  BindOnly(resourcesButton.get(), this, &DebugController::ResourcesClick);
  BindOnly(boostersButton.get(), this, &DebugController::BoostersClick);
  BindOnly(levelButton.get(), this, &DebugController::LevelClick);
  BindOnly(starsButton.get(), this, &DebugController::StarsClick);
  BindOnly(adsButton.get(), this, &DebugController::ToggleAds);
  BindOnly(showAdsPanelButton.get(), this, &DebugController::ShowAdsPanel);
  BindOnly(hideAdsPanelButton.get(), this, &DebugController::HideAdsPanel);
  // The handler holds a reference, not a bare this, and checks it at click time. The label is also
  // read then, so the button works without one.
  engine::Ref<DebugController> self(this);
  BindOnly(deleteButton.get(), [self] {
    if (DebugController* c = self.get()) c->DeleteClick(c->deleteButtonText.get());
  });

  // Both labels are refreshed on every enable, because the backend flag may have changed while the
  // panel was hidden.
  InitAdsText();
  SetBackendDataTracker();
}

// --- actions -------------------------------------------------------------------

void DebugController::MenuClick() { gameObject().SetActive(false); }

void DebugController::DeleteClick(engine::Text* buttonText) {
  CurDeviceWorkerEventManager::OnNeedToDeleteUser.Raise();
  if (buttonText) buttonText->color = kDoneGreen;
}

void DebugController::ResourcesClick() {
  for (int id : {CatsConfig::Resources::RESOURCE_TYPE_FOOD, CatsConfig::Resources::RESOURCE_TYPE_HAIRBRUSH,
                 CatsConfig::Resources::RESOURCE_TYPE_PILL})
    UserResourcesContainer::Instance().IncreaseResourceById(id, 100);
}

void DebugController::BoostersClick() {
  for (int id : {CatsConfig::Boosters::BOOSTER_TYPE_CUT_THE_ROPE, CatsConfig::Boosters::BOOSTER_TYPE_TIME})
    UserBoostersContainer::Instance().ChangeBoosterCountById(id, 50);
}

void DebugController::LevelClick() { OpenSubPanel(levelScreen_.get()); }
void DebugController::StarsClick() { OpenSubPanel(starsScreen_.get()); }

void DebugController::ToggleAds() {
  // The member flips first because InitAdsText picks the label from it. The global then receives
  // the same value.
  adsEnabled = !adsEnabled;
  InitAdsText();
  CatsConfig::App::ADS_ENABLED = adsEnabled;
}

void DebugController::ShowAdsPanel() { SetActive(adsPanel.get(), true); }
void DebugController::HideAdsPanel() { SetActive(adsPanel.get(), false); }

// --- sub-panels ----------------------------------------------------------------

void DebugController::InitLevelScreen() { BindSubPanel(levelScreen_.get(), &DebugController::LevelJump); }
void DebugController::InitStarsScreen() { BindSubPanel(starsScreen_.get(), &DebugController::StarGrant); }

// Both sub-panels share this wiring and differ only in `apply`, a plain function pointer, which is
// why LevelJump and StarGrant are static.
void DebugController::BindSubPanel(GameObject* screen, bool (*apply)(std::string_view)) {
  if (!screen) return;
  engine::Ref<GameObject> ref(screen);
  GameObject* set = screen->Find("SetButton");
  GameObject* back = screen->Find("BackButton");
  BindOnly(set ? set->GetComponent<engine::Button>() : nullptr, [ref, apply] {
    GameObject* s = ref.get();
    if (!s) return;
    GameObject* fieldObject = s->Find("InputField");
    engine::InputField* field = fieldObject ? fieldObject->GetComponent<engine::InputField>() : nullptr;
    // A missing input field counts as empty text, which ParseInteger refuses. A refusal leaves the
    // sub-panel open with the hint, so the number can be corrected.
    if (apply(field ? field->text() : std::string_view{})) {
      s->SetActive(false);
    } else if (engine::Text* hint = HintOf(s)) {
      hint->text = NOT_A_NUMBER_TEXT;
    }
  });
  BindOnly(back ? back->GetComponent<engine::Button>() : nullptr, [ref] {
    if (GameObject* s = ref.get()) s->SetActive(false);
  });
}

void DebugController::OpenSubPanel(GameObject* screen) {
  if (!screen) return;
  screen->SetActive(true);
  // Wipes the hint and the number left from an earlier visit, since closing a sub-panel clears
  // neither.
  if (engine::Text* hint = HintOf(screen)) hint->text.clear();
  if (GameObject* fieldObject = screen->Find("InputField"))
    if (auto* field = fieldObject->GetComponent<engine::InputField>()) {
      field->SetText("");
      field->ActivateInputField();
    }
}

void DebugController::InitAdsText() {
  // The label names what a press will do, not the present state: while ads are on it offers to
  // switch them off.
  if (engine::Text* t = adsButtonText.get()) t->text = adsEnabled ? ADS_ON_TEXT : ADS_OFF_TEXT;
}

void DebugController::SetBackendDataTracker() {
  if (engine::Text* t = backendDataTracker.get())
    t->text = ConfigRefresh::backendDataLoaded ? BACKEND_LOADED_TEXT : BACKEND_NOT_LOADED_TEXT;
}

// --- the plain logic -------------------------------------------------------------

std::optional<int> DebugController::ParseInteger(std::string_view typed) {
  const auto first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // Trims spaces only, not tabs. For " 12 " the first digit is at 1 and the last at 2, so the
  // length is 2 - 1 + 1 = 2.
  typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  int value = 0;
  const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
  // The whole text must be consumed: "12a" stops early and is refused, as is a number too large
  // for int. "-3" parses, but "+3" does not, because from_chars takes no plus sign.
  if (error != std::errc{} || end != typed.data() + typed.size()) return std::nullopt;
  return value;
}

bool DebugController::LevelJump(std::string_view typed) {
  std::optional<int> n = ParseInteger(typed);
  if (!n) return false;
  LevelJumpTo(*n);
  return true;
}

// Scans every record, so the list need not be sorted by id, and null entries are skipped.
int DebugController::LastLevelId() {
  int last = 0;
  for (const auto& level : ConfigLevelsContainer::Instance().GetModels())
    if (level) last = std::max(last, level->id);
  return last;
}

int DebugController::LevelJumpTo(int n) {
  // No further than the last level there is: records of levels that do not
  // exist would count their stars and open nothing playable.
  const int last = LastLevelId();
  // A last id of 0 means no levels are configured, and then n is taken as it is.
  const int target = last > 0 ? std::min(n, last) : n;
  auto& progress = UserCoreProgressContainer::Instance();
  const int from = progress.GetMaxLevel();
  progress.SetNewActiveLevel(from);
  // Starts just above the old maximum, so levels already reached keep their records. From maximum
  // 3 to target 6 it records 4, 5 and 6 while the active level goes 3, 4, 5. A target at or below
  // the maximum skips the loop, leaving only the active level set to the maximum.
  for (int level = from + 1; level <= target; ++level) {
    progress.UpdateUserLevelProgress(level, 3, 0);
    progress.SetNewActiveLevel(level - 1);
    progress.UpdateMaxLevel(true);
  }
  return target;
}

bool DebugController::StarGrant(std::string_view typed) {
  std::optional<int> n = ParseInteger(typed);
  if (!n) return false;
  // Reached only with a parsed number, so refused text leaves the stars as they were.
  UserCoreProgressContainer::Instance().AddFreeStars(*n);
  return true;
}

// --- the opener ------------------------------------------------------------------

void DebugPanelOpener::Start() { BindOnly(openButton.get(), this, &DebugPanelOpener::OpenPanel); }

void DebugPanelOpener::OpenPanel() {
  if (GameObject* p = panel.get()) p->SetActive(true);
}

// The check lives here and not in DebugController because the opener's object stays active while
// the panel is hidden, so F1 can also bring the panel back.
void DebugPanelOpener::Update() {
  if (!engine::Input::Get().GetKeyDown(engine::Key::F1)) return;
  if (GameObject* p = panel.get()) p->SetActive(!p->activeSelf());
}

void DebugPanelOpener::ShowButton() {
  if (engine::Button* b = openButton.get()) b->gameObject().SetActive(true);
}
