#include "generate.h"

#include <algorithm>
#include <fstream>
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
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, file);
}

}  // namespace

std::vector<ClipReport> Generate(const std::string& recipes, const std::filesystem::path& outDir) {
  // Every clip is read and rendered before any file is touched: a bad recipe leaves the old set whole.
  RecipeBook book = LoadRecipes(recipes);
  std::vector<Pcm> rendered;
  for (const Clip& clip : book.clips) rendered.push_back(Render(clip));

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
