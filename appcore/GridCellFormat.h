#pragma once
// How a grid column shows its cells, decided by the five format characters
// that open the column's title cell:
//
//   1  kind: "X", "Y", "Z", "x", "y", "z" or "f" a decimal number, "i" an
//      integer, anything else (normally "t") text
//   2  decimals shown by a decimal column, one digit
//   3  "z": after an edit the cell's text is replaced by its shown form
//   4  not used
//   5  alignment of the data cells: "l" left, "c" centred, anything else right
//
// The title shown to the user is the rest of the cell, from its sixth
// character on. Standard C++ only; texts are UTF-8.

#include <string>
#include <string_view>

namespace satrove {

enum class GridCellAlign { Left, Center, Right };

// The format character at 1-based `position` of a title cell; 0 when the
// title is shorter.
char TitleFormatChar(std::string_view titleCell, int position);

// The title without its five format characters (empty for a shorter cell).
std::string TitleText(std::string_view titleCell);

// Alignment of a column's data cells; left when the title holds no fifth character.
GridCellAlign TitleAlignment(std::string_view titleCell);

// The text shown for a data cell of the column titled `titleCell`. Decimal
// columns: the cell read with StrToFloatAny, in fixed notation with the
// column's decimals (rounded to 15 significant digits first, as a grid of
// doubles shows them) and `decimalSeparator` in place of the point; integer
// columns: rounded half to even; text columns and empty cells: as they are.
std::string DisplayCellText(std::string_view titleCell, std::string_view cell, std::string_view decimalSeparator);

} // namespace satrove
