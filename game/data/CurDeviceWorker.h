#pragma once
// Device storage: the game's seven data texts as files under
// <persistent data folder>/DeviceData/ ("config_data.txt", "user_data.txt", ...),
// with the shipped defaults (text resources "DataDefaults/<base name>") standing
// in for files that are still empty.
//
// At start-up it shows the start screen, reads the
// seven texts and hands them over on CurDeviceWorkerEventManager::OnDataLoaded
// (the data provider, which the game's session made, fills the stores from them).
// From then on every change of the player's state (PlayerDataEventManager) is
// saved at the end of its frame, at most one save a frame, and again at a
// pause (not a resume) and at quit. A save makes the texts on the main thread
// and hands those that changed to the writer (DeviceFilesWriter.h), which
// writes them as one set (DeviceFiles::WriteSet) on its own thread, so no
// frame waits for the disk; a pause and quit wait for it. A kill leaves the old
// set or the new one: start-up finishes or throws away a save cut short
// before anything is read. The configuration file is written only on
// OnNeedToSaveConfig.
//
// Only regular files are read, never through a symlink, FIFO or folder. A data
// path that holds something else, or a file that cannot be read, is set aside
// as "<name>.txt.bad" (reported), and the shipped default is used; if it cannot
// be set aside it is left as it is and not written in this run.
//
// File paths are built only from the seven fixed base names of
// CatsConfig::App::DATA_PATHS; any other name is refused.
//
// The steps are plain member functions (StartUp, SaveOnPauseOrQuit), so a test
// can run them on a CurDeviceWorker that lives outside any scene.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/time/routine.h"
#include "game/data/CatsConfig.h"

namespace DeviceFiles {
enum class WriterMode;  // DeviceFilesWriter.h
}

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
  // Takes in what the writer reported (failed sets are written again).
  void Update() override;
  // A save still due when the object goes away is made at once.
  void OnDisable() override;
  void OnDestroy() override { Unsubscribe(); }

  // Start-up: clears userHasDeleted, shows startScreen, reads the seven texts (config, user, core, cats, haven,
  // resources, boosters), raises OnDataLoaded with them and subscribes
  // PrepareDataToSave, SaveConfigToDevice and DeleteUser to their channels and
  // the end-of-frame save to OnPlayerDataChanged.
  void StartUp();
  // Pause or quit: clears the first-run flag once the user record is there,
  // then writes the changed player files unless they were deleted, and
  // returns once everything handed to the writer is on the disk.
  void SaveOnPauseOrQuit();

  // Returns once every save handed to the writer so far is written (or has
  // failed, which is then taken in). Tests wait on saves with it.
  static void WaitForSaves();
  // Whether saves go to a writer thread or are written at once at the end of
  // the frame. The build's default is the thread where it has threads; tests
  // may choose (a forked child that must write before it ends, say).
  static void SetSaveMode(DeviceFiles::WriterMode mode);
  static DeviceFiles::WriterMode SaveMode();
  // Sets of files committed whole in this process (counted on the main thread).
  static std::uint64_t CommittedSaveSets();

  // <persistent data folder>/DeviceData/ (with the trailing '/').
  static std::string DataFolder();
  // The data file of a base name; creates the folder and an empty file when
  // missing. Empty (and logged) for a name that is not one of the seven.
  static std::string GetFileFullPath(const std::string& fileName);
  // The file's text, or the shipped default when the file is empty. A file
  // that cannot be used is set aside first (see above).
  static std::string GetData(const std::string& dataPath);
  // Replaces the file's contents atomically and waits until it is on the disk.
  // Only the seven data files are accepted, and none that is kept from writes.
  // False when nothing was written.
  static bool WriteOnDevice(const std::string& filePath, const std::string& dataAsJson);

  // The shipped default text of a base name ("" when there is none).
  static std::string ShippedDefault(const std::string& baseName);
  // The data file's text as it is, without falling back to the default; ""
  // when it is not a readable regular file.
  static std::string ReadDeviceFile(const std::string& baseName);
  // Whether the text GetData gave for this base name at the last start-up was
  // the device file's own (and not the shipped default).
  static bool StartUpTextFromDevice(const std::string& baseName);
  // Sets a device file that cannot be used aside as "<name>.txt.bad" (or a
  // newer numbered copy, ".bad.2", ... when older ones are there), logs and
  // reports why (`why`; event ("errors", "<event>_<base name>")) and leaves an
  // empty file in its place. If it cannot be set aside, says so and keeps the
  // file from every write of this run. True when it was set aside.
  static bool SetAside(const std::string& baseName, const std::string& why, const std::string& event);
  static const std::string& BaseName(CatsConfig::App::DataTypes type);

  // Writes those of user, core, cats, haven, resources, boosters whose text
  // differs from what the file holds, as one set.
  void PrepareDataToSave();
  // Writes the six configuration stores as a ConfigDataModel of version 0.
  void SaveConfigToDevice();
  // Deletes the six player files (the configuration stays) and sets userHasDeleted.
  void DeleteUser();

 private:
  // A save a kill cut short: finished from its commit record, or thrown away.
  static void FinishInterruptedSave();
  void Unsubscribe();
  void PlayerDataChanged();
  engine::Routine SaveAtEndOfFrame();

  bool subscribed_ = false;
  bool saveDue_ = false;
};
