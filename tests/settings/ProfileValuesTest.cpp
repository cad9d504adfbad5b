/*
 * Checks how profile text becomes values: a comma list split into a fixed set of slots, and
 * decimal text read as an int with or without tolerance for stray characters. The tables pair an
 * input with its complete expected result. Outputs are filled with a marker before the call, so a
 * value that was left alone can be told from one that was written.
 */
#include "settings/ProfileValues.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace aurivo {
namespace {

struct SplitCase {
  std::u16string text;
  std::size_t count;
  std::vector<std::u16string> items;
};

TEST(SplitCommaList, FollowsStrictDelimitedTextRules) {
  // A quote is special only as the first character of an item: "q"rest loses its quotes and
  // becomes qrest, while a"b" keeps them. Inside a quoted item a comma is plain text, a doubled
  // quote stands for one, and a missing end quote is tolerated.
  const std::vector<SplitCase> cases = {
      {u"", 0, {}},
      {u"a", 1, {u"a"}},
      {u"a,b", 2, {u"a", u"b"}},
      {u" a , b ", 2, {u" a ", u" b "}},
      {u"a,", 2, {u"a", u""}},
      {u",", 2, {u"", u""}},
      {u",a", 2, {u"", u"a"}},
      {u"a,,b", 3, {u"a", u"", u"b"}},
      {u"\"a,b\",c", 2, {u"a,b", u"c"}},
      {u"\"say \"\"hi\"\"\",x", 2, {u"say \"hi\"", u"x"}},
      {u"\"open", 1, {u"open"}},
      {u"\"q\"rest,x", 2, {u"qrest", u"x"}},
      {u"a\"b\",c", 2, {u"a\"b\"", u"c"}},
  };
  for (const SplitCase& c : cases) {
    std::array<std::u16string, 4> slots;
    slots.fill(u"old");
    EXPECT_EQ(SplitCommaList(c.text, slots), c.count) << std::string(c.text.begin(), c.text.end());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // Empty text counts 0 items but still clears slot 0. Slots after the last item keep "old",
      // so "a," must leave "a", "", "old", "old".
      const std::u16string expected = i < c.items.size() ? c.items[i] : (i == 0 ? u"" : u"old");
      EXPECT_EQ(slots[i], expected) << "slot " << i;
    }
  }
}

TEST(SplitCommaList, NeverStoresPastItsSlotsOrWidth) {
  std::array<std::u16string, 2> slots;
  // The result counts the items in the text, not those stored: four items with two slots still
  // give 4.
  EXPECT_EQ(SplitCommaList(u"a,b,c,d", slots), 4u);
  EXPECT_EQ(slots[0], u"a");
  EXPECT_EQ(slots[1], u"b");

  const std::u16string longItem(300, u'x');
  EXPECT_EQ(SplitCommaList(longItem + u",y", slots), 2u);
  // An item is cut to 127 characters; the rest is skipped up to the comma, so "y" still lands in
  // the next slot.
  EXPECT_EQ(slots[0], std::u16string(127, u'x'));
  EXPECT_EQ(slots[1], u"y");

  std::span<std::u16string> none;
  EXPECT_EQ(SplitCommaList(u"a,b", none), 2u);
}

TEST(DecimalConversion, LenientAndStrict) {
  struct Case {
    std::u16string text;
    int lenient;
    bool strictOk;
    int strict;
  };
  // The lenient reading stops at the first character that does not fit and clamps to the int
  // limit, whereas the strict one rejects the whole text in both cases.
  const std::vector<Case> cases = {
      {u"0", 0, true, 0},
      {u"1", 1, true, 1},
      {u"-12", -12, true, -12},
      {u"+7", 7, true, 7},
      {u"", 0, false, 0},
      {u"abc", 0, false, 0},
      {u"12abc", 12, false, 0},
      {u" 1", 0, false, 0},
      {u"1 ", 1, false, 0},
      {u"-", 0, false, 0},
      {u"$10", 0, false, 0},
      {u"2147483647", 2147483647, true, 2147483647},
      {u"-2147483648", -2147483647 - 1, true, -2147483647 - 1},
      {u"2147483648", 2147483647, false, 0},
      {u"99999999999999999999", 2147483647, false, 0},
  };
  for (const Case& c : cases) {
    const std::string label(c.text.begin(), c.text.end());
    EXPECT_EQ(LenientDecimal(c.text), c.lenient) << label;
    // The marker -99 shows that a rejected text leaves the output variable as it was.
    int value = -99;
    EXPECT_EQ(StrictDecimal(c.text, value), c.strictOk) << label;
    EXPECT_EQ(value, c.strictOk ? c.strict : -99) << label;
  }
}

}  // namespace
}  // namespace aurivo
