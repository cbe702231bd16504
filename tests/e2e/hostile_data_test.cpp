// Whole sessions against what a damaged phone or a broken backend hands the
// game: it starts, the bot plays, and the player's progress is kept.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/res/assets.h"
#include "game/data/UserModels.h"
#include "launch.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/app/ConfigRefresh.h"
#include "game/data/DeviceFiles.h"
#include "game/data/LoadingDataProvider.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "support/file_access.h"
#include "support/log_lines.h"
#include "support/pump.h"

namespace {

using test::DataFolder;
using test::Launch;

// A player who accepted the policy and finished levels 1 and 2.
void SeedPlayerAtLevelThree(const DataFolder& folder) {
  folder.Write("user_data",
               R"({"device_id":"","tutorial_completed":false,"is_first_run":false,"is_comics_active":false,)"
               R"("is_policy_accepted":true,"resource_given":false,"haven_enter_count":0,"sound_active":true})");
  // max_level is the level to play next, not the last one won: records exist for 1 and 2 while it
  // says 3. One win therefore saves 4, the number both tests pass to PlayOnAndRelaunch.
  folder.Write("core_data",
               R"({"level_progress":[{"level_id":1,"stars":3,"got_cat":0},{"level_id":2,"stars":3,"got_cat":0}],)"
               R"("max_level":3,"active_level":3,"free_stars":0,"active_city_id":1,"opened_city":1})");
}

// The cat file of a player holding one cat of kind `kind`, given nothing yet.
std::string CatOfKind(int kind) {
  return R"({"cats":[{"cat_id":)" + std::to_string(kind) +
         R"(,"cat_uniq_id":1,"user_cat_satisfied_requirements_models":[{"resource_id":1,"resource_count":0},)"
         R"({"resource_id":2,"resource_count":0},{"resource_id":3,"resource_count":0}],"haven_slot_id":0,)"
         R"("catSaved":false,"shelterSlotId":1,"isNew":false}]})";
}

// Levels 1 to `count`, each `{"id":N` followed by `level` (the rest of it).
std::string Levels(int count, const std::string& level) {
  // `level` has to start with a comma and close the object itself. Levels(2, ",\"a\":1}") gives
  // {"id":1,"a":1},{"id":2,"a":1}, without the array's brackets, which the caller adds.
  std::string out;
  for (int id = 1; id <= count; ++id) out += (id > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + level;
  return out;
}

// Plays one level from the player's place, quits, and checks that the next
// launch (offline) goes on from the level after it. `online` runs first until
// it holds, with the backend's answers coming in (game time stands still while
// a request is on the wire).
void PlayOnAndRelaunch(const DataFolder& folder, int expectedMaxLevel, std::function<bool()> online = nullptr) {
  {
    // An empty `online` leaves the HTTP test double in place. The block ends this launch before
    // the file is read and the second launch is built on the same folder.
    Launch game(folder, online != nullptr);
    game.StartBot(1);
    if (online) {
      // A fatal assertion returns from this helper only, so the caller's loop still goes on to its
      // next case.
      ASSERT_TRUE(kp_test::Pump(game.r, online, 60)) << "the backend's answer never came";
    }
    // FinishBot, unlike RunBot, sends the quit that writes the player's files, and the check below
    // reads them from the disk.
    ASSERT_EQ(game.FinishBot(240), 0) << "the bot could not play a level";
  }
  auto progress = folder.Record<UserCoreProgressModel>("core_data");
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->max_level, expectedMaxLevel);
  Launch next(folder);
  next.StartBot(1);
  // No quit is needed here because the result is read from the container in memory. With 4
  // expected on disk, this launch wins level 4 and the container must say 5.
  ASSERT_EQ(next.RunBot(240), 0) << "the next launch could not play";
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), expectedMaxLevel + 1);
}

TEST(HostileDevice, DamagedOrStrangeFilesLeaveAGameThatStartsPlaysAndKeepsTheProgress) {
  struct Case {
    const char* name;
    std::function<void(const DataFolder&)> make;
  };
  const Case cases[] = {
      {"a configuration of one level",
       [](const DataFolder& f) {
         f.Write("config_data",
                 R"({"config_version":0,"city_models":[{"id":1,"levels_ids":[1]}],"levels_models":[{"id":1,)"
                 R"("time_limit_config":[1],"time_capacity":9,"base_cats_spheres_models":[{"position":[1,1]},)"
                 R"({"position":[2,2]}],"base_ropes_models":[{"from_to":[0,1]}]}]})");
       }},
      {"a configuration whose levels have no cats",
       [](const DataFolder& f) {
         std::string ids;
         for (int id = 1; id <= 30; ++id) ids += (id > 1 ? "," : "") + std::to_string(id);
         f.Write("config_data", R"({"config_version":0,"city_models":[{"id":1,"levels_ids":[)" + ids +
                                    R"(]}],"levels_models":[)" +
                                    Levels(30, R"(,"time_limit_config":[5],"time_capacity":30,"base_ropes_models":[]})") +
                                    "]}");
       }},
      {"an unreadable file of cats",
       [](const DataFolder& f) {
         f.Write("cat_data", R"({"cats":[]})");
         std::filesystem::permissions(f.File("cat_data"), std::filesystem::perms::none);
       }},
      {"a FIFO as the resources file", [](const DataFolder& f) { ::mkfifo(f.File("resources_data").c_str(), 0644); }},
      {"a dangling symlink as the boosters file",
       [](const DataFolder& f) { std::filesystem::create_symlink(f.dir / "gone.txt", f.File("boosters_data")); }},
      {"a FIFO as the commit record of a save",
       [](const DataFolder& f) { ::mkfifo((f.dir / "DeviceData" / DeviceFiles::kCommitRecordName).c_str(), 0644); }},
      {"a whole commit record naming a file outside the folder",
       [](const DataFolder& f) {
         char hash[17];
         auto hex = [&](const std::string& text) {
           std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(DeviceFiles::ContentHash(text)));
           return std::string(hash);
         };
         kp_test::WriteAll(f.dir / "gone.txt.tmp", "{}");
         std::string record = "knotty-paws save set\n../gone.txt 2 " + hex("{}") + "\n";
         record += "end 1 " + hex(record) + "\n";
         kp_test::WriteAll(f.dir / "DeviceData" / DeviceFiles::kCommitRecordName, record);
       }},
      {"stars and slots at the end of int",
       [](const DataFolder& f) {
         f.Write("core_data",
                 R"({"level_progress":[{"level_id":1,"stars":2147483647,"got_cat":0},{"level_id":2,"stars":3,)"
                 R"("got_cat":0}],"max_level":3,"active_level":3,"free_stars":2147483647,"active_city_id":1,)"
                 R"("opened_city":1})");
         f.Write("haven_data", R"({"level":1,"cats_saved_on_level":2147483647,"add_slots":2147483647})");
       }},
      {"a held cat of a kind the configuration does not list",
       [](const DataFolder& f) { f.Write("cat_data", CatOfKind(99)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder folder("hostile-device");
    SeedPlayerAtLevelThree(folder);
    c.make(folder);
    {
      kp_test::PermissionsApply asForAPlayer;  // only start-up reads the files
      Launch game(folder);
      game.StartBot(1);
      game.Start();
    }
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 3) << "the player's progress was lost";
    EXPECT_NE(ConfigLevelsContainer::Instance().GetLevelConfigById(3), nullptr);
    PlayOnAndRelaunch(folder, 4);
    EXPECT_FALSE(std::filesystem::exists(folder.dir / "gone.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.dir / "DeviceData" / DeviceFiles::kCommitRecordName));
  }
}

// A loopback backend answering the configuration request as told. The game
// reads its backend address once per process, so one server serves every case.
class ConfigServer {
 public:
  using Answer = std::function<void(httplib::Response&)>;
  ConfigServer() {
    server_.Get("/v1/config", [this](const httplib::Request&, httplib::Response& res) {
      Answer answer;
      {
        // The handler runs on a server thread. The answer is copied under the lock and called
        // outside it, so a long answer does not hold up Serve.
        std::lock_guard lock(mutex_);
        answer = answer_;
      }
      if (answer) answer(res);
    });
    // Binding comes before the thread starts, so the port is known for the address below;
    // listen_after_bind then blocks its thread until stop.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::setenv("KNOTTY_PAWS_BACKEND_URL", ("http://127.0.0.1:" + std::to_string(port_)).c_str(), 1);
  }
  ~ConfigServer() {
    // stop makes listen_after_bind return; without it the join would wait forever.
    server_.stop();
    thread_.join();
  }
  // The handler and the thread both hold `this`, so the object must stay where it was built.
  // Deleting the copy also leaves it without a move.
  ConfigServer(const ConfigServer&) = delete;
  ConfigServer& operator=(const ConfigServer&) = delete;
  void Serve(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

 private:
  std::mutex mutex_;
  Answer answer_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// The one loopback backend of this process.
ConfigServer& Backend() {
  static ConfigServer server;
  return server;
}

// The configuration answers that bricked installs: each is refused, nothing is
// written, and the same install plays on, online and then offline.
TEST(HostileBackend, UnplayableConfigurationsAreRefusedAndTheGamePlaysOn) {
  const std::string playable = R"(,"time_limit_config":[5],"time_capacity":30,)"
                               R"("base_cats_spheres_models":[{"position":[100,100]},{"position":[300,300]}],)"
                               R"("base_ropes_models":[{"from_to":[0,1]}]})";
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> answer;
    const char* logged;  // what the game says of it
  };
  auto text = [](std::string body) {
    return [body](httplib::Response& res) { res.set_content(body, "application/json"); };
  };
  const Case cases[] = {
      {"every array empty",
       text(R"({"config_version":9,"resources_models":[],"boosters_models":[],"city_models":[],"haven_models":[],)"
            R"("cats_models":[],"levels_models":[]})"),
       "The backend's configuration is refused: it cannot be played: levels: 0"},
      {"one level", text(R"({"config_version":9,"city_models":[{"id":1,"levels_ids":[1]}],"levels_models":[)" +
                         Levels(1, playable) + "]}"),
       "The backend's configuration is refused: it cannot be played: levels: 1"},
      {"levels without cats",
       text(R"({"config_version":9,"city_models":[{"id":1,"levels_ids":[1,2,3,4,5,6]}],"levels_models":[)" +
            Levels(6, R"(,"time_limit_config":[5],"time_capacity":30})") + "]}"),
       "The backend's configuration is refused: it cannot be played: level 1 cats: 0"},
      {"a million empty levels inside the body cap",  // 3 MB: refused at the 1001st, before records are built
       [](httplib::Response& res) {
         std::string body = R"({"config_version":9,"levels_models":[)";
         for (int i = 0; i < 1'000'000; ++i) body += "{},";
         body.back() = ']';
         res.set_content(body + "}", "application/json");
       },
       "The backend's configuration is refused: levels_models: more than 1000 entries"},
      {"a million levels",
       [playable](httplib::Response& res) {
         // Made as it is sent (about 190 MB): level i is {"id":i padded to 7 places, then the level.
         const std::string head = R"({"config_version":9,"levels_models":[)";
         const std::size_t count = 1'000'000, piece = 6 + 7 + playable.size() + 1;
         auto pieceAt = [=](std::size_t i) {
           std::string id = std::to_string(i + 1);
           return R"({"id":)" + std::string(7 - id.size(), ' ') + id + playable + (i + 1 < count ? "," : "]}");
         };
         res.set_content_provider(head.size() + count * piece + 1, "application/json",
                                  [=](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    std::string chunk = offset < head.size() ? head.substr(offset) : "";
                                    std::size_t at = offset + chunk.size() - head.size();
                                    for (std::size_t i = at / piece; i < count && chunk.size() < 65536; ++i) {
                                      chunk += pieceAt(i).substr(at - i * piece);
                                      at = (i + 1) * piece;
                                    }
                                    return sink.write(chunk.data(), chunk.size());
                                  });
       },
       "The configuration request failed: The answer is larger than 4194304 bytes"},
  };
  ConfigServer& backend = Backend();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.Serve(c.answer);
    DataFolder folder("hostile-backend");
    SeedPlayerAtLevelThree(folder);
    kp_test::LogLines log;
    PlayOnAndRelaunch(folder, 4, [&] { return log.Begins(c.logged); });
    EXPECT_EQ(folder.Read("config_data"), "") << "the answer was written to the device";
  }
}

// A backend that drops every cat kind: the answer can be played, so it is
// taken and stored, and a cat the player holds keeps a default kind (one of
// each resource) online, offline and on every later launch.
TEST(HostileBackend, AnAnswerWithoutCatKindsLeavesTheHeldCatsADefaultKind) {
  // The shipped configuration (the bot knows its levels' solutions) without its cat kinds.
  auto answer = nlohmann::ordered_json::parse(
      kp_test::ReadAll(std::filesystem::path(engine::AssetsRoot()) / "Resources/DataDefaults/config_data.txt"));
  answer["config_version"] = 9;
  answer["cats_models"] = nlohmann::ordered_json::array();
  Backend().Serve([body = answer.dump()](httplib::Response& res) { res.set_content(body, "application/json"); });
  DataFolder folder("no-cat-kinds");
  SeedPlayerAtLevelThree(folder);
  folder.Write("cat_data", CatOfKind(2));
  PlayOnAndRelaunch(folder, 4, [] { return ConfigRefresh::backendDataLoaded; });
  auto stored = folder.Record<ConfigDataModel>("config_data");
  ASSERT_TRUE(stored) << "the answer was not stored";
  EXPECT_EQ(stored->levels_models.size(), answer["levels_models"].size());
  EXPECT_TRUE(stored->cats_models.empty());
  auto kind = ConfigCatsContainer::Instance().GetCatConfigById(2);
  ASSERT_EQ(kind->cat_requirements_models.size(), 3u);
  EXPECT_EQ(kind->cat_requirements_models[2]->resource_id, 3);
}

}  // namespace
