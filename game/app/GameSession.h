#pragma once
// What the game holds for the whole run, made before any screen starts: the
// session the screens are handed (the stores and the screen-flow state), the
// data provider that fills the stores from the start-up texts, the start-up's
// configuration refresh, and the statistics that send what the data layer
// announces. It sits on the scene's systems object, before device storage and
// the layer switcher, which it hands the session.
#include <memory>

#include "engine/object/component.h"

class ConfigRefresh;
class DataStatistics;
class LoadingDataProvider;
struct Session;

class GameSession : public engine::Behaviour {
  ENGINE_COMPONENT(GameSession)
 public:
  GameSession();
  ~GameSession() override;

  void Awake() override;
  void OnDestroy() override;

  const std::shared_ptr<LoadingDataProvider>& dataProvider() const { return dataProvider_; }
  const std::shared_ptr<Session>& session() const { return session_; }

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    engine::Behaviour::Describe(f);
  }

 private:
  std::shared_ptr<Session> session_;
  std::unique_ptr<DataStatistics> statistics_;
  std::shared_ptr<LoadingDataProvider> dataProvider_;
  std::shared_ptr<ConfigRefresh> refresh_;
};
