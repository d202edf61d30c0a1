/*
 * Holds the ten-entry colour lists and turns a colour scheme into a reference to one of them.
 * ColorListOfScheme keeps a table of pointers to the lists and uses the scheme's ordinal as the
 * key, so the enumeration's order and the table's order have to stay in step. Ordinals with no
 * table entry fall back to the default list.
 */
#include "qv/ChartBasics/ColorLists.h"

namespace qv {

const TColorList DefaultColorList = {0xFF1F77B4, 0xFFFF7F0E, 0xFF2CA02C, 0xFFD62728, 0xFF9467BD,
                                     0xFF8C564B, 0xFFE377C2, 0xFF7F7F7F, 0xFFBCBD22, 0xFF17BECF};
const TColorList PastelsColorList = {0xFF8FB8DE, 0xFFFFB877, 0xFF8FD18A, 0xFFF29393, 0xFFC2A9DB,
                                     0xFFD1A99A, 0xFFF2A7CF, 0xFFB5B5B5, 0xFFD8D87F, 0xFF8ED8E3};
const TColorList BWColorList = {0xFF000000, 0xFF6E6E6E, 0xFF333333, 0xFF9C9C9C, 0xFF1A1A1A,
                                0xFF545454, 0xFF858585, 0xFFB4B4B4, 0xFF2B2B2B, 0xFF636363};
const TColorList GraysColorList = {0xFF4D4D4D, 0xFF8C96A0, 0xFF6B6B6B, 0xFFB0B0B0, 0xFF5F6B73,
                                   0xFF969696, 0xFF3F4A52, 0xFFC2C2C2, 0xFF7A8590, 0xFF808080};
const TColorList SouthwestColorList = {0xFFB5472C, 0xFF2A9D8F, 0xFFE3A857, 0xFF7A4E2D, 0xFF5F8D4E,
                                       0xFFD97B4A, 0xFF3D6E8F, 0xFFA8553A, 0xFFC9A66B, 0xFF6E3B4E};
const TColorList RedsColorList = {0xFF7F0000, 0xFFD7301F, 0xFFF4845F, 0xFFB30000, 0xFFEF6548,
                                  0xFF99000D, 0xFFE34A33, 0xFFF7A072, 0xFFC62828, 0xFFF06449};
const TColorList GreensColorList = {0xFF00441B, 0xFF238B45, 0xFF74C476, 0xFF006D2C, 0xFF41AB5D,
                                    0xFF9CCF8F, 0xFF2E7D32, 0xFF66BB6A, 0xFF1B5E20, 0xFF4CAF50};
const TColorList BluesColorList = {0xFF08306B, 0xFF2171B5, 0xFF6BAED6, 0xFF08519C, 0xFF4292C6,
                                   0xFF9CC3E0, 0xFF1565C0, 0xFF5DA5E8, 0xFF0D47A1, 0xFF3A8FD9};
const TColorList VioletsColorList = {0xFF3F007D, 0xFF6A51A3, 0xFF9E9AC8, 0xFF54278F, 0xFF807DBA,
                                     0xFFB9A7D6, 0xFF7B1FA2, 0xFFAB47BC, 0xFF4A148C, 0xFF8E24AA};
const TColorList DystopiaColorList = {0xFF2D3142, 0xFFC0392B, 0xFF4F5D2F, 0xFFD35400, 0xFF6C7A89,
                                      0xFF8E44AD, 0xFFB7950B, 0xFF16A085, 0xFF5D4037, 0xFF922B21};
const TColorList AntiqueColorList = {0xFF8B5E3C, 0xFF4A6670, 0xFFB08D57, 0xFF7B3F3F, 0xFF6F7D5C,
                                     0xFFA67F78, 0xFF3E4A61, 0xFF9C7A54, 0xFF5E4B56, 0xFF8A8A6A};

const TColorList& ColorListOfScheme(TQVColorScheme Scheme) noexcept {
  // Entries follow TQVColorScheme from csDefault on. csReds has ordinal 6 and so reads index 5,
  // which is RedsColorList. A scheme inserted in the enumeration needs its list at the matching
  // place here, or the later schemes pick the wrong colours.
  static const TColorList* const kLists[] = {&DefaultColorList,   &PastelsColorList,  &BWColorList,     &GraysColorList,
                                             &SouthwestColorList, &RedsColorList,     &GreensColorList, &BluesColorList,
                                             &VioletsColorList,   &DystopiaColorList, &AntiqueColorList};
  // The conversion to int comes first, so csCustom (0) gives -1 and is caught by the negative test
  // below.
  const int i = static_cast<int>(Scheme) - 1;
  // The table's own size sets the upper limit: with 11 lists, csAntique (11) gives 10 and passes,
  // while 12 gives 11 and takes the default.
  if (i < 0 || i >= static_cast<int>(sizeof kLists / sizeof kLists[0])) return DefaultColorList;
  return *kLists[i];
}

}  // namespace qv
