/*
 * Gives compile-time names to the achievement identifier strings, with no behaviour or state of
 * its own. The keys fall into blocks that run through the six characters in one fixed order:
 * Teyra, Volmarin, Mireva, Main, Ossic, Daska. With i as the position in that order, counted from
 * 0, the diary is number 2 + i, the endings start at 8 + 3i, and the Orvel key is 26 + i.
 */
#pragma once
// Achievement identifiers: the n-th key is "ACH_" followed by n in two digits.
#include <string_view>

namespace Halfday {

struct AcheivementKeys {
  static constexpr std::string_view Master_Of_Reels = "ACH_01";
  // The block order is not CharacterEnum's order. Ossic is 2 in the enumeration, and 2 + 2 would
  // give ACH_04, Mireva's diary, so a key cannot be computed from the enumeration value.
  static constexpr std::string_view Teyra_Diary = "ACH_02";
  static constexpr std::string_view Volmarin_Diary = "ACH_03";
  static constexpr std::string_view Mireva_Diary = "ACH_04";
  static constexpr std::string_view Main_Diary = "ACH_05";
  static constexpr std::string_view Ossic_Diary = "ACH_06";
  static constexpr std::string_view Daska_Diary = "ACH_07";
  // Three keys per character, in the order bad, good, best. Mireva is at position 2, so hers start
  // at 8 + 3 * 2 = 14 and end at 16.
  static constexpr std::string_view Teyra_Ending_Bad = "ACH_08";
  static constexpr std::string_view Teyra_Ending_Good = "ACH_09";
  static constexpr std::string_view Teyra_Ending_Best = "ACH_10";
  static constexpr std::string_view Volmarin_Ending_Bad = "ACH_11";
  static constexpr std::string_view Volmarin_Ending_Good = "ACH_12";
  static constexpr std::string_view Volmarin_Ending_Best = "ACH_13";
  static constexpr std::string_view Mireva_Ending_Bad = "ACH_14";
  static constexpr std::string_view Mireva_Ending_Good = "ACH_15";
  static constexpr std::string_view Mireva_Ending_Best = "ACH_16";
  static constexpr std::string_view Main_Ending_Bad = "ACH_17";
  static constexpr std::string_view Main_Ending_Good = "ACH_18";
  static constexpr std::string_view Main_Ending_Best = "ACH_19";
  static constexpr std::string_view Ossic_Ending_Bad = "ACH_20";
  static constexpr std::string_view Ossic_Ending_Good = "ACH_21";
  static constexpr std::string_view Ossic_Ending_Best = "ACH_22";
  static constexpr std::string_view Daska_Ending_Bad = "ACH_23";
  static constexpr std::string_view Daska_Ending_Good = "ACH_24";
  static constexpr std::string_view Daska_Ending_Best = "ACH_25";
  static constexpr std::string_view Teyra_Orvel = "ACH_26";
  static constexpr std::string_view Volmarin_Orvel = "ACH_27";
  static constexpr std::string_view Mireva_Orvel = "ACH_28";
  static constexpr std::string_view Main_Orvel = "ACH_29";
  static constexpr std::string_view Ossic_Orvel = "ACH_30";
  static constexpr std::string_view Daska_Orvel = "ACH_31";
  static constexpr std::string_view True_Love_Was_Here_All_Along = "ACH_32";
  static constexpr std::string_view New_Game_Plus = "ACH_33";
};

}  // namespace Halfday
