/*
 * Checks the enumeration tables through two template helpers: one compares a hand-written table of
 * members and descriptions with the lookups in both directions, the other walks
 * EnumInfo<E>::Members itself and needs no expected data. The first runs for the language, effect
 * and music enumerations, whose descriptions can differ from the member names; the second runs for
 * a longer list that includes those three. The helpers share no state, so their calls can stand in
 * any order.
 */
#include "core/keys/Enums.h"
#include "core/utils/EnumHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halfday;

namespace {

// Clip names and locale codes are identities shared with the sound bank and the dialogue
// system: each description leads to its member and back.
template <typename E>
void ExpectDescriptions(const std::vector<std::pair<E, std::string>>& table) {
  // A member added without a row here fails on this count. The assertion leaves only this helper,
  // so the calls for the other enumerations in the test still run.
  ASSERT_EQ(table.size(), EnumInfo<E>::Members.size());
  for (auto& [member, description] : table) {
    EXPECT_EQ(EnumHelper::GetDescriptionFromEnumValue(member), description);
    EXPECT_EQ(EnumHelper::GetValueFromDescription<E>(description), member) << description;
    // The string lookup has to accept a description as well as a member name: "gameresult" gives
    // GameResult here, while ExpectListedInOrder passes names to the same function.
    EXPECT_EQ(EnumHelper::GetEnumFromString<E>(description), member) << description;
  }
}

TEST(EnumDescriptions, LocaleCodesAndClipNames) {
  ExpectDescriptions<LanguageEnum>(
      {{LanguageEnum::EN, "en"}, {LanguageEnum::TH, "th"}, {LanguageEnum::ZHHANS, "zh-hans"}, {LanguageEnum::ZHANT, "zh-hant"}});
  ExpectDescriptions<SFXEnum>({{SFXEnum::UIClick, "UIClick"},
                               {SFXEnum::Jump, "Jump"},
                               {SFXEnum::GameResult, "gameresult"},
                               {SFXEnum::Countdown, "Countdown"},
                               {SFXEnum::SFX_GameOver, "SFX_GameOver"},
                               {SFXEnum::SFXGameEnd, "SFX_End"}});
  ExpectDescriptions<MusicEnum>({{MusicEnum::Velloran, "Velloran"},
                                 {MusicEnum::DayAmbience, "dayambience"},
                                 {MusicEnum::NightAmbience, "nightambience"},
                                 {MusicEnum::GameEndBGM, "BGM_End"},
                                 {MusicEnum::DayBGM, "BGM_Day"},
                                 {MusicEnum::NightBGM, "BGM_Night"},
                                 {MusicEnum::ChatBGM, "BGM_CHAT"}});
}

// The tables are read by name from records and scene data: every member is listed once, under
// its own value, in value order.
template <typename E>
void ExpectListedInOrder() {
  const auto& members = EnumInfo<E>::Members;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // The index has to equal the value, so values start at 0 and have no gaps or repeats: a member
    // with value 3 at index 2 fails.
    EXPECT_EQ(static_cast<std::size_t>(members[i].Value), i) << members[i].Name;
    EXPECT_EQ(EnumHelper::GetEnumFromString<E>(members[i].Name), members[i].Value) << members[i].Name;
  }
}

TEST(EnumTables, EveryMemberIsListedUnderItsValue) {
  ExpectListedInOrder<SceneEnum>();
  ExpectListedInOrder<GameStateEnum>();
  ExpectListedInOrder<ActiveStateEnum>();
  ExpectListedInOrder<LanguageEnum>();
  ExpectListedInOrder<GameDateEnum>();
  ExpectListedInOrder<SoundEnum>();
  ExpectListedInOrder<SFXEnum>();
  ExpectListedInOrder<MusicEnum>();
  ExpectListedInOrder<RoomEnum>();
  ExpectListedInOrder<DeviceMode>();
  ExpectListedInOrder<TimelineMode>();
  ExpectListedInOrder<CharacterEnum>();
  ExpectListedInOrder<NPCName>();
  ExpectListedInOrder<TrackingType>();
  ExpectListedInOrder<CollisionType>();
  ExpectListedInOrder<BrimtideHandleMode>();
  ExpectListedInOrder<ObjectHandleMode>();
  ExpectListedInOrder<InputHandleMode>();
  ExpectListedInOrder<BrimtideCameraMode>();
}

}  // namespace
