#pragma once
// What the reading of a damaged or incomplete workbook package left out,
// gathered while it reads and told to the user in one message: each part or
// kind of lost cells once, the first few by name and a count of the rest.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quadrell {

class XlsxDamage {
 public:
  // What was lost, by where it lived in the package.
  enum class Kind : uint8_t {
    kNone,  // a member the reader does not use
    kWorkbook,
    kWorkbookRelations,
    kWorksheet,
    kSheetRelations,
    kStyles,
    kSharedStrings,
    kTheme,
    kDrawing,
    kChart,
    kComments,
    kCommentShapes,
    kPicture,
    kTable,
    // Cells of one sheet, counted.
    kCellsOutsideGrid,
    kCellsMisplaced,
    kCellTextsMissing,
    kCellStylesMissing,
  };

  // What a member holds, by the names the reader looks for.
  static Kind KindOfMember(std::string_view member);

  // A member damaged, or missing where the package lists or refers to it;
  // nothing for a member the reader does not use. Each member counts once.
  void AddMember(std::string_view member);
  void AddPart(Kind kind, std::string_view member);
  // A worksheet damaged, told of by its sheet's name too.
  void AddSheet(std::string_view member, std::u16string_view sheet);
  // Cells of the sheet not read, or read without their text or style.
  void AddCells(Kind kind, std::u16string_view sheet, int64_t count);
  // The first picture left out for its size.
  void AddPictureTooLarge(std::string_view member);

  bool Empty() const { return items_.empty() && tooLarge_.empty(); }
  // The text for the user; empty when nothing was lost.
  std::u16string Message() const;

  // Parts named in the message; the rest are counted.
  static constexpr size_t kNamedItems = 5;

 private:
  struct Item {
    Kind kind;
    std::u16string subject;  // the member, or the sheet's name for cells
    int64_t count;
    std::u16string sheet;  // the name of a damaged worksheet's sheet
  };
  std::vector<Item> items_;
  std::string tooLarge_;
};

}  // namespace quadrell
