#include "generate.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <thread>
#include <stdexcept>

#include "wav.h"

namespace soundtool {

namespace {

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings a late write error, such as a full disk, into the check below.
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, file);
}

// Clips are independent: they render side by side on a few threads, each into its own slot, so
// the output is the same as one after another. A failure is reported for the first clip in name order.
std::vector<Pcm> RenderAll(const std::vector<Clip>& clips) {
  std::vector<Pcm> out(clips.size());
  std::vector<std::exception_ptr> failed(clips.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < clips.size();) {
      try {
        out[i] = Render(clips[i]);
      } catch (...) {
        failed[i] = std::current_exception();
      }
    }
  };
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < std::min(threads, clips.size()); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
  return out;
}

}  // namespace

std::vector<ClipReport> Generate(const std::string& recipes, const std::filesystem::path& outDir) {
  // Every clip is read and rendered before any file is touched: a bad recipe leaves the old set whole.
  RecipeBook book = LoadRecipes(recipes);
  std::vector<Pcm> rendered = RenderAll(book.clips);

  std::filesystem::create_directories(outDir);
  // A clip that left the recipes leaves the folder too, so nothing stale is shipped.
  for (const auto& entry : std::filesystem::directory_iterator(outDir)) {
    const std::filesystem::path& file = entry.path();
    if (file.extension() != ".wav") continue;
    const bool known = std::any_of(book.clips.begin(), book.clips.end(),
                                   [&](const Clip& c) { return file.stem() == c.name; });
    if (!known) std::filesystem::remove(file);
  }
  std::vector<ClipReport> report;
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    const Clip& clip = book.clips[i];
    const Pcm& pcm = rendered[i];
    WriteFile(outDir / (clip.name + ".wav"), EncodeWav(pcm));
    report.push_back({clip.name, clip.kind, static_cast<double>(pcm.samples.size()) / pcm.sampleRate, Measure(pcm)});
  }
  return report;
}

}  // namespace soundtool
