#pragma once
// Device storage: the game's seven data texts as files under
// <persistent data folder>/DeviceData/ ("config_data.txt", "user_data.txt", ...),
// with the shipped defaults (text resources "DataDefaults/<base name>") standing
// in for files that are still empty.
//
// At start-up it shows the start screen, creates the data provider, reads the
// seven texts and hands them over on CurDeviceWorkerEventManager::OnDataLoaded.
// At a pause (not a resume) and at quit it writes the six player-state files
// from the stores; the configuration file is written only on OnNeedToSaveConfig.
// Every write is atomic (AtomicFile): a crash mid-save leaves each file whole.
//
// File paths are built only from the seven fixed base names of
// CatsConfig::App::DATA_PATHS; any other name is refused.
//
// The steps are plain member functions (StartUp, SaveOnPauseOrQuit), so a test
// can run them on a CurDeviceWorker that lives outside any scene.
#include <memory>
#include <string>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "game/data/CatsConfig.h"

class LoadingDataProvider;

class CurDeviceWorker : public engine::Behaviour {
  ENGINE_COMPONENT(CurDeviceWorker)

 public:
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    engine::Behaviour::Describe(f);
    f("startScreen", &CurDeviceWorker::startScreen);
  }

  // The start screen, shown at start-up.
  engine::Ref<engine::GameObject> startScreen;
  // Set once the player's files were deleted in this run: nothing saves them any more.
  bool userHasDeleted = false;

  ~CurDeviceWorker() override;

  void Start() override { StartUp(); }
  void OnApplicationPause(bool paused) override {
    if (paused) SaveOnPauseOrQuit();
  }
  void OnApplicationQuit() override { SaveOnPauseOrQuit(); }
  void OnDestroy() override { Unsubscribe(); }

  // Start-up: clears userHasDeleted, shows startScreen, creates the data
  // provider, reads the seven texts (config, user, core, cats, haven,
  // resources, boosters), raises OnDataLoaded with them and subscribes
  // PrepareDataToSave, SaveConfigToDevice and DeleteUser to their channels.
  void StartUp();
  // Pause or quit: clears the first-run flag once the user record is there,
  // then writes the player files unless they were deleted.
  void SaveOnPauseOrQuit();

  // <persistent data folder>/DeviceData/ (with the trailing '/').
  static std::string DataFolder();
  // The data file of a base name; creates the folder and an empty file when
  // missing. Empty (and logged) for a name that is not one of the seven.
  static std::string GetFileFullPath(const std::string& fileName);
  // The file's text, or the shipped default when the file is empty.
  static std::string GetData(const std::string& dataPath);
  // Replaces the file's contents atomically. Only the seven data files are
  // accepted. False when nothing was written.
  static bool WriteOnDevice(const std::string& filePath, const std::string& dataAsJson);

  // The shipped default text of a base name ("" when there is none).
  static std::string ShippedDefault(const std::string& baseName);
  // The data file's text as it is, without falling back to the default.
  static std::string ReadDeviceFile(const std::string& baseName);
  // Copies the data file to "<base name>.txt.bad" beside it, for inspection.
  static bool KeepDamagedCopy(const std::string& baseName);
  static const std::string& BaseName(CatsConfig::App::DataTypes type);

  // Writes user, core, cats, haven, resources, boosters from the stores.
  void PrepareDataToSave();
  // Writes the six configuration stores as a ConfigDataModel of version 0.
  void SaveConfigToDevice();
  // Deletes the six player files (the configuration stays) and sets userHasDeleted.
  void DeleteUser();

  const std::shared_ptr<LoadingDataProvider>& dataProvider() const { return dataProvider_; }

 private:
  void Unsubscribe();

  std::shared_ptr<LoadingDataProvider> dataProvider_;
  bool subscribed_ = false;
};
