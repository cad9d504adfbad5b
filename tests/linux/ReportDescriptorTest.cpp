#include "platform/linux/ReportDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace aurivo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The codec's vendor interface: four data bytes each way, no report IDs.
const Bytes kCodecDescriptor = {
    0x06, 0x00, 0xFF,  // Usage Page (vendor)
    0x09, 0x01,        // Usage
    0xA1, 0x01,        // Collection (Application)
    0x75, 0x08,        //   Report Size 8
    0x95, 0x04,        //   Report Count 4
    0x09, 0x02,        //   Usage
    0x81, 0x02,        //   Input (Data, Var, Abs)
    0x09, 0x03,        //   Usage
    0x91, 0x02,        //   Output (Data, Var, Abs)
    0xC0,              // End Collection
};

struct LengthCase {
  const char* name;
  Bytes descriptor;
  std::uint16_t output;
  std::uint16_t input;
};

TEST(ReportDescriptor, LengthsCountTheLargestReportAndTheIdByte) {
  const std::vector<LengthCase> cases = {
      {"codec", kCodecDescriptor, 5, 5},
      {"empty", {}, 0, 0},
      // ID 1: 8 output bytes, 3 input; ID 2: 2 output bytes.
      {"numbered reports",
       {0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02, 0x95, 0x03, 0x81, 0x02, 0x85, 0x02, 0x95, 0x02, 0x91, 0x02},
       9,
       4},
      // Two items of one report add up; 3 + 6 bits round up to 2 bytes.
      {"bits round up", {0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x02, 0x81, 0x03}, 0, 3},
      // Push keeps size 8, count 2; the pushed state's count 7 is gone after Pop.
      {"push and pop", {0x75, 0x08, 0x95, 0x02, 0xA4, 0x95, 0x07, 0x81, 0x02, 0xB4, 0x91, 0x02}, 3, 8},
      // A long item (prefix 0xFE, 2 data bytes) and a 4-byte Report Count.
      {"long item and 4-byte data",
       {0xFE, 0x02, 0x10, 0x91, 0x91, 0x75, 0x08, 0x97, 0x06, 0x00, 0x00, 0x00, 0x91, 0x02},
       7,
       0},
      // Feature reports do not count.
      {"feature only", {0x75, 0x08, 0x95, 0x10, 0xB1, 0x02}, 0, 0},
  };
  for (const LengthCase& c : cases) {
    const std::optional<ReportLengths> lengths = ParseReportLengths(c.descriptor);
    ASSERT_TRUE(lengths.has_value()) << c.name;
    EXPECT_EQ(lengths->output, c.output) << c.name;
    EXPECT_EQ(lengths->input, c.input) << c.name;
  }
}

TEST(ReportDescriptor, MalformedDescriptorsGiveNothing) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"truncated item", {0x75, 0x08, 0x95}},
      {"truncated 4-byte item", {0x97, 0x01, 0x00}},
      {"truncated long item", {0xFE, 0x05, 0x10, 0x00}},
      {"report ID 0", {0x85, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
      {"pop without push", {0xB4}},
      // 0xFFFF bytes of data and the ID byte do not fit 16 bits.
      {"report too long", {0x75, 0x08, 0x96, 0xFF, 0xFF, 0x91, 0x02}},
      {"size times count overflows 32 bits", {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02}},
  };
  for (const auto& [name, descriptor] : cases) EXPECT_FALSE(ParseReportLengths(descriptor).has_value()) << name;

  Bytes deepPush(33, 0xA4);
  EXPECT_FALSE(ParseReportLengths(deepPush).has_value());
  deepPush.pop_back();
  EXPECT_TRUE(ParseReportLengths(deepPush).has_value());
}

TEST(ReportDescriptor, TheLargestReportThatFitsIsAccepted) {
  // 0xFFFE data bytes and the ID byte: 0xFFFF.
  const Bytes descriptor = {0x75, 0x08, 0x96, 0xFE, 0xFF, 0x91, 0x02};
  const std::optional<ReportLengths> lengths = ParseReportLengths(descriptor);
  ASSERT_TRUE(lengths.has_value());
  EXPECT_EQ(lengths->output, 0xFFFF);
}

}  // namespace
}  // namespace aurivo
