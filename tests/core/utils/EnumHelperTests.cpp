/*
 * Checks the conversions between enum members, their names and their descriptions.
 * GetEnumFromString tries the member name and then the description, while GetValueFromDescription
 * accepts a name only if the member has no description. Both throw ArgumentException when nothing
 * matches, but with different messages, which are compared exactly.
 */
#include "core/keys/Enums.h"
#include "core/utils/EnumHelper.h"

#include <gtest/gtest.h>

using namespace Halfday;

namespace {

// Exact names win, even over descriptions; anything else is looked up by description.
TEST(EnumHelper, GetEnumFromStringTriesTheNameThenTheDescription) {
  EXPECT_EQ(EnumHelper::GetEnumFromString<LanguageEnum>("EN"), LanguageEnum::EN);
  // No member has this exact name, so the description of EN answers.
  EXPECT_EQ(EnumHelper::GetEnumFromString<LanguageEnum>("en"), LanguageEnum::EN);
  EXPECT_EQ(EnumHelper::GetEnumFromString<LanguageEnum>("zh-hant"), LanguageEnum::ZHANT);
  EXPECT_EQ(EnumHelper::GetEnumFromString<SFXEnum>("GameResult"), SFXEnum::GameResult);
  EXPECT_EQ(EnumHelper::GetEnumFromString<SFXEnum>("gameresult"), SFXEnum::GameResult);  // other case: description
  EXPECT_EQ(EnumHelper::GetEnumFromString<SFXEnum>("SFX_End"), SFXEnum::SFXGameEnd);
  EXPECT_EQ(EnumHelper::GetEnumFromString<SceneEnum>("Lobby"), SceneEnum::Lobby);
}

TEST(EnumHelper, GetEnumFromStringWithoutAMatchNamesTheValue) {
  // The scene members tried here have no separate description, so a change of case is enough to
  // miss; an empty string is refused like any other value.
  for (const char* value : {"mainmenu", "GAMERESULT", "", "zh-HANS"}) {
    try {
      EnumHelper::GetEnumFromString<SceneEnum>(value);
      // Reached only if the call did not throw, and then reports which value was wrongly accepted.
      ADD_FAILURE() << value;
    } catch (const ArgumentException& e) {
      EXPECT_EQ(std::string(e.what()),
                "The value '" + std::string(value) + "' does not match a valid enum name or description.");
    }
  }
  // The description is "zh-hans", so descriptions are matched by case here too.
  EXPECT_THROW(EnumHelper::GetEnumFromString<LanguageEnum>("zh-HANS"), ArgumentException);
}

TEST(EnumHelper, GetValueFromDescriptionComparesDescriptionsOrNamesOfUndescribedMembers) {
  EXPECT_EQ(EnumHelper::GetValueFromDescription<MusicEnum>("BGM_CHAT"), MusicEnum::ChatBGM);
  EXPECT_EQ(EnumHelper::GetValueFromDescription<LanguageEnum>("zh-hans"), LanguageEnum::ZHHANS);
  EXPECT_EQ(EnumHelper::GetValueFromDescription<SceneEnum>("GamePlay"), SceneEnum::GamePlay);
  EXPECT_EQ(EnumExtension::GetValueFromDescription<SFXEnum>("UIClick"), SFXEnum::UIClick);

  // A described member is not found by its name; the comparison is case-sensitive.
  for (const char* description : {"ChatBGM", "bgm_chat", "EN"}) {
    try {
      // "EN" is a member of another enum than the two music values, so the type argument is chosen
      // by the text.
      if (std::string_view(description) == "EN") EnumHelper::GetValueFromDescription<LanguageEnum>(description);
      else EnumHelper::GetValueFromDescription<MusicEnum>(description);
      ADD_FAILURE() << description;
    } catch (const ArgumentException& e) {
      EXPECT_STREQ(e.what(), "Not found.");
      // The parameter name travels apart from the message, which stays just "Not found."
      EXPECT_EQ(e.ParamName(), "description");
    }
  }
}

TEST(EnumHelper, DescriptionsFallBackToNamesAndRefuseNonMembers) {
  EXPECT_EQ(EnumHelper::GetDescriptionFromEnumValue(MusicEnum::DayBGM), "BGM_Day");
  EXPECT_EQ(EnumHelper::GetDescription(LanguageEnum::TH), "th");
  EXPECT_EQ(EnumHelper::GetDescriptionFromEnumValue(SceneEnum::GameResult), "GameResult");
  // The cast makes a value that is no member; it must throw rather than yield an empty text.
  EXPECT_THROW(EnumHelper::GetDescriptionFromEnumValue(static_cast<LanguageEnum>(9)), ArgumentException);
}

}  // namespace
