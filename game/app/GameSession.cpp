/*
 * Builds the objects that last for the whole run in Awake, each only if it is not there yet, and
 * lets them go in OnDestroy.
 */
#include "game/app/GameSession.h"

#include "game/app/ConfigRefresh.h"
#include "game/app/ScreenManager.h"
#include "game/data/LoadingDataProvider.h"
#include "game/data/Session.h"
#include "game/stats/DataStatistics.h"

// Defined here because the unique_ptr member needs the complete DataStatistics type to delete it.
GameSession::GameSession() = default;
GameSession::~GameSession() = default;

void GameSession::Awake() {
  if (!session_) session_ = Session::OverStores();
  // The layer switcher beside it hands the session to every layer it shows.
  if (auto* screens = gameObject().GetComponent<ScreenManager>()) screens->session = session_;
  if (!statistics_) statistics_ = std::make_unique<DataStatistics>();
  if (!dataProvider_) dataProvider_ = LoadingDataProvider::Create();
  if (!refresh_) refresh_ = ConfigRefresh::Create(dataProvider_);
}

void GameSession::OnDestroy() {
  // The refresh goes first: it shares ownership of the provider and would keep it alive past the
  // next line.
  refresh_.reset();
  dataProvider_.reset();
  statistics_.reset();
  session_.reset();
}
