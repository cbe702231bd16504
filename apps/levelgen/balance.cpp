/*
 * Models how long a person takes on each level and which stars and cats follow, then derives level
 * timings and city gates and reports them as text and SVG. A level's facts give a median time, and
 * a log-normal spread around it turns time windows into odds and odds into windows. BalanceOf runs
 * the cities in order for several kinds of player, each with a shelter whose state carries over
 * from level to level, and collects broken promises as problems instead of failing. ChooseGates
 * and the report functions work from its result. Expected values are used throughout in place of
 * random draws.
 */
#include "balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "measure.h"

namespace levelgen {

namespace {

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// The z with Φ(z) = p, by bisection: the same digits on every run.
double Quantile(double p) {
  // Phi only rises, so each step keeps the half that holds p; 200 halvings are more than a double
  // can resolve. Odds of 0 and 1 have no finite z and end at about -8 and 8.
  double lo = -8, hi = 8;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (Phi(mid) < p ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The odds that a person of the model finishes within `seconds`.
double Within(const PlayModel& m, double median, double seconds) {
  // No time means no odds, and the logarithm below needs a positive argument. A window equal to
  // the median gives 0.5; with a spread of 0.5, twice the median gives Φ(ln 2 / 0.5) = Φ(1.39),
  // about 0.92.
  if (seconds <= 0) return 0;
  return Phi(std::log(seconds / median) / m.spread);
}

bool Timed(const PlayModel& m, int level) { return level >= m.firstTimedLevel; }

std::string Fixed(double v, int digits = 1) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// The run of the shelter over the levels, in order, for a player who wins
// three stars with the odds `cat` and two or more with `prizeShare`: a cat of
// the level's kind arrives each time the three-star odds add up to a whole
// cat (from level 4 on), when the shelter has a free slot; the level prizes
// come at their expected value; held resources go, whole units at a time, to
// the waiting cats in the order they came, and a cat whose needs are met goes
// to a family, paying its kind's points; each level-up pays the stars of the
// level reached (the configuration's).
struct Shelter {
  const ConfigDataModel& config;
  std::map<int, double> resources;
  // given counts the units handed over so far by resource id; kind is null when the level names a
  // kind the configuration lacks.
  struct Waiting {
    const CatConfigModel* kind = nullptr;
    std::map<int, int> given;
  };
  std::vector<Waiting> waiting;
  int level = 1;
  double savedOnLevel = 0, due = 0;

  Shelter(const ConfigDataModel& c, const ResourcesModel& start) : config(c) {
    for (const auto& r : start.resources)
      if (r) resources[r->id] += r->count;
  }
  // Null when the configuration has no such level; Play then falls back to 6 slots, a capacity of
  // 7 and 10 stars.
  const ConfigHavenModel* Haven(int l) const {
    for (const auto& h : config.haven_models)
      if (h && h->level == l) return h.get();
    return nullptr;
  }
  const CatConfigModel* Kind(int id) const {
    for (const auto& k : config.cats_models)
      if (k && k->cat_id == id) return k.get();
    return nullptr;
  }
  // One level played. Returns the stars the shelter paid.
  double Play(const LevelModel& l, double cat, double prizeShare, ShelterPoint* point = nullptr) {
    // Credited before the cats are served, so a level's own prizes can finish a cat.
    for (const auto& p : l.prizes_models)
      if (p) resources[p->entity_id] += p->count * prizeShare;
    if (point) point->id = l.id;
    due += cat;
    // At odds of 0.4 due runs 0.4, 0.8, 1.2: the third level brings a cat and 0.2 stays. The
    // margin accepts sums that miss a whole cat by rounding error alone. With odds of at most 1,
    // one arrival a level is enough.
    if (due >= 1 - 1e-9) {
      // Taken off even if the shelter turns out full: a cat turned away is lost, not put off.
      due -= 1;
      const ConfigHavenModel* h = Haven(level);
      // Cats served by this level leave further down, so they still fill their slots here.
      if (static_cast<int>(waiting.size()) + 1 > (h ? h->slots_count : 6)) {
        if (point) point->turnedAway = true;
      } else {
        waiting.push_back({Kind(l.cat_id), {}});
        if (point) point->arrived = true;
      }
    }
    double stars = 0;
    // No increment in the header: after an erase the next cat stands at i.
    for (std::size_t i = 0; i < waiting.size();) {
      Waiting& w = waiting[i];
      bool ready = true;
      // A cat of unknown kind has no needs, so it leaves at once and pays 5 points below.
      if (w.kind)
        for (const auto& need : w.kind->cat_requirements_models) {
          if (!need) continue;
          int& given = w.given[need->resource_id];
          const int units = static_cast<int>(std::floor(resources[need->resource_id] + 1e-9));
          // Holding 2.7 with 3 needed and 1 given, units is 2, both are spent and 0.7 stays. The
          // max keeps clamp's upper bound from falling below its lower one, which clamp does not
          // allow.
          const int spend = std::clamp(need->resource_count - given, 0, std::max(units, 0));
          given += spend;
          resources[need->resource_id] -= spend;
          // Spending goes on after one need is found short, so an early cat may hold units that a
          // later cat waits for.
          ready = ready && given >= need->resource_count;
        }
      if (!ready) {
        ++i;
        continue;
      }
      // w refers to an element of waiting, so its points are read before the erase.
      stars += w.kind ? w.kind->add_points : 5;
      waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      const ConfigHavenModel* h = Haven(level);
      if (++savedOnLevel >= (h ? h->level_capacity : 7)) {
        ++level;
        savedOnLevel = 0;
        const ConfigHavenModel* reached = Haven(level);
        if (!reached)
          stars += 10;
        else
          for (const auto& p : reached->prize_models)
            if (p && p->entity_type == "stars") stars += p->count;
      }
    }
    if (point) {
      for (int r = 1; r <= 3; ++r) point->resources[r - 1] = resources[r];
      point->waiting = static_cast<int>(waiting.size());
      // Short means a whole unit is lacking, so 0.7 held counts as none.
      for (const auto& w : waiting)
        if (w.kind)
          for (const auto& need : w.kind->cat_requirements_models)
            if (need && w.given.count(need->resource_id) && w.given.at(need->resource_id) < need->resource_count &&
                resources[need->resource_id] < 1)
              point->short_ = true;
    }
    return stars;
  }
};

}  // namespace

LevelFacts FactsOf(const LevelModel& level, const std::vector<engine::Vec2>& witness, int city, const BoardRules& rules) {
  LevelFacts f;
  f.id = level.id;
  f.city = city;
  f.catKind = level.cat_id;
  const BoardState start = MakeBoardState(level, rules);
  f.cats = static_cast<int>(start.cats.size());
  f.ropes = static_cast<int>(start.ropes.size());
  f.crossings = CountRopesInCollision(start);
  f.visiblePairs = VisibleCrossings(start);
  std::vector<engine::Vec2> solved;
  for (const auto& w : witness) solved.push_back(BoardPositionOfLevel(w, rules));
  const MoveBounds moves = MoveBoundsOf(start, solved);
  f.movesLower = moves.lower;
  f.movesUpper = moves.upper;
  return f;
}

namespace {

double PerMove(const PlayModel& m, const LevelFacts& f) {
  return m.moveSeconds + m.moveSecondsPerRopePerCat * f.ropes / std::max(f.cats, 1);
}
double Thinking(const PlayModel& m, const LevelFacts& f) {
  return m.thinkSeconds + m.thinkSecondsPerPair * f.visiblePairs;
}

}  // namespace

double ModelMoves(const PlayModel& m, const LevelFacts& f) { return f.Moves() + m.extraMovesPerPair * f.visiblePairs; }

// T, the median time of the model's person. With 4 s of thinking, 3 moves, 1 extra move and 1.5 s
// a move it is 4 + 4 · 1.5 = 10 s.
double ModelSeconds(const PlayModel& m, const LevelFacts& f) { return Thinking(m, f) + ModelMoves(m, f) * PerMove(m, f); }

// G, the same sum without the extra moves: 4 + 3 · 1.5 = 8.5 s in that example.
double GoodSeconds(const PlayModel& m, const LevelFacts& f) { return Thinking(m, f) + f.Moves() * PerMove(m, f); }

Timing ChooseTiming(const PlayModel& m, const LevelFacts& f) {
  const double t = ModelSeconds(m, f), g = GoodSeconds(m, f);
  const double three = f.city == 1 ? m.threeStarsFirstCity : m.threeStarsLater;
  // The inverse of Within: the window that is met with odds p.
  auto window = [&](double median, double p) { return median * std::exp(m.spread * Quantile(p)); };
  Timing out;
  // With T = 20, G = 16, spread 0.5, one star at odds 0.9 and the others at 0.5, the window is 20
  // · exp(0.5 · 1.28), about 37.96. The capacity becomes 38 and the thresholds 38 - 16 = 22, 38 -
  // 20 = 18 and 0. They are seconds left on the clock, not seconds used.
  out.capacity = static_cast<int>(std::ceil(window(t, m.oneStar)));
  out.thresholds = {out.capacity - static_cast<int>(std::lround(window(g, three))),
                    out.capacity - static_cast<int>(std::lround(window(t, m.twoStars))), 0};
  return out;
}

LevelOdds OddsOf(const PlayModel& m, const LevelFacts& f, const LevelModel& level) {
  LevelOdds o;
  if (!Timed(m, level.id)) return o;  // no running timer, or the tutorial's first win: three stars
  const double t = ModelSeconds(m, f);
  std::vector<int> th = level.time_limit_config;
  // Sorted in a copy, so the configuration's order does not matter. Capacity 38 with thresholds
  // 22, 18 and 0 leaves windows of 38, 20 and 16 seconds for one, two and three stars; a missing
  // threshold gives odds of 0.
  std::sort(th.begin(), th.end(), std::greater<>());
  // Stars count the thresholds the time left still reaches: i + 1 stars take
  // the (i + 1)-th lowest threshold, met when the time used is within the
  // countdown less that threshold.
  for (std::size_t i = 0; i < 3; ++i)
    o.atLeast[i] = i < th.size() ? Within(m, t, level.time_capacity - th[th.size() - 1 - i]) : 0;
  o.goodThree = th.empty() ? 0 : Within(m, GoodSeconds(m, f), level.time_capacity - th.front());
  return o;
}

Balance BalanceOf(const PlayModel& m, const ConfigDataModel& config, const std::vector<LevelFacts>& facts,
                  const ResourcesModel& start) {
  Balance b;
  b.facts = facts;
  // Four players pass through the same levels with a shelter each, from equal resources: the
  // model's person, the one the gates are cut for, a careless one and one who always wins three
  // stars.
  Shelter model(config, start), gate(config, start), careless(config, start), perfect(config, start);
  double modelLevels = 0, modelShelter = 0, gateStars = 0, carelessStars = 0, perfectStars = 0;
  std::map<int, const LevelFacts*> byId;
  for (const auto& f : facts) byId[f.id] = &f;
  for (const auto& city : config.city_models) {
    if (!city) continue;
    CityBalance c;
    c.id = city->id;
    c.needStars = city->need_stars;
    // Taken before the city adds its own levels: the gate check below asks what a player holds on
    // arrival.
    const double carelessBefore = carelessStars, perfectBefore = perfectStars;
    double cityGood = 0, cityTimes[2] = {0, 0};
    int cityTimed = 0;
    for (int id : city->levels_ids) {
      const LevelModel* level = nullptr;
      for (const auto& l : config.levels_models)
        if (l && l->id == id) level = l.get();
      auto fit = byId.find(id);
      if (!level || fit == byId.end()) {
        // Such a level adds neither odds nor a shelter point, so both lists may be shorter than
        // the configuration's levels.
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
      const bool cats = id >= 4, timed = Timed(m, id);
      ShelterPoint point;
      // The person's odds go in directly: three-star odds become a share of a cat, two-star odds a
      // share of the prizes. This run alone fills point, so the reported shelter is the model's.
      c.shelterStars += model.Play(*level, cats ? o.atLeast[2] : 0, cats ? o.atLeast[1] : 0, &point);
      c.turnedAway += point.turnedAway;
      c.shortLevels += point.short_;
      b.shelter.push_back(point);
      // A gate share of 0.8 is worth 3 · 0.8 + 2 · 0.2 = 2.8 stars a timed level, and 0.8 of a
      // cat. Prizes come in full, since two stars already earn them.
      const double share = timed ? m.gateShare : 1;
      gateStars += 3 * share + 2 * (1 - share) + gate.Play(*level, cats ? share : 0, cats ? 1 : 0);
      // This player gets a cat from a timed level only when carelessStars reaches 3, but all
      // prizes from level 4 on.
      carelessStars += (timed ? m.carelessStars : 3) +
                       careless.Play(*level, cats && (!timed || m.carelessStars >= 3) ? 1 : 0, cats ? 1 : 0);
      perfectStars += 3 + perfect.Play(*level, cats ? 1 : 0, cats ? 1 : 0);
      // The promises of the windows and of the curve.
      if (timed) {
        const double three = c.id == 1 ? m.threeStarsFirstCity : m.threeStarsLater;
        // Thresholds in whole seconds shift the odds a little; this allows 0.08 either way, while
        // the check on two stars has a lower limit only.
        if (std::fabs(o.goodThree - three) > 0.08)
          b.problems.push_back("level " + std::to_string(id) + ": a good solution meets three stars at odds " +
                               Fixed(o.goodThree, 2) + ", the model promises " + Fixed(three, 2));
        if (o.atLeast[1] < m.twoStars - 0.03)
          b.problems.push_back("level " + std::to_string(id) + ": two stars at odds " + Fixed(o.atLeast[1], 2));
        cityGood += o.goodThree - o.atLeast[2];
        // Counting from 0, timed levels 0 to 9 of the city go to the first sum, 20 and later to
        // the second, and those between add nothing.
        cityTimes[cityTimed < 10 ? 0 : 1] += cityTimed < 10 || cityTimed >= 20 ? ModelSeconds(m, f) : 0;
        ++cityTimed;
      }
      if (id >= m.firstTwoMoveLevel && f.movesLower < 2)
        b.problems.push_back("level " + std::to_string(id) + ": one drag may solve it");
    }
    if (cityTimed >= 20 && !(cityTimes[1] > cityTimes[0]))
      b.problems.push_back("city " + std::to_string(c.id) + ": its last ten levels are not harder than its first ten");
    // The gate of this city against what the players hold when they reach it.
    if (c.id > 1) {
      // The perfect player's total is the model's ceiling, so a gate above it could not be passed.
      // A gate equal to the careless total counts as reached, so it has to be strictly higher.
      if (c.needStars > perfectBefore)
        b.problems.push_back("city " + std::to_string(c.id) + ": its gate " + std::to_string(c.needStars) +
                             " is above all the stars a player can hold before it (" + Fixed(perfectBefore) + ")");
      if (c.needStars <= carelessBefore)
        b.problems.push_back("city " + std::to_string(c.id) + ": a careless player reaches its gate " +
                             std::to_string(c.needStars) + " on the first pass (" + Fixed(carelessBefore) + ")");
    }
    // levelStars and shelterStars cover one city; total and the three player totals run on from
    // the first city.
    modelLevels += c.levelStars;
    modelShelter += c.shelterStars;
    c.total = modelLevels + modelShelter;
    c.gatePlayerTotal = gateStars;
    c.perfectTotal = perfectStars;
    c.carelessTotal = carelessStars;
    b.cities.push_back(c);
  }
  return b;
}

// Gates in the order of the cities: the first is 0, the others the gate player's total at the end
// of the city before, rounded down. Totals of 84.6 and 170.2 give 0 and 84. The gates already in
// the configuration do not influence the result, as they enter no total.
std::vector<int> ChooseGates(const PlayModel& m, const ConfigDataModel& config, const std::vector<LevelFacts>& facts,
                             const ResourcesModel& start) {
  const Balance b = BalanceOf(m, config, facts, start);
  std::vector<int> gates;
  double before = 0;
  for (const auto& c : b.cities) {
    gates.push_back(gates.empty() ? 0 : static_cast<int>(std::floor(before)));
    before = c.gatePlayerTotal;
  }
  return gates;
}

std::string BalanceText(const PlayModel& m, const Balance& b) {
  // The formulas in this text are written by hand beside PerMove, Thinking, ChooseTiming and
  // Shelter; a change to the rules there has to be made here too.
  std::ostringstream t;
  t << "## Balance\n\n"
       "Chosen by the level tool from a model of a person's play (`play_model` in `content/levels/game.json`;\n"
       "`levelgen balance` prints this table for any configuration). For a timed level with n cats, r ropes,\n"
       "p pairs of ropes drawn crossing at the start and k the fewest drags that solve it, a person's median\n"
       "time T and a good solution's time G are\n\n"
       "    G = think + think_per_pair · p + k · (move + move_per_rope_per_cat · r / n)\n"
       "    T = G + extra_moves_per_pair · p · (move + move_per_rope_per_cat · r / n)\n\n"
       "with think = " << m.thinkSeconds << " s, think_per_pair = " << m.thinkSecondsPerPair
    << " s, extra_moves_per_pair = " << m.extraMovesPerPair << ", move = " << m.moveSeconds
    << " s and move_per_rope_per_cat = " << m.moveSecondsPerRopePerCat
    << " s. A person's time spreads by a log-normal\nfactor exp(" << m.spread
    << " · Z), so a window of W seconds is met with the odds Φ(ln(W / T) / " << m.spread
    << "). The countdown\nis T's window at odds " << m.oneStar << ", two stars T's at " << m.twoStars
    << "; the three-star window is G's at " << m.threeStarsFirstCity << " in city 1 and " << m.threeStarsLater
    << " later,\nso it asks for a good solution; the thresholds are the countdown less each window, in whole seconds.\n"
       "Levels 1 to "
    << m.firstTimedLevel - 1
    << " keep their own timer (1 to 3 run none, the first win of level 4 counts three stars). From level "
    << m.firstTwoMoveLevel << " on\nno level falls to one drag.\n\n"
       "The shelter: three-star wins from level 4 on bring a cat of the level's kind, the result screens credit\n"
       "the level prizes on two stars or more, held resources go to the waiting cats in the order they came, a\n"
       "cat whose needs are met goes to a family, paying its kind's points, and each shelter level-up pays the\n"
       "stars of the level reached. A city's gate is the stars of a player with three stars on "
    << m.gateShare
    << " of the\ntimed levels before it and two on the rest, the shelter's stars included: a player of the model\n"
       "(its three-star odds below) replays a few levels to pass, a careless player ("
    << m.carelessStars
    << " stars a timed level) many.\nThe charts: [levels_balance.svg](levels_balance.svg) (the curve) and "
       "[levels_shelter.svg](levels_shelter.svg)\n(the model's resources and waiting cats). `levelgen play --speed S` "
       "lets the bot play each city on the\nreal game from a fresh start at its first level and prints its stars beside the model's.\n\n"
       "| city | gate | 3★ levels | 2★+ levels | level stars | shelter stars | model total | gate player total | careless total | turned away | short | play, min |\n"
       "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
  for (const auto& c : b.cities)
    t << "| " << c.id << " | " << c.needStars << " | " << Fixed(c.threeStarLevels) << " | " << Fixed(c.twoStarLevels)
      << " | " << Fixed(c.levelStars) << " | " << Fixed(c.shelterStars) << " | " << Fixed(c.total) << " | "
      << Fixed(c.gatePlayerTotal) << " | " << Fixed(c.carelessTotal) << " | " << c.turnedAway << " | "
      << c.shortLevels << " | " << Fixed(c.minutes) << " |\n";
  t << "\nTurned away: three-star wins whose cat found the shelter full; short: levels after which a waiting\n"
       "cat needs a resource the model's player holds none of.\n";
  return t.str();
}

std::string ShelterChart(const Balance& b) {
  const double W = 1200, left = 60, right = 20, top = 40, h = 300, bottom = 40;
  const double H = top + h + bottom;
  const std::size_t n = b.shelter.size();
  // Starts at 6 so that an empty or small run still has a scale, then goes up to a multiple of 5
  // to meet the grid: 6 becomes 10.
  double maxValue = 6;
  for (const auto& p : b.shelter) maxValue = std::max({maxValue, p.resources[0], p.resources[1], p.resources[2],
                                                       static_cast<double>(p.waiting)});
  maxValue = std::ceil(maxValue / 5) * 5;
  // Centres each level in its slot: 4 levels get slots of 280 in the 1120 between the margins, the
  // first centred at 60 + 140 = 200. SVG's y grows downwards, so y turns values over: 0 lies at
  // 340 and maxValue at 40.
  auto x = [&](std::size_t i) { return left + (W - left - right) * (static_cast<double>(i) + 0.5) / static_cast<double>(std::max<std::size_t>(n, 1)); };
  auto y = [&](double v) { return top + h * (1 - v / maxValue); };
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
    << " " << H << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
    << "<rect width=\"100%\" height=\"100%\" fill=\"#FFFBF3\"/>\n"
    << "<text x=\"" << left << "\" y=\"24\" font-size=\"15\" fill=\"#4A2D20\">Resources the model's player holds "
       "after each level, and the cats waiting</text>\n";
  for (double v = 0; v <= maxValue; v += 5)
    s << "<text x=\"" << left - 6 << "\" y=\"" << y(v) + 4 << "\" text-anchor=\"end\" fill=\"#6B4430\">" << v
      << "</text>\n<line x1=\"" << left << "\" y1=\"" << y(v) << "\" x2=\"" << W - right << "\" y2=\"" << y(v)
      << "\" stroke=\"#F3DDBE\" stroke-dasharray=\"3 3\"/>\n";
  for (std::size_t i = 0; i < n; i += 30)
    s << "<line x1=\"" << x(i) << "\" y1=\"" << top << "\" x2=\"" << x(i) << "\" y2=\"" << top + h
      << "\" stroke=\"#F3DDBE\"/>\n<text x=\"" << x(i) + 4 << "\" y=\"" << top + 14 << "\" fill=\"#6B4430\">city "
      << i / 30 + 1 << "</text>\n";
  // Arrivals and turned-away cats as ticks along the bottom.
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = b.shelter[i];
    if (p.arrived || p.turnedAway)
      s << "<line x1=\"" << x(i) << "\" y1=\"" << y(0) << "\" x2=\"" << x(i) << "\" y2=\"" << y(0) - 6
        << "\" stroke=\"" << (p.turnedAway ? "#C94B44" : "#8670BD") << "\" stroke-width=\"2\"/>\n";
  }
  auto line = [&](const char* colour, auto value) {
    s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
    for (std::size_t i = 0; i < n; ++i) s << x(i) << "," << y(value(b.shelter[i])) << " ";
    s << "\"/>\n";
  };
  line("#E39A1C", [](const ShelterPoint& p) { return p.resources[0]; });
  line("#4C98C8", [](const ShelterPoint& p) { return p.resources[1]; });
  line("#5FA35A", [](const ShelterPoint& p) { return p.resources[2]; });
  line("#4A2D20", [](const ShelterPoint& p) { return static_cast<double>(p.waiting); });
  // The colours repeat those of the lines and ticks above and must change with them.
  const struct {
    const char* colour;
    const char* text;
  } legend[] = {{"#E39A1C", "food"}, {"#4C98C8", "hairbrush"}, {"#5FA35A", "pill"}, {"#4A2D20", "cats waiting"},
                {"#8670BD", "a cat arrives"}, {"#C94B44", "a cat turned away"}};
  double lx = left;
  for (const auto& e : legend) {
    s << "<rect x=\"" << lx << "\" y=\"" << H - 22 << "\" width=\"12\" height=\"12\" fill=\"" << e.colour
      << "\"/><text x=\"" << lx + 16 << "\" y=\"" << H - 12 << "\" fill=\"#4A2D20\">" << e.text << "</text>\n";
    // The text's width is estimated at 8 units a character, plus 30 for the square and the gap:
    // food takes 62.
    lx += 30 + 8 * static_cast<double>(std::string(e.text).size());
  }
  s << "<text x=\"" << W - right << "\" y=\"" << H - 12 << "\" text-anchor=\"end\" fill=\"#6B4430\">level 1 … " << n
    << "</text>\n</svg>\n";
  return s.str();
}

std::string BalanceChart(const PlayModel& m, const ConfigDataModel& config, const Balance& b) {
  const double W = 1200, left = 60, right = 20, top = 40, h1 = 300, gap = 50, h2 = 140, bottom = 40;
  const double H = top + h1 + gap + h2 + bottom;
  const std::size_t n = b.facts.size();
  double maxSeconds = 10;
  int maxCount = 5;
  for (const auto& l : config.levels_models)
    if (l) maxSeconds = std::max(maxSeconds, static_cast<double>(l->time_capacity));
  for (const auto& f : b.facts) maxCount = std::max({maxCount, f.ropes, f.cats, f.visiblePairs});
  maxSeconds = std::ceil(maxSeconds / 30) * 30;
  auto x = [&](std::size_t i) { return left + (W - left - right) * (static_cast<double>(i) + 0.5) / static_cast<double>(n); };
  auto ySec = [&](double s) { return top + h1 * (1 - s / maxSeconds); };
  auto yCount = [&](double c) { return top + h1 + gap + h2 * (1 - c / maxCount); };
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
    << " " << H << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
    << "<rect width=\"100%\" height=\"100%\" fill=\"#FFFBF3\"/>\n"
    << "<text x=\"" << left << "\" y=\"24\" font-size=\"15\" fill=\"#4A2D20\">Seconds a level takes a person (median) and a good solution, "
       "against its star windows</text>\n";
  // City bands, each from the city's first level, and grid.
  for (const auto& city : config.city_models) {
    if (!city || city->levels_ids.empty()) continue;
    // The band starts where the city's first level stands among the facts, at the left edge of its
    // slot, half a slot before the centre. A city whose first level has no facts gets no line.
    const auto at = std::find_if(b.facts.begin(), b.facts.end(),
                                 [&](const LevelFacts& f) { return f.id == city->levels_ids.front(); });
    if (at == b.facts.end()) continue;
    const std::size_t i = static_cast<std::size_t>(at - b.facts.begin());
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
  for (std::size_t i = 0; i < n && i < config.levels_models.size(); ++i) {
    // Bars go by position, so levels_models has to stand in the order of the facts.
    const LevelModel& l = *config.levels_models[i];
    std::vector<int> th = l.time_limit_config;
    std::sort(th.begin(), th.end(), std::greater<>());
    // Windows are time used, the capacity less the time left: 38 with 22, 18 and 0 gives 38, 20
    // and 16. A missing threshold gives a bar of no height.
    const double windows[3] = {static_cast<double>(l.time_capacity),
                               th.size() >= 2 ? static_cast<double>(l.time_capacity - th[1]) : 0,
                               th.size() >= 1 ? static_cast<double>(l.time_capacity - th[0]) : 0};
    const char* colours[3] = {"#FFE98E", "#FFCB3D", "#E39A1C"};
    // Each bar rises from 0, so the longest is painted first and the shorter ones cover its foot.
    for (int k = 0; k < 3; ++k)
      s << "<rect x=\"" << x(i) - bar / 2 << "\" y=\"" << ySec(windows[k]) << "\" width=\"" << bar << "\" height=\""
        << ySec(0) - ySec(windows[k]) << "\" fill=\"" << colours[k] << "\"/>\n";
  }
  auto line = [&](const char* colour, auto value, auto y, double width) {
    s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << width << "\" points=\"";
    for (std::size_t i = 0; i < n; ++i) s << x(i) << "," << y(value(b.facts[i])) << " ";
    s << "\"/>\n";
  };
  // Untimed levels are drawn at 0 rather than left out, so each fact keeps its point.
  line("#4A2D20", [&](const LevelFacts& f) { return Timed(m, f.id) ? ModelSeconds(m, f) : 0.0; }, ySec, 2);
  line("#2E7D6B", [&](const LevelFacts& f) { return Timed(m, f.id) ? GoodSeconds(m, f) : 0.0; }, ySec, 1.5);
  // The board's size below.
  s << "<text x=\"" << left << "\" y=\"" << top + h1 + gap - 10 << "\" font-size=\"15\" fill=\"#4A2D20\">Cats, ropes "
       "crossings seen at the start and the fewest drags</text>\n";
  for (int v = 0; v <= maxCount; v += 10)
    s << "<text x=\"" << left - 6 << "\" y=\"" << yCount(v) + 4 << "\" text-anchor=\"end\" fill=\"#6B4430\">" << v
      << "</text>\n";
  line("#4C98C8", [](const LevelFacts& f) { return static_cast<double>(f.cats); }, yCount, 1.5);
  line("#8670BD", [](const LevelFacts& f) { return static_cast<double>(f.ropes); }, yCount, 1.5);
  line("#C94B44", [](const LevelFacts& f) { return static_cast<double>(f.visiblePairs); }, yCount, 1.5);
  line("#2E7D6B", [](const LevelFacts& f) { return f.Moves(); }, yCount, 2);
  // Legend.
  const struct {
    const char* colour;
    const char* text;
  } legend[] = {{"#FFE98E", "countdown (1★)"}, {"#FFCB3D", "2★ window"},  {"#E39A1C", "3★ window"},
                {"#4A2D20", "person's median time"}, {"#2E7D6B", "good solution (time; fewest drags)"},
                {"#4C98C8", "cats"}, {"#8670BD", "ropes"}, {"#C94B44", "crossings seen"}};
  double lx = left;
  for (const auto& e : legend) {
    s << "<rect x=\"" << lx << "\" y=\"" << H - 22 << "\" width=\"12\" height=\"12\" fill=\"" << e.colour
      << "\"/><text x=\"" << lx + 16 << "\" y=\"" << H - 12 << "\" fill=\"#4A2D20\">" << e.text << "</text>\n";
    // size counts bytes, and ★ takes three in UTF-8, so entries with a star get a little more
    // room.
    lx += 30 + 8 * static_cast<double>(std::string(e.text).size());
  }
  s << "<text x=\"" << W - right << "\" y=\"" << H - 12 << "\" text-anchor=\"end\" fill=\"#6B4430\">level 1 … "
    << n << "</text>\n</svg>\n";
  return s.str();
}

}  // namespace levelgen
