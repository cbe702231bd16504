/*
 * Predicts how a modelled person fares on the levels and derives countdowns, star thresholds and
 * city gates from that. FactsOf measures a level, ModelSeconds turns the facts into a median time,
 * and a log-normal spread around it gives the odds of each star. ChooseTiming goes from odds to
 * seconds and OddsOf goes back. BalanceOf adds the odds up city by city, with the shelter's stars,
 * and lists broken promises. Timings must be in the configuration before ChooseGates runs, since
 * the gates come from the stars those timings yield. The text and the chart only present the
 * results.
 */
#include "balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace levelgen {

namespace {

// The standard normal distribution function. Using erfc directly keeps digits for very negative z,
// where 1 - erf would cancel to zero.
double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// The z with Φ(z) = p, by bisection: the same digits on every run.
double Quantile(double p) {
  double lo = -8, hi = 8;
  // 200 halvings of a range of 16 go past the precision of a double, so the result is settled well
  // before the end. A p beyond what ±8 covers gives that end of the range.
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (Phi(mid) < p ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The odds that a person of the model finishes within `seconds`.
double Within(const PlayModel& m, double median, double seconds) {
  // The logarithm needs a positive number, and no time at all means no chance. A limit equal to
  // the median gives ln 1 = 0 and odds of 0.5; with a median of 60, a spread of 0.4 and 90
  // seconds, Φ(1.01) is about 0.84.
  if (seconds <= 0) return 0;
  return Phi(std::log(seconds / median) / m.spread);
}

bool Timed(const PlayModel& m, int level) { return level >= m.firstTimedLevel; }

std::string Fixed(double v, int digits = 1) {
  char buf[32];
  // snprintf cuts the text at 31 characters, ample for the star counts, odds and minutes printed
  // here.
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// The expected run of the shelter over the levels, in order: cats come with
// three-star wins from level 4 on, resources with the level prizes the result
// screens credit (two stars or more), and a cat goes to a family as soon as
// one is held and its needs are met (cat kind 1, the round's). Each family pays
// the kind's points; each level-up pays the stars of the level reached.
struct Shelter {
  // A reference, so the configuration must outlive the Shelter.
  const ConfigDataModel& config;
  std::map<int, double> resources;
  // Fractions are meant: a level adds the odds of a cat, not a whole one. Two levels at 0.6 make
  // 1.2, which lets one cat go and leaves 0.2.
  double held = 0, given = 0;
  int level = 1;
  double savedOnLevel = 0;

  Shelter(const ConfigDataModel& c, const ResourcesModel& start) : config(c) {
    for (const auto& r : start.resources)
      if (r) resources[r->id] += r->count;
  }
  const ConfigHavenModel* Haven(int l) const {
    for (const auto& h : config.haven_models)
      if (h && h->level == l) return h.get();
    return nullptr;
  }
  const CatConfigModel* Kind() const {
    for (const auto& k : config.cats_models)
      if (k && k->cat_id == 1) return k.get();
    return nullptr;
  }
  // One level played: `cat` cats and `prizeShare` of the prizes. Returns the stars paid.
  double Play(const LevelModel& l, double cat, double prizeShare) {
    held += cat;
    for (const auto& p : l.prizes_models)
      if (p) resources[p->entity_id] += p->count * prizeShare;
    const CatConfigModel* kind = Kind();
    double stars = 0;
    for (;;) {
      // Each pass gives away one whole cat, so the loop ends when less than one is held or a need
      // is not met. Cats left over wait for the resources of later levels.
      if (held < 1) break;
      // The needs are all checked before anything is subtracted, so a family that cannot be served
      // in full costs nothing.
      bool ready = true;
      if (kind)
        for (const auto& need : kind->cat_requirements_models)
          if (need && resources[need->resource_id] < need->resource_count) ready = false;
      if (!ready) break;
      if (kind)
        for (const auto& need : kind->cat_requirements_models)
          if (need) resources[need->resource_id] -= need->resource_count;
      held -= 1;
      given += 1;
      // Without a record for cat kind 1 a family pays 5 stars and needs no resources.
      stars += kind ? kind->add_points : 5;
      const ConfigHavenModel* h = Haven(level);
      // With no record for the current level the capacity is 7: the seventh cat raises the level
      // and the count starts again at zero.
      if (++savedOnLevel >= (h ? h->level_capacity : 7)) {
        ++level;
        savedOnLevel = 0;
        // Looked up after the increment, so the prize is that of the level just reached. A level
        // without a record pays 10 stars.
        const ConfigHavenModel* reached = Haven(level);
        if (!reached)
          stars += 10;
        else
          for (const auto& p : reached->prize_models)
            if (p && p->entity_type == "stars") stars += p->count;
      }
    }
    return stars;
  }
};

}  // namespace

LevelFacts FactsOf(const LevelModel& level, const std::vector<engine::Vec2>& witness, int city, const BoardRules& rules) {
  LevelFacts f;
  f.id = level.id;
  f.city = city;
  const BoardState start = MakeBoardState(level, rules);
  f.cats = static_cast<int>(start.cats.size());
  f.ropes = static_cast<int>(start.ropes.size());
  f.crossings = CountRopesInCollision(start);
  // Cats and witness positions are paired by index, and a cat without a witness position is not
  // counted. The tolerance of 0.5 keeps small differences in position from counting as moves.
  for (std::size_t i = 0; i < start.cats.size() && i < witness.size(); ++i)
    if (engine::Vec2::Distance(start.cats[i], BoardPositionOfLevel(witness[i], rules)) > 0.5f) ++f.directMoves;
  return f;
}

double ModelMoves(const PlayModel& m, const LevelFacts& f) {
  return f.directMoves + m.extraMovesPerCrossing * f.crossings;
}

double ModelSeconds(const PlayModel& m, const LevelFacts& f) {
  // The cost of a move grows with the ropes per cat: 1.5 s plus 0.5 · 12 ropes / 8 cats is 2.25 s.
  // The product is a double before the division, so nothing is cut to whole numbers, and a board
  // without cats divides by 1.
  const double perMove = m.moveSeconds + m.moveSecondsPerRopePerCat * f.ropes / std::max(f.cats, 1);
  return m.thinkSeconds + m.thinkSecondsPerCrossing * f.crossings + ModelMoves(m, f) * perMove;
}

Timing ChooseTiming(const PlayModel& m, const LevelFacts& f) {
  const double t = ModelSeconds(m, f);
  const double three = f.city == 1 ? m.threeStarsFirstCity : m.threeStarsLater;
  // The inverse of Within: the seconds met with odds p. At p = 0.5 the quantile is about 0 and the
  // window is the median itself.
  auto window = [&](double p) { return t * std::exp(m.spread * Quantile(p)); };
  Timing out;
  // With a median of 60, a spread of 0.4 and odds of 0.9, the window is 100.2 s and the countdown
  // 101. Rounding up keeps the odds of one star from falling below the promise.
  out.capacity = static_cast<int>(std::ceil(window(m.oneStar)));
  // Thresholds are seconds left, so each is the countdown less its window: windows of 60 and 79
  // under 101 give 41, 22 and 0. They descend only if the odds asked for fall from one star to
  // three. The last is 0 because finishing within the countdown earns the first star.
  out.thresholds = {out.capacity - static_cast<int>(std::lround(window(three))),
                    out.capacity - static_cast<int>(std::lround(window(m.twoStars))), 0};
  return out;
}

LevelOdds OddsOf(const PlayModel& m, const LevelFacts& f, const LevelModel& level) {
  LevelOdds o;
  if (!Timed(m, level.id)) return o;  // no running timer, or the tutorial's first win: three stars
  const double t = ModelSeconds(m, f);
  std::vector<int> th = level.time_limit_config;
  // Sorted on a copy, so the order in the configuration neither matters nor changes. With 101 and
  // {41, 22, 0} the loop tests 101, 79 and 60 seconds; a star without a threshold gets odds 0.
  std::sort(th.begin(), th.end(), std::greater<>());
  // Stars count the thresholds the time left still reaches: i + 1 stars take
  // the (i + 1)-th lowest threshold, met when the time used is within the
  // countdown less that threshold.
  for (std::size_t i = 0; i < 3; ++i)
    o.atLeast[i] = i < th.size() ? Within(m, t, level.time_capacity - th[th.size() - 1 - i]) : 0;
  return o;
}

Balance BalanceOf(const PlayModel& m, const ConfigDataModel& config, const std::vector<LevelFacts>& facts,
                  const ResourcesModel& start) {
  Balance b;
  b.facts = facts;
  // Two shelters run side by side from the same start, one fed by the model's odds and one by the
  // careless player.
  Shelter model(config, start), careless(config, start);
  double modelLevels = 0, carelessLevels = 0, modelShelter = 0, carelessShelter = 0;
  std::map<int, const LevelFacts*> byId;
  // The pointers refer into `facts`, which outlives the map. If an id occurs twice, the later
  // entry is used.
  for (const auto& f : facts) byId[f.id] = &f;
  for (const auto& city : config.city_models) {
    if (!city) continue;
    CityBalance c;
    c.id = city->id;
    c.needStars = city->need_stars;
    // Taken before this city's levels are added, because a gate is judged by what the player holds
    // on arrival.
    const double carelessBefore = carelessLevels + carelessShelter;
    for (int id : city->levels_ids) {
      const LevelModel* level = nullptr;
      for (const auto& l : config.levels_models)
        if (l && l->id == id) level = l.get();
      auto fit = byId.find(id);
      if (!level || fit == byId.end()) {
        // The level is reported and left out of the sums, so the city's totals are then too low.
        b.problems.push_back("level " + std::to_string(id) + ": no record or no facts");
        continue;
      }
      const LevelFacts& f = *fit->second;
      const LevelOdds o = OddsOf(m, f, *level);
      b.odds.push_back(o);
      c.levelStars += o.Expected();
      c.threeStarLevels += o.atLeast[2];
      c.twoStarLevels += o.atLeast[1];
      c.minutes += ModelSeconds(m, f) / 60;
      const bool cats = id >= 4;
      // The odds of three stars serve as the expected number of cats, and the odds of two or more
      // as the share of the prizes. Both are 0 below level 4.
      c.shelterStars += model.Play(*level, cats ? o.atLeast[2] : 0, cats ? o.atLeast[1] : 0);
      const bool timed = Timed(m, id);
      carelessLevels += timed ? m.carelessStars : 3;
      // A careless player brings cats only from untimed levels. On timed ones the mean lies
      // between 1 and 2 stars, so carelessStars - 1 is the share of two-star wins: 1.4 means 0.4
      // of the prizes.
      carelessShelter += careless.Play(*level, cats && !timed ? 1 : 0, cats ? (timed ? m.carelessStars - 1 : 1) : 0);
      // The promises of the windows.
      if (timed) {
        const double three = c.id == 1 ? m.threeStarsFirstCity : m.threeStarsLater;
        // Checked in both directions, so a window that is too generous is reported as well. The
        // two-star check below looks only for odds that are too low.
        if (std::fabs(o.atLeast[2] - three) > 0.08)
          b.problems.push_back("level " + std::to_string(id) + ": three stars at odds " + Fixed(o.atLeast[2], 2) +
                               ", the model promises " + Fixed(three, 2));
        if (o.atLeast[1] < m.twoStars - 0.03)
          b.problems.push_back("level " + std::to_string(id) + ": two stars at odds " + Fixed(o.atLeast[1], 2));
      }
    }
    // The gate of this city against what the players hold when they reach it.
    if (c.id > 1) {
      // A gate has to lie above the careless total and at or below the model's level stars. The
      // model's shelter stars are left out here, so they remain a reserve.
      if (c.needStars > modelLevels)
        b.problems.push_back("city " + std::to_string(c.id) + ": its gate " + std::to_string(c.needStars) +
                             " is above the model's level stars before it (" + Fixed(modelLevels) + ")");
      if (c.needStars <= carelessBefore)
        b.problems.push_back("city " + std::to_string(c.id) + ": a careless player reaches its gate " +
                             std::to_string(c.needStars) + " on the first pass (" + Fixed(carelessBefore) + ")");
    }
    // Added after the gate checks, so that a city's own stars do not help to open it.
    modelLevels += c.levelStars;
    modelShelter += c.shelterStars;
    c.total = modelLevels + modelShelter;
    c.carelessTotal = carelessLevels + carelessShelter;
    b.cities.push_back(c);
  }
  return b;
}

std::vector<int> ChooseGates(const PlayModel& m, const ConfigDataModel& config, const std::vector<LevelFacts>& facts,
                             const ResourcesModel& start) {
  // Only the level stars are used. The gates already in the configuration affect the listed
  // problems but not these numbers.
  const Balance b = BalanceOf(m, config, facts, start);
  std::vector<int> gates;
  double levels = 0;
  for (const auto& c : b.cities) {
    // The first city is open to everyone. Later gates take the stars earned before the city and
    // round down, so a share of 0.8 of 27.4 stars gives 21. Null cities are skipped by BalanceOf
    // and get no entry.
    gates.push_back(gates.empty() ? 0 : static_cast<int>(std::floor(m.gateShare * levels)));
    levels += c.levelStars;
  }
  return gates;
}

std::string BalanceText(const PlayModel& m, const Balance& b) {
  std::ostringstream t;
  // The prose restates rules coded in Shelter, OddsOf and ChooseTiming, and only the numbers are
  // filled in. A change to those rules has to be made here too.
  t << "## Balance\n\n"
       "Chosen by the level tool from a model of a person's play (`play_model` in `content/levels/game.json`;\n"
       "`levelgen balance` prints this table for any configuration). For a timed level with n cats, r ropes,\n"
       "c ropes in collision at the start and d cats the witness moves, the model's median time is\n\n"
       "    T = think + think_per_crossing · c + (d + extra_moves_per_crossing · c) · (move + move_per_rope_per_cat · r / n)\n\n"
       "with think = " << m.thinkSeconds << " s, think_per_crossing = " << m.thinkSecondsPerCrossing
    << " s, extra_moves_per_crossing = " << m.extraMovesPerCrossing << ", move = " << m.moveSeconds
    << " s and move_per_rope_per_cat = " << m.moveSecondsPerRopePerCat
    << " s. A person's time spreads around T by a log-normal\nfactor exp(" << m.spread
    << " · Z), so a window of W seconds is met with the odds Φ(ln(W / T) / " << m.spread
    << "). The countdown\nis the window met at odds " << m.oneStar << ", two stars at " << m.twoStars
    << ", three stars at " << m.threeStarsFirstCity << " in city 1 and " << m.threeStarsLater
    << " later;\nthe thresholds are the countdown less each window, in whole seconds. Levels 1 to "
    << m.firstTimedLevel - 1
    << " keep their own timer\n(1 to 3 run none, the first win of level 4 counts three stars).\n\n"
       "The shelter: three-star wins from level 4 on bring a cat, the result screens credit the level prizes\n"
       "on two stars or more, a cat goes to a family as soon as it is held and its needs are met, paying its\n"
       "kind's points, and each shelter level-up pays the stars of the level reached (the configuration's).\n"
       "A city's gate is "
    << m.gateShare
    << " of the model's expected level stars before it: a player of the model opens every city on\n"
       "the first pass with the shelter's stars to spare, while a careless player ("
    << m.carelessStars
    << " stars a timed level,\nshelter included) must go back and replay. The chart: [levels_balance.svg](levels_balance.svg).\n"
       "`levelgen play --speed S` lets the bot play each city on the real game from a fresh start at its first\n"
       "level (arriving with the model's stars) and prints its stars beside the model's.\n\n"
       "| city | gate | 3★ levels | 2★+ levels | level stars | shelter stars | model total | careless total | play, min |\n"
       "| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
  for (const auto& c : b.cities)
    t << "| " << c.id << " | " << c.needStars << " | " << Fixed(c.threeStarLevels) << " | " << Fixed(c.twoStarLevels)
      << " | " << Fixed(c.levelStars) << " | " << Fixed(c.shelterStars) << " | " << Fixed(c.total) << " | "
      << Fixed(c.carelessTotal) << " | " << Fixed(c.minutes) << " |\n";
  return t.str();
}

std::string BalanceChart(const PlayModel& m, const ConfigDataModel& config, const Balance& b) {
  const double W = 1200, left = 60, right = 20, top = 40, h1 = 300, gap = 50, h2 = 140, bottom = 40;
  const double H = top + h1 + gap + h2 + bottom;
  const std::size_t n = b.facts.size();
  // The starting values here and for maxCount keep both scales above zero, so the divisions below
  // hold for empty boards.
  double maxSeconds = 10;
  int maxCount = 5;
  for (const auto& l : config.levels_models)
    if (l) maxSeconds = std::max(maxSeconds, static_cast<double>(l->time_capacity));
  for (const auto& f : b.facts) maxCount = std::max({maxCount, f.ropes, f.cats, f.crossings});
  // Rounded up to a whole grid step, so the top line falls on the edge: 101 becomes 120.
  maxSeconds = std::ceil(maxSeconds / 30) * 30;
  // Each level has an equal slot and is drawn at its middle. With 100 levels a slot is 11.2 wide
  // and the first centre is at 65.6.
  auto x = [&](std::size_t i) { return left + (W - left - right) * (static_cast<double>(i) + 0.5) / static_cast<double>(n); };
  // SVG's y grows downwards, hence the 1 - share: with a maximum of 120, 0 s is at 340, 60 s at
  // 190 and 120 s at 40.
  auto ySec = [&](double s) { return top + h1 * (1 - s / maxSeconds); };
  auto yCount = [&](double c) { return top + h1 + gap + h2 * (1 - c / maxCount); };
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
    << " " << H << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
    << "<rect width=\"100%\" height=\"100%\" fill=\"#FFFBF3\"/>\n"
    << "<text x=\"" << left << "\" y=\"24\" font-size=\"15\" fill=\"#4A2D20\">Seconds a level takes the model, "
       "against its star windows</text>\n";
  // City bands, each from the city's first level, and grid.
  for (const auto& city : config.city_models) {
    if (!city || city->levels_ids.empty()) continue;
    const auto at = std::find_if(b.facts.begin(), b.facts.end(),
                                 [&](const LevelFacts& f) { return f.id == city->levels_ids.front(); });
    if (at == b.facts.end()) continue;
    const std::size_t i = static_cast<std::size_t>(at - b.facts.begin());
    // Half a slot left of the centre, so the line falls between two levels. A city whose first
    // level has no facts gets no line.
    const double x0 = x(i) - (W - left - right) / static_cast<double>(n) / 2;
    s << "<line x1=\"" << x0 << "\" y1=\"" << top << "\" x2=\"" << x0 << "\" y2=\"" << top + h1 + gap + h2
      << "\" stroke=\"#F3DDBE\"/>\n<text x=\"" << x0 + 4 << "\" y=\"" << top + 14 << "\" fill=\"#6B4430\">city "
      << city->id << "</text>\n";
  }
  for (double v = 0; v <= maxSeconds; v += 30)
    s << "<text x=\"" << left - 6 << "\" y=\"" << ySec(v) + 4 << "\" text-anchor=\"end\" fill=\"#6B4430\">" << v
      << "</text>\n<line x1=\"" << left << "\" y1=\"" << ySec(v) << "\" x2=\"" << W - right << "\" y2=\"" << ySec(v)
      << "\" stroke=\"#F3DDBE\" stroke-dasharray=\"3 3\"/>\n";
  // The star windows as bars: countdown (one star), two stars, three stars.
  const double bar = std::max(1.0, (W - left - right) / static_cast<double>(n) - 1);
  // Bars are paired with facts by position, not by id, so both lists must be in the same order for
  // the bars to match the curves.
  for (std::size_t i = 0; i < n && i < config.levels_models.size(); ++i) {
    const LevelModel& l = *config.levels_models[i];
    std::vector<int> th = l.time_limit_config;
    std::sort(th.begin(), th.end(), std::greater<>());
    // With three thresholds these are the windows OddsOf tests, widest first. Later shapes cover
    // earlier ones in SVG, so this order leaves a strip of each colour visible.
    const double windows[3] = {static_cast<double>(l.time_capacity),
                               th.size() >= 2 ? static_cast<double>(l.time_capacity - th[1]) : 0,
                               th.size() >= 1 ? static_cast<double>(l.time_capacity - th[0]) : 0};
    const char* colours[3] = {"#FFE98E", "#FFCB3D", "#E39A1C"};
    for (int k = 0; k < 3; ++k)
      s << "<rect x=\"" << x(i) - bar / 2 << "\" y=\"" << ySec(windows[k]) << "\" width=\"" << bar << "\" height=\""
        << ySec(0) - ySec(windows[k]) << "\" fill=\"" << colours[k] << "\"/>\n";
  }
  // `value` picks the number from the facts and `y` scales it, so one helper serves both halves of
  // the chart.
  auto line = [&](const char* colour, auto value, auto y, double width) {
    s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << width << "\" points=\"";
    for (std::size_t i = 0; i < n; ++i) s << x(i) << "," << y(value(b.facts[i])) << " ";
    s << "\"/>\n";
  };
  // Untimed levels are drawn at zero, as the model's time is not held against a window there.
  line("#4A2D20", [&](const LevelFacts& f) { return Timed(m, f.id) ? ModelSeconds(m, f) : 0.0; }, ySec, 2);
  // The board's size below.
  s << "<text x=\"" << left << "\" y=\"" << top + h1 + gap - 10 << "\" font-size=\"15\" fill=\"#4A2D20\">Cats, ropes "
       "and ropes in collision at the start</text>\n";
  for (int v = 0; v <= maxCount; v += 10)
    s << "<text x=\"" << left - 6 << "\" y=\"" << yCount(v) + 4 << "\" text-anchor=\"end\" fill=\"#6B4430\">" << v
      << "</text>\n";
  line("#4C98C8", [](const LevelFacts& f) { return static_cast<double>(f.cats); }, yCount, 1.5);
  line("#8670BD", [](const LevelFacts& f) { return static_cast<double>(f.ropes); }, yCount, 1.5);
  line("#C94B44", [](const LevelFacts& f) { return static_cast<double>(f.crossings); }, yCount, 1.5);
  // Legend.
  const struct {
    const char* colour;
    const char* text;
  } legend[] = {{"#FFE98E", "countdown (1★)"}, {"#FFCB3D", "2★ window"},  {"#E39A1C", "3★ window"},
                {"#4A2D20", "model's median time"}, {"#4C98C8", "cats"}, {"#8670BD", "ropes"},
                {"#C94B44", "start crossings"}};
  double lx = left;
  for (const auto& e : legend) {
    s << "<rect x=\"" << lx << "\" y=\"" << H - 22 << "\" width=\"12\" height=\"12\" fill=\"" << e.colour
      << "\"/><text x=\"" << lx + 16 << "\" y=\"" << H - 12 << "\" fill=\"#4A2D20\">" << e.text << "</text>\n";
    // size() counts bytes, and the star takes three in UTF-8, so such labels get a little more
    // room than they need: "cats" advances by 62.
    lx += 30 + 8 * static_cast<double>(std::string(e.text).size());
  }
  s << "<text x=\"" << W - right << "\" y=\"" << H - 12 << "\" text-anchor=\"end\" fill=\"#6B4430\">level 1 … "
    << n << "</text>\n</svg>\n";
  return s.str();
}

}  // namespace levelgen
