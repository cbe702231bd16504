#include <gtest/gtest.h>

#include <unistd.h>
#include <zstd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/scene.h"
#include "engine/res/assets.h"
#include "engine/res/resources.h"
#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/raster_disk_cache.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/viewport.h"

namespace fs = std::filesystem;

namespace {

// A 360 × 640 target (canvas scale 0.5) showing one SVG picture, drawn by a
// renderer whose pictures are kept in `cache`.
class PictureCache : public ::testing::Test {
 protected:
  static constexpr int kW = 360, kH = 640;

  PictureCache() : dir_(fs::temp_directory_path() / ("kp-picture-cache-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    cache_ = (dir_ / "cache").string();
    WritePicture("#d02030");
    // Resource folders without pictures: a window's renderer prepares every
    // picture under them, and only the test's own should be made here.
    assetsBefore_ = engine::AssetsRoot();
    engine::SetAssetsRoot(dir_.string());
    engine::SetGeneratedAssetsRoot(dir_.string());
  }
  ~PictureCache() override {
    engine::SetAssetsRoot(assetsBefore_);
    engine::SetGeneratedAssetsRoot("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void WritePicture(const std::string& colour) {
    std::ofstream(dir_ / "pic.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50">)"
                                    << R"(<rect x="0" y="0" width="50" height="50" fill=")" << colour << R"("/>)"
                                    << R"(<rect x="50" y="0" width="50" height="50" fill="#2040d0"/></svg>)";
  }

  struct Run {
    sdl::SdlRenderer::Stats stats;
    std::vector<std::uint8_t> pixels;
    bool sharpOnFirstFrame = false;  // the first frame drew the kept raster, no stand-in
  };
  // One launch: a fresh runtime, sprite and renderer draw the picture at `size` design units.
  Run Launch(engine::Vec2 size, bool async = false) {
    sdl::OffscreenTarget target(kW, kH);
    engine::Runtime::Options ro;
    ro.screen = {kW, kH};
    engine::Runtime runtime(std::move(ro));
    sdl::SdlRenderer::Options o;
    o.background = {0, 0, 0, 255};
    o.target = target.surface();
    o.pictureCacheFolder = cache_;
    o.asyncPictures = async;
    sdl::SdlRenderer renderer(target.renderer(), o);
    renderer.SetViewport(sdl::ComputeViewport(kW, kH));
    engine::GameObject& obj = runtime.scene().CreateObject("Picture");
    obj.transform().anchorMin = obj.transform().anchorMax = {0, 0};
    obj.transform().anchoredPosition = {360, 640};
    obj.transform().sizeDelta = size;
    auto* img = obj.AddComponent<engine::Image>();
    img->sprite = std::make_shared<engine::Sprite>("Test/pic", (dir_ / "pic.svg").string(), engine::Vec2{100, 50}, true);
    Run run;
    renderer.Render(runtime.scene());
    run.sharpOnFirstFrame = renderer.stats().rasterisations == 0;
    if (async) {
      renderer.FinishPictures();
      renderer.Render(runtime.scene());
    }
    target.Flush();
    run.stats = renderer.stats();
    SDL_Surface* s = target.surface();
    const auto* px = static_cast<const std::uint8_t*>(s->pixels);
    run.pixels.assign(px, px + static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h));
    return run;
  }
  std::string Entry(int w, int h) const { return sdl::RasterDiskCache(cache_, "").FileFor("Test/pic", w, h); }

  fs::path dir_;
  std::string cache_, assetsBefore_;
};

// The picture drawn at 200 × 100 design units is a 100 × 50 raster here.
constexpr engine::Vec2 kSize{200, 100};

TEST_F(PictureCache, ALaterLaunchReadsTheRasterBackAndDrawsTheSamePixels) {
  const Run first = Launch(kSize);
  EXPECT_EQ(first.stats.rasterisations, 1u);
  EXPECT_EQ(first.stats.pictureDiskReads, 0u);
  ASSERT_TRUE(fs::exists(Entry(100, 50)));
  const Run second = Launch(kSize);
  EXPECT_EQ(second.stats.rasterisations, 0u);
  EXPECT_EQ(second.stats.pictureDiskReads, 1u);
  EXPECT_EQ(second.pixels, first.pixels);

  // With workers the first frame already draws the kept raster, sharp.
  const Run async = Launch(kSize, true);
  EXPECT_TRUE(async.sharpOnFirstFrame);
  EXPECT_EQ(async.stats.rasterisations, 0u);
  EXPECT_EQ(async.pixels, first.pixels);
}

TEST_F(PictureCache, ADamagedEntryIsMadeAgainAndReplaced) {
  const Run made = Launch(kSize);
  const std::string file = Entry(100, 50);
  std::string kept;
  {
    std::ifstream in(file, std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(kept.size(), 80u);
  // Each way a file can go wrong: cut short, grown, a bit flipped in the
  // header's magic, its sizes, its packed length, or the packed pixels.
  const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damage = {
      {"empty", [](std::string) { return std::string(); }},
      {"truncated", [](std::string s) { return s.substr(0, s.size() / 2); }},
      {"one byte short", [](std::string s) { return s.substr(0, s.size() - 1); }},
      {"grown", [](std::string s) { return s + "x"; }},
      {"magic", [](std::string s) { s[0] ^= 1; return s; }},
      {"raster width", [](std::string s) { s[8 + 8 + 8 + 8] ^= 1; return s; }},
      {"packed length", [](std::string s) { s[8 + 8 + 8 + 20] ^= 1; return s; }},
      {"packed pixels", [](std::string s) { s[s.size() - 3] ^= 0x40; return s; }},
  };
  for (const auto& [name, spoil] : damage) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << spoil(kept);
    const Run again = Launch(kSize);
    EXPECT_EQ(again.stats.rasterisations, 1u) << name;
    EXPECT_EQ(again.stats.pictureDiskReads, 0u) << name;
    EXPECT_EQ(again.pixels, made.pixels) << name;
    const Run after = Launch(kSize);
    EXPECT_EQ(after.stats.rasterisations, 0u) << name << ": the remade entry replaces the damaged one";
  }
}

TEST_F(PictureCache, AChangedPictureOrSizeIsAMiss) {
  const Run red = Launch(kSize);
  WritePicture("#20d040");
  const Run green = Launch(kSize);
  EXPECT_EQ(green.stats.rasterisations, 1u);
  EXPECT_EQ(green.stats.pictureDiskReads, 0u);
  EXPECT_NE(green.pixels, red.pixels);
  EXPECT_EQ(Launch(kSize).pixels, green.pixels);

  const Run bigger = Launch({300, 150});
  EXPECT_EQ(bigger.stats.rasterisations, 1u);
  EXPECT_EQ(bigger.stats.pictureDiskReads, 0u);
  EXPECT_TRUE(fs::exists(Entry(150, 75)));
  EXPECT_EQ(Launch(kSize).stats.pictureDiskReads, 1u) << "the first size's entry stays";
}

TEST_F(PictureCache, ALaunchThatGotItsPicturesInSweepsTheFolderOfEntriesNoLongerDrawn) {
  // Entries of two sizes; then a launch that draws only the first.
  Launch({300, 150});
  Launch(kSize);
  const std::string old = Entry(150, 75), kept = Entry(100, 50);
  ASSERT_TRUE(fs::exists(old));
  // Leftovers of a writer stopped half-way (one long ago, one at work now)
  // and a file that is not the cache's own.
  const std::string stale = kept + ".tmp00000000deadbeef", busy = old + ".tmp0000000012345678";
  const std::string foreign = cache_ + "/notes.txt", lookalike = cache_ + "/0123456789abcdef-1x1.rasterx";
  for (const std::string& f : {stale, busy, foreign, lookalike}) std::ofstream(f) << "x";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  fs::last_write_time(busy, fs::file_time_type::clock::now() - std::chrono::seconds(50));

  // An offscreen launch (no workers, nothing prepared) knows too little of
  // what is drawn: it sweeps nothing.
  Launch(kSize);
  EXPECT_TRUE(fs::exists(old));
  const Run swept = Launch(kSize, true);
  EXPECT_EQ(swept.stats.rasterisations, 0u);
  EXPECT_TRUE(fs::exists(kept)) << "in use";
  EXPECT_FALSE(fs::exists(old)) << "a size no longer drawn";
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(busy)) << "a writer may still be at work on it";
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(lookalike));
  EXPECT_EQ(Launch(kSize).stats.pictureDiskReads, 1u) << "the entry in use still reads back";
  // The size swept away is made again when it is drawn again.
  EXPECT_EQ(Launch({300, 150}).stats.rasterisations, 1u);
}

TEST_F(PictureCache, APictureDrawnInTilesKeepsEachTileAndReadsThemBack) {
  // 1600 × 640 design units are 800 × 320 pixels here, centred on the
  // 360-pixel screen: four columns of 256, of which the first three show.
  constexpr engine::Vec2 kWide{1600, 640};
  const Run first = Launch(kWide);
  EXPECT_EQ(first.stats.tileTextures, 3u);
  EXPECT_EQ(first.stats.rasterisations, 3u) << "offscreen runs make only the tiles they draw";
  const Run second = Launch(kWide);
  EXPECT_EQ(second.stats.rasterisations, 0u);
  EXPECT_EQ(second.stats.pictureDiskReads, 3u);
  EXPECT_EQ(second.pixels, first.pixels);
  // A damaged tile is made again, never trusted; the others read back.
  std::vector<fs::path> tiles;
  for (const auto& f : fs::directory_iterator(cache_)) tiles.push_back(f.path());
  ASSERT_EQ(tiles.size(), 3u);
  std::ofstream(tiles[1], std::ios::binary | std::ios::trunc) << "KPRAST01 not a raster";
  const Run third = Launch(kWide);
  EXPECT_EQ(third.stats.rasterisations, 1u);
  EXPECT_EQ(third.stats.pictureDiskReads, 2u);
  EXPECT_EQ(third.pixels, first.pixels);
}

TEST(RasterDiskCache, AnEntryOfAnotherRasteriserOrAnotherContentIsAMiss) {
  const fs::path dir = fs::temp_directory_path() / ("kp-raster-cache-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const sdl::RasterDiskCache a(dir.string(), "rasteriser 1"), b(dir.string(), "rasteriser 2");
  // A clear 2 × 1 raster, packed.
  const std::uint8_t pixels[8] = {};
  std::vector<std::uint8_t> frame(ZSTD_compressBound(sizeof pixels));
  frame.resize(ZSTD_compress(frame.data(), frame.size(), pixels, sizeof pixels, 1));
  sdl::RasterDiskCache::Raster r{2, 1, false, true, std::make_shared<const std::vector<std::uint8_t>>(frame)};
  ASSERT_TRUE(a.Write("P", "<svg/>", 2, 1, r));
  const auto hit = a.Read("P", "<svg/>", 2, 1);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->w, 2);
  EXPECT_TRUE(hit->clear);
  EXPECT_EQ(*hit->packed, frame);
  EXPECT_FALSE(b.Read("P", "<svg/>", 2, 1));
  EXPECT_FALSE(a.Read("P", "<svg />", 2, 1));
  EXPECT_FALSE(a.Read("P", "<svg/>", 1, 2));
  EXPECT_FALSE(a.Read("Q", "<svg/>", 2, 1));
  EXPECT_FALSE(sdl::RasterDiskCache("", "rasteriser 1").Read("P", "<svg/>", 2, 1)) << "no folder: off";
  fs::remove_all(dir);
}

}  // namespace
