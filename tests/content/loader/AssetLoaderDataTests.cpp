/*
 * Checks how AssetLoaderData is built from a parsed data asset: which values are read, what stands
 * in for members left out, and what the error says when a member is refused. Both tests go through
 * Read, which wraps JSON text in a DataAsset and hands back the optional result, with the error in
 * its out parameter.
 */
#include "content/loader/AssetLoaderData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Halfday::AssetLoaderData;
using Halfday::LabelToPoolData;

// The text must be well-formed JSON, because parse throws before FromAsset is reached; only wrong
// shapes and types can be tried here. The fixed asset name is what the errors start with.
std::optional<AssetLoaderData> Read(const char* text, std::string& error) {
  Engine::Content::DataAsset asset("UILoader", nlohmann::json::parse(text));
  return AssetLoaderData::FromAsset(asset, error);
}

TEST(AssetLoaderData, ReadsTheKeyAndTheLabelsWithTheirDefaults) {
  std::string error;
  auto data = Read(R"({"Key": "UI", "LabelToPoolDatas": [{"Key": "A", "AddToPool": true, "Type": 1}, {"Key": "B"}]})",
                   error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->Name, "UILoader");
  EXPECT_EQ(data->Key, "UI");
  ASSERT_EQ(data->LabelToPoolDatas.size(), 2u);
  EXPECT_TRUE(data->LabelToPoolDatas[0].AddToPool);
  EXPECT_EQ(data->LabelToPoolDatas[0].Type, LabelToPoolData::ObjectType::Object);
  EXPECT_FALSE(data->LabelToPoolDatas[1].AddToPool);
  EXPECT_EQ(data->LabelToPoolDatas[1].Type, LabelToPoolData::ObjectType::GameObject);
}

TEST(AssetLoaderData, AWrongMemberRefusesTheDataNamingTheElement) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold, and must still
  // give the ordinary type error.
  const Case cases[] = {
      {R"([])", "UILoader: expected an object"},
      {R"({})", "UILoader: Key: is missing"},
      {R"({"Key": 9223372036854775808})", "UILoader: Key: expected a string"},
      {R"({"Key": "UI", "LabelToPoolDatas": {}})", "LabelToPoolDatas: expected a list"},
      {R"({"Key": "UI", "LabelToPoolDatas": [{"Key": true}]})", "LabelToPoolDatas[0].Key: expected a string"},
      {R"({"Key": "UI", "LabelToPoolDatas": [{"Key": "A"}, {"Key": "B", "AddToPool": 1}]})",
       "LabelToPoolDatas[1].AddToPool: expected true or false"},
      {R"({"Key": "UI", "LabelToPoolDatas": [{"Key": "A", "Type": 2}]})",
       "LabelToPoolDatas[0].Type: 2 is out of range (0 to 1)"},
      {R"({"Key": "UI", "LabelToPoolDatas": [{"Key": "A", "Type": "Object"}]})",
       "LabelToPoolDatas[0].Type: expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(Read(c.text, error));
    // A substring match, since some rows leave out the asset name and give just the path of the
    // element.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
