// Shrink to fit: a text too big for its rectangle is laid out smaller, a step
// of one design unit at a time, until it fits or reaches its minimum size;
// a text that fits is left at its size. Fixed metrics: every character is
// half its pixel size wide, a line is 7/6 of it tall.
#include <gtest/gtest.h>

#include "engine/render/font_metrics.h"
#include "engine/render/text_layout.h"

namespace {

engine::TextBlock Lay(const char* text, int fontSize, int wrap, int fitHeight, int minFontSize) {
  engine::FixedFontMetrics m;
  engine::TextLayoutRequest r;
  r.text = text;
  r.fontSize = fontSize;
  r.wrapWidth = wrap;
  r.fitHeight = fitHeight;
  r.minFontSize = minFontSize;
  return engine::LayoutText(r, m);
}

TEST(ShrinkToFit, SmallerOnlyAsFarAsNeededAndNeverBelowTheMinimum) {
  // "abcd efgh" at 40: each word 80 px, a line 46 px.
  struct Case {
    const char* what;
    int wrap, fitHeight, minSize;
    int expectSize, expectLines;
    bool fits;
  };
  const Case cases[] = {
      {"fits on one line as it is", 180, 46, 20, 40, 1, true},
      {"fits on two lines as it is", 100, 92, 20, 40, 2, true},
      {"two lines, room for one: shrinks until one line holds both words", 170, 46, 20, 37, 1, true},
      {"one word wider than the box: shrinks until the word fits", 60, 200, 20, 30, 2, true},
      {"cannot fit above the minimum: drawn at the minimum", 170, 10, 30, 30, 1, false},
      {"no fitting asked for", 100, 0, 20, 40, 2, true},
  };
  for (const Case& c : cases) {
    const engine::TextBlock b = Lay("abcd efgh", 40, c.wrap, c.fitHeight, c.minSize);
    EXPECT_EQ(b.fontSize, c.expectSize) << c.what;
    EXPECT_EQ(b.lines, c.expectLines) << c.what;
    if (c.fits) {
      EXPECT_LE(b.width, c.wrap) << c.what;
      EXPECT_FALSE(b.brokeWord) << c.what;
      if (c.fitHeight > 0) {
        EXPECT_LE(b.height, c.fitHeight) << c.what;
      }
    }
  }
}

TEST(ShrinkToFit, SizedRunsShrinkInProportion) {
  // "<size=80>9</size> ab": one line of a 80 px and a 40 px run; halved it fits.
  const engine::TextBlock full = Lay("<size=80>9</size>\nab", 40, 400, 0, 0);
  const engine::TextBlock half = Lay("<size=80>9</size>\nab", 40, 400, (full.height + 1) / 2, 10);
  ASSERT_EQ(full.pieces.size(), 2u);
  ASSERT_EQ(half.pieces.size(), 2u);
  EXPECT_EQ(half.fontSize, 20);
  EXPECT_EQ(half.pieces[0].pixelSize, 40);
  EXPECT_EQ(half.pieces[1].pixelSize, 20);
}

}  // namespace
