// The grid view's input: keys, the in-place editor, the mouse gestures and
// the header menus.
#include <algorithm>
#include <cmath>

#include "context/ApplicationContext.h"
#include "formula/FormulaValue.h"
#include "model/Action.h"
#include "model/Cell.h"
#include "model/Column.h"
#include "model/Filter.h"
#include "model/Range.h"
#include "model/Row.h"
#include "model/Sheet.h"
#include "model/Util.h"
#include "object/Comment.h"
#include "object/Image.h"
#include "object/LineChart.h"
#include "platform/Desktop.h"
#include "platform/Keys.h"
#include "shell/Application.h"
#include "shell/popups/PopupMenu.h"
#include "value/NumberText.h"
#include "value/Unicode.h"
#include "view/OverviewGadget.h"
#include "view/SheetContainer.h"
#include "view/SheetGadget.h"
#include "view/SheetWindowParts.h"

namespace quadrell {

namespace {

// A sheet object moved or resized by the mouse. The object may have left the
// sheet since (removed, a comment closed): then there is nothing to put back.
class ObjectPlacementAction final : public Action {
 public:
  // The placement after the gesture is read here, so the action is made at the release, once the
  // move or resize has ended; before is the placement kept at the press.
  ObjectPlacementAction(Sheet* sheet, ObjectAnchor* anchor, const ObjectAnchor::Placement& before)
      : sheet_(sheet), anchor_(anchor), before_(before), after_(anchor->GetPlacement()) {}
  void Undo() override { Apply(before_); }
  void Redo() override { Apply(after_); }

 private:
  // Walks the sheet's objects and touches the anchor only when it is still among them. An anchor
  // that left the sheet is never dereferenced, and then undo and redo do nothing.
  void Apply(const ObjectAnchor::Placement& placement) {
    sheet_->ResetObjects(1);
    while (SheetAnchor* a = sheet_->NextObject()) {
      if (a == anchor_) {
        anchor_->SetPlacement(placement);
        return;
      }
    }
  }
  Sheet* sheet_;
  ObjectAnchor* anchor_;
  ObjectAnchor::Placement before_;
  ObjectAnchor::Placement after_;
};

// Compares the top-left cell, the offsets in it and the size. OnLeftUp uses it so that a press on
// an object without a real move adds no undo step.
bool SamePlace(const ObjectAnchor::Placement& a, const ObjectAnchor::Placement& b) {
  return a.topLeft.cell == b.topLeft.cell && a.topLeft.x == b.topLeft.x && a.topLeft.y == b.topLeft.y &&
         a.width == b.width && a.height == b.height;
}

// Rows are numbered from 1 and columns from 0, so the scroll-thumb drags clamp the first row to
// 1..kLastRow and the first column to 0..kLastColumn.
constexpr int32_t kLastRow = 1048576;
constexpr int32_t kLastColumn = 16383;

// Unlike %, which keeps the sign of a, this gives a remainder in 0..b-1 for positive b:
// FloorMod(-3, 2) is 1 where -3 % 2 is -1. AutoFill needs it for targets above or left of the
// source.
int64_t FloorMod(int64_t a, int64_t b) {
  int64_t m = a % b;
  return m < 0 ? m + b : m;
}

// The name of the block between two positions: B3, or B3:C5.
std::u16string BlockName(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
  // The corners are put in order, so a drag up and to the left names the same block as one down
  // and to the right.
  auto name = [](int32_t c, int32_t r) { return ColumnName(c) + Utf8ToUtf16(IntegerText(r)); };
  if (c1 == c2 && r1 == r2) return name(c1, r1);
  return name(std::min(c1, c2), std::min(r1, r2)) + u":" + name(std::max(c1, c2), std::max(r1, r2));
}

}  // namespace

// The sheet's name comes first only while the edit belongs to another sheet than the one shown. On
// the edit's own sheet the reference stays plain.
std::u16string SheetGadget::PointName(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const {
  std::u16string name;
  if (editHome_ && sheet_ && editHome_->sheet != sheet_) {
    AppendSheetName(name, sheet_->GetName());
    name += u'!';
  }
  return name + BlockName(c1, r1, c2, r2);
}

// In the column header band, only a double click within 2 pixels of a column's right edge does
// anything. Zero-width (hidden) columns are skipped, so their collapsed edges don't catch the
// click. The pending resize the first click may have armed is dropped first.
void SheetGadget::OnLeftDoubleClick(int x, int y) {
  if (y < kHeaderHeight && x >= rowHeaderWidth_) {
    // On a border between two column headers: the column left of it fits its texts.
    for (const ColumnCache& c : columnCache_) {
      int right = rowHeaderWidth_ + c.right;
      if (c.right > c.left && std::abs(x - right) <= 2) {
        resizing_ = false;
        pending_ = Pending::None;
        pendingEdge_ = -1;
        FitColumnWidth(c.column);
        return;
      }
    }
    return;
  }
  // Row headers, the corner and the band between the header line and the cell layer start no edit.
  if (x < rowHeaderWidth_ || y < kCellTop) return;
  // An edit under way (a double click that points, say) is not replaced by the cell's content.
  if (selectedObject_ || editing_) return;
  // The first click already selected the cell, so the edit opens on the active cell's editable
  // input with the caret shown at once.
  editText_ = EditableInput(GetActiveCell());
  editing_ = true;
  caretOn_ = true;
  EditChanged();
}

// Measures every single-column cell of the column, its shown text or, in formula view, its input.
// The cell's indent is added, and the widest result plus 6 pixels becomes the width.
void SheetGadget::FitColumnWidth(int32_t column) {
  if (!sheet_ || column < 0) return;
  // The canvas on the cell layer only serves to measure text with the cells' fonts; nothing is
  // drawn on it.
  std::unique_ptr<Canvas> canvas = OpenBitmapCanvas(cellLayer_);
  if (!canvas) return;
  // A text is only measured when it may be wider than the widest so far (no
  // glyph is wider than its font is high).
  int widest = -1;
  // The font is set on the canvas only when it changes from one measured cell to the next.
  const FontRecord* font = nullptr;
  sheet_->ForEachRow([&](int32_t, const Row& row) {
    Cell* cell = row.FindCell(column);
    // Cells spanning several columns would make the column far too wide, so they don't count.
    if (!cell || cell->GetColumnSpan() != 1) return;
    std::u16string text = formulaView_ ? cell->GetInput() : cell->GetText();
    if (text.empty()) return;
    const StyleRecord* style = cell->GetStyle();
    int indent = style->indent * kIndentStep;
    // Length times font height bounds the text's width from above, so a text whose bound is no
    // more than the widest so far is never measured. For example, 3 characters at 12 pixels give
    // 36, skipped when widest is 50. The product is taken in 64 bits.
    if (static_cast<int64_t>(text.size()) * style->font->PixelHeight() + indent <= widest) return;
    if (style->font != font) {
      font = style->font;
      canvas->SetFont(*font->platformFont);
    }
    widest = std::max(widest, canvas->TextWidth(text) + indent);
  });
  // No non-empty text in the column: the width stays and no undo step is added.
  if (widest < 0) return;
  Column* stored = sheet_->GetColumn(column);
  int32_t width = widest + 6;  // a little air on both sides
  // An unchanged width adds no undo step.
  if (width == stored->GetWidth()) return;
  // The column is added to the record before its width changes and Done follows the change, so the
  // record holds both states. Fitting a hidden column also shows it.
  auto action = std::make_unique<LineVisibilityAction>();
  action->AddColumn(stored);
  stored->SetWidth(width);
  if (stored->IsHidden()) stored->SetHidden(false);
  action->Done();
  application_.AddAction(std::move(action));
  // Objects anchored to the grid are re-placed before the views repaint with the new width.
  ObjectsFollowGrid();
  application_.RefreshViews(true);
}

// A press still held when focus goes ends as a release at the last pointer position, so no drag,
// resize or pick stays under way.
void SheetGadget::OnFocusLost() {
  if (pressed_) OnLeftUp(lastX_, lastY_);
  if (GridPopups* popups = GetGridPopups()) popups->CloseSuggestions();
}

// ---------------------------------------------------------------- mouse

bool SheetGadget::PressObject(int x, int y) {
  // The selected object's handles come first: a press within 6 pixels of a corner grabs it. The
  // corners are 1 top left, 2 top right, 3 bottom left and 4 bottom right, the order DragObject
  // expects.
  if (selectedObject_) {
    Rect box = ObjectBox(*selectedObject_);
    const Point corners[4] = {{box.x, box.y}, {box.Right(), box.y}, {box.x, box.Bottom()}, {box.Right(), box.Bottom()}};
    for (int k = 0; k < 4; ++k) {
      if (std::abs(x - corners[k].x) <= 6 && std::abs(y - corners[k].y) <= 6) {
        grabbedCorner_ = k + 1;
        movingObject_ = true;
        placementAtPress_ = selectedObject_->GetPlacement();
        return true;
      }
    }
    // The panel beside the selected object: pixels 10 to 44 below its top are a grip that moves
    // the object. From 45 on, each kObjectPanelRow-high row is one tool icon, so dy 115 gives (115
    // - 45) / 35 = 2, the third icon.
    if (x >= box.Right() && x < box.Right() + kObjectPanelWidth && y >= box.y) {
      int dy = y - box.y;
      if (dy >= 10 && dy < 45) {
        grabbedCorner_ = 0;
        movingObject_ = true;
        placementAtPress_ = selectedObject_->GetPlacement();
        return true;
      }
      if (dy >= 45) {
        int index = (dy - 45) / kObjectPanelRow;
        const ObjectToolIcon* icon = selectedObject_->GetToolIcons();
        for (int k = 0; icon && k < index; ++k) icon = icon->next;
        if (icon) {
          // Icons with codes 2 and 5 delete the object. Any other icon runs its action, and its
          // release is swallowed so OnLeftUp does nothing more for this press.
          if (icon->code == 2 || icon->code == 5) {
            container_.DeleteSelectedObject();
          } else if (icon->action) {
            icon->action(selectedObject_->GetObject());
            swallowRelease_ = true;
          }
          return true;
        }
      }
    }
  }
  // Otherwise the press is tested against the objects, with the offsets measured inside the cell
  // under the pointer. The offsets are taken from the cell's inner left edge and from its top on
  // the cell layer.
  int32_t column = ColumnAtX(x), row = RowAtY(y);
  const ColumnCache* c = FindColumnCache(column);
  const RowCache* r = FindRowCache(row);
  if (!c || !r) return false;
  int32_t ox = x - (rowHeaderWidth_ + 1 + c->left);
  int32_t oy = y - (kCellTop + r->top);
  sheet_->ResetObjects(1);
  // The anchors are gathered before any press, so PressAt, which may free a comment's anchor,
  // never runs inside the sheet's object walk.
  std::vector<ObjectAnchor*> anchors;
  while (SheetAnchor* a = sheet_->NextObject()) {
    if (auto* placed = dynamic_cast<ObjectAnchor*>(a)) anchors.push_back(placed);
  }
  for (ObjectAnchor* anchor : anchors) {
    if (!anchor->HitTest(column, row, ox, oy)) continue;
    ObjectAnchor* before = selectedObject_;
    // The press may hide or delete a comment (and free its anchor).
    int32_t kind = anchor->PressAt(column, row, ox, oy);
    // The object dealt with the press itself (a comment hidden or deleted, say). It is no longer
    // kept as selected, since its anchor may be gone.
    if (kind == kObjectHandled) {
      if (before == anchor) selectedObject_ = nullptr;
      application_.RedrawViewsWithObjects();
      return true;
    }
    // Selecting another object deselects the one before. Only a grab or a chart part starts a
    // move, and a pending edit is committed before the repaint.
    if (before && before != anchor) before->Deselect();
    selectedObject_ = anchor;
    objectHitKind_ = kind;
    grabbedCorner_ = 0;
    movingObject_ = kind == kObjectGrab || kind == kObjectChartPart;
    placementAtPress_ = anchor->GetPlacement();
    CommitPendingEdit();
    Refresh();
    return true;
  }
  // A press that misses every object deselects the current one and returns false, so OnLeftDown
  // goes on to the headers and the cells.
  if (selectedObject_) {
    selectedObject_->Deselect();
    selectedObject_ = nullptr;
    objectHitKind_ = 0;
    Refresh();
  }
  return false;
}

// Whole rows are stored with column -1 and whole columns with row -1, the form the rest of the
// view tests with GetFirstColumn() < 0 or GetFirstRow() < 0.
void SheetGadget::SelectHeaders(bool rows, int32_t from, int32_t to) {
  int32_t first = std::min(from, to), last = std::max(from, to);
  if (rows) {
    SetSelection(std::make_unique<AreaRange>(-1, first, -1, last, sheet_));
  } else {
    SetSelection(std::make_unique<AreaRange>(first, -1, last, -1, sheet_));
  }
}

// Returns false only for presses in the cell area. A pending unhide acts at once, while a pending
// resize only starts its undo record here. OnMouseMove then changes the size, and OnLeftUp ends it
// through EndResize.
bool SheetGadget::PressHeader(int x, int y) {
  if (x >= rowHeaderWidth_ && y >= kHeaderHeight) return false;
  if (pending_ == Pending::UnhideRow || pending_ == Pending::UnhideColumn) {
    Unhide(pending_ == Pending::UnhideRow, pendingIndex_);
    pending_ = Pending::None;
    return true;
  }
  if (pending_ == Pending::ResizeRow) {
    resizing_ = true;
    Row* row = sheet_->GetRow(pendingIndex_);
    resizeRecord_ = std::make_unique<LineVisibilityAction>();
    resizeRecord_->AddRow(row);
    // Setting the row's own height with the flag marks it as set by the user. EndResize undoes
    // this when the row was not dragged.
    row->SetHeight(row->GetHeight(), true);  // from now on the user's height
    lastY_ = y;
    return true;
  }
  if (pending_ == Pending::ResizeColumn) {
    resizing_ = true;
    resizeRecord_ = std::make_unique<LineVisibilityAction>();
    resizeRecord_->AddColumn(sheet_->GetColumn(pendingIndex_));
    lastX_ = x;
    return true;
  }
  // Any other press in the headers selects lines. Row headers reset the anchor column to 0 and
  // column headers reset the anchor row to 1, and the corner selects the whole sheet.
  CommitPendingEdit();
  const bool shift = CurrentKeyModifiers().shift;
  if (x < rowHeaderWidth_ && y >= kHeaderHeight) {
    // Shift+click takes the rows from the anchor's; a drag goes on from here.
    int32_t row = RowAtY(y);
    if (!shift) anchorRow_ = row;
    anchorColumn_ = 0;
    SelectHeaders(true, anchorRow_, row);
    headerDrag_ = 1;
  } else if (y < kHeaderHeight && x >= rowHeaderWidth_) {
    int32_t column = ColumnAtX(x);
    if (!shift) anchorColumn_ = column;
    anchorRow_ = 1;
    SelectHeaders(false, anchorColumn_, column);
    headerDrag_ = 2;
  } else {
    SetSelection(std::make_unique<AreaRange>(-1, -1, -1, -1, sheet_));
  }
  Refresh();
  return true;
}

// The press goes through a fixed order: objects, headers, the brush-cancel area, the scroll bars,
// brushes, Shift+click on links, hover gestures, range picks, pointing edits, filter buttons and
// last a plain cell selection. Each stage that takes the press returns.
void SheetGadget::OnLeftDown(int x, int y) {
  if (!sheet_) return;
  lastX_ = x;
  lastY_ = y;
  pressed_ = true;
  dragged_ = false;
  container_.SetActiveView(this);
  // The selected object may have left the sheet since the last press, so it is checked before
  // PressObject uses it.
  ForgetRemovedObject();
  // A range pick reaches the cells under the objects too.
  if (!pickCallback_ && PressObject(x, y)) return;
  if (PressHeader(x, y)) return;
  // While a brush is armed or painting, a press in the top-right area, up to y 67 and within 151
  // pixels of the right edge, disarms it.
  if (mouseMode_ >= kMouseFillBrushArmed && mouseMode_ <= kMouseTextBrushPainting && y >= kCellTop && y <= 67 &&
      x > canvasWidth_ - 151) {
    mouseMode_ = kMouseNone;
    Refresh();
    return;
  }
  // The right strip drives the vertical thumb (scrollDrag_ 2) and the bottom strip the horizontal
  // one (1). The right strip is tested first, so the corner between them scrolls vertically.
  // OnMouseMove moves the thumb to the pointer at once.
  const int s = ScrollbarWidth();
  if (x >= canvasWidth_ - s) {
    scrollDrag_ = 2;
    OnMouseMove(x, y);
    return;
  }
  if (y >= canvasHeight_ - s) {
    scrollDrag_ = 1;
    OnMouseMove(x, y);
    return;
  }
  int32_t column = ColumnAtX(x), row = RowAtY(y);
  // An armed brush starts a stroke. lastBrushColumn_ -1 makes PaintWithBrush paint the pressed
  // cell alone rather than a line from an earlier stroke.
  if (mouseMode_ == kMouseFillBrushArmed || mouseMode_ == kMouseTextBrushArmed) {
    mouseMode_ = mouseMode_ == kMouseFillBrushArmed ? kMouseFillBrushPainting : kMouseTextBrushPainting;
    lastBrushColumn_ = -1;
    PaintWithBrush(column, row);
    return;
  }
  // Shift+click on a hyperlink cell opens its link, or its text when it has none, but only for
  // http and https addresses. pressed_ is cleared so that no drag follows.
  if (hoverMode_ == kMouseHyperlink && CurrentKeyModifiers().shift) {
    if (Cell* cell = sheet_->GetCell(row, column)) {
      std::u16string_view link = cell->GetValue()->Link();
      if (link.empty()) link = cell->GetValue()->Text();
      if (link.starts_with(u"http://") || link.starts_with(u"https://")) {
        OpenWithDefaultHandler(link);
        pressed_ = false;
        return;
      }
    }
  }
  // A fill-handle or comment hover turns into the gesture, unless a brush or the format painter is
  // active. The fill handle keeps a copy of the selection as the source AutoFill repeats.
  if (hoverMode_ != kMouseNone && hoverMode_ != kMouseHyperlink &&
      !(mouseMode_ >= kMouseFillBrushArmed && mouseMode_ <= kMouseFormatPainter)) {
    mouseMode_ = hoverMode_;
    if (mouseMode_ == kMouseFillHandle) fillSource_ = selection_->Copy();
  }
  // These two gestures only note the pressed cell here; the release acts.
  if (mouseMode_ == kMouseFillHandle || mouseMode_ == kMouseComment) {
    pressColumn_ = column;
    pressRow_ = row;
    return;
  }
  // A range pick hears the pressed cell at once with done 0. The drag then widens it, and the
  // release ends the pick.
  if (pickCallback_) {
    pickInProgress_ = true;
    pressColumn_ = column;
    pressRow_ = row;
    AreaRange range(column, row, sheet_);
    pickCallback_(pickData_, &range, 0);
    return;
  }
  // While an edit stands where an operand may follow, the press writes the cell's reference
  // instead of moving the selection. pointBase_ keeps the text before the reference, so a drag can
  // rewrite the reference in place.
  if (editing_ && IsOperandPosition(editText_, static_cast<int>(editText_.size()))) {
    pointing_ = true;
    pointBase_ = editText_;
    pressColumn_ = column;
    pressRow_ = row;
    pointText_ = PointName(column, row, column, row);
    editText_ = pointBase_ + pointText_;
    EditChanged();
    return;
  }
  CommitPendingEdit();
  // The dropdown button of a filter's header cell is a box near the cell's top-right corner. top
  // is one pixel below the cell's top grid line. A press on the box opens the dropdown and ends
  // the press.
  if (Filter* filter = sheet_->GetFilter(); filter && filter->IsHeaderCell(row, column)) {
    Rect box = CellBox(row, column);
    int right = box.Right();
    int top = kCellTop + (box.y - kHeaderHeight);
    if (x >= right - 15 && x <= right - 2 && y >= top + 2 && y <= top + 15) {
      pressed_ = false;
      if (GridPopups* popups = GetGridPopups()) popups->OpenFilterDropdown(*this, column);
      return;
    }
  }
  pressColumn_ = column;
  pressRow_ = row;
  // With Shift, the press position becomes the anchor, so a drag that follows keeps stretching
  // from the anchor rather than from the pressed cell.
  if (CurrentKeyModifiers().shift) {
    // Shift extends the block from the anchor to the pressed cell.
    SetSelection(std::make_unique<AreaRange>(anchorColumn_, anchorRow_, column, row, sheet_));
      pressColumn_ = anchorColumn_;
    pressRow_ = anchorRow_;
  } else {
    anchorColumn_ = column;
    anchorRow_ = row;
    SelectCell(column, row);
  }
  // The pressed cell counts as hovered, so moving inside it is not taken for a drag.
  hoverColumn_ = column;
  hoverRow_ = row;
  ShowFormulaBarText();
  Refresh();
}

// hoverMode_ is worked out anew on every move. Each gesture under way takes the move in turn and
// returns; only a move with no button held updates the hover and the header edges.
void SheetGadget::OnMouseMove(int x, int y) {
  if (!sheet_) return;
  uint8_t previousHover = hoverMode_;
  hoverMode_ = kMouseNone;
  // The pointer's move since the last event is added to the current height, never below 0, and
  // lastY_ follows so the steps add up. A 20-pixel row dragged from y 100 to 92 gets 12.
  // pendingEdge_ places the guide line.
  if (resizing_ && pending_ == Pending::ResizeRow) {
    Row* row = sheet_->GetRow(pendingIndex_);
    int32_t height = std::max(row->GetHeight() + (y - lastY_), 0);
    lastY_ = y;
    row->SetHeight(height, true);
    ObjectsFollowGrid();
    pendingEdge_ = y;
    application_.RefreshViews(true);
    return;
  }
  // Same for columns; a width above 0 also shows a hidden column again.
  if (resizing_ && pending_ == Pending::ResizeColumn) {
    Column* column = sheet_->GetColumn(pendingIndex_);
    int32_t width = std::max(column->GetWidth() + (x - lastX_), 0);
    lastX_ = x;
    column->SetWidth(width);
    if (width > 0 && column->IsHidden()) column->SetHidden(false);
    ObjectsFollowGrid();
    pendingEdge_ = x;
    application_.RefreshViews(true);
    return;
  }
  // The pointer's place along the track, which starts below the header and the frozen rows, is
  // scaled to the ScrollTotal rows. Half a screen is then taken off, so the thumb's middle follows
  // the pointer. With a 400-pixel track, 1000 rows, the pointer 200 pixels down and 30 visible
  // rows, the first row is 500 - 15 = 485.
  if (scrollDrag_ == 2) {
    int start = kHeaderHeight + frozenHeight_;
    int track = std::max(canvasHeight_ - ScrollbarWidth() - start, 1);
    double total = ScrollTotal(true);
    int64_t first = std::llround((y - start) * total / track - visibleRows_ / 2.0);
    int32_t row = static_cast<int32_t>(std::clamp<int64_t>(first, 1, kLastRow));
    if (row != firstRow_) {
      firstRow_ = row;
      Redraw(false);
    }
    return;
  }
  // The horizontal thumb works the same way along the row-header and frozen-column offset, clamped
  // to column 0..kLastColumn.
  if (scrollDrag_ == 1) {
    int start = rowHeaderWidth_ + frozenWidth_;
    int track = std::max(canvasWidth_ - ScrollbarWidth() - start, 1);
    double total = ScrollTotal(false);
    int64_t first = std::llround((x - start) * total / track - visibleColumns_ / 2.0);
    int32_t column = static_cast<int32_t>(std::clamp<int64_t>(first, 0, kLastColumn));
    if (column != firstColumn_) {
      firstColumn_ = column;
      Redraw(false);
    }
    return;
  }
  int32_t column = ColumnAtX(x), row = RowAtY(y);
  // A drag begun on the headers widens the whole-line selection from the anchor line to the one
  // under the pointer.
  if (pressed_ && headerDrag_ != 0) {
    if (headerDrag_ == 1 && row != hoverRow_) {
      hoverRow_ = row;
      SelectHeaders(true, anchorRow_, row);
      Refresh();
    } else if (headerDrag_ == 2 && column != hoverColumn_) {
      hoverColumn_ = column;
      SelectHeaders(false, anchorColumn_, column);
      Refresh();
    }
    return;
  }
  if (pressed_ && movingObject_ && selectedObject_) {
    DragObject(x, y);
    return;
  }
  // The filled area grows from the source in one direction only. For a source of columns 1 to 2
  // and rows 2 to 3 with the pointer at column 3, row 8, down is 5 and across is 1, giving columns
  // 1 to 2 and rows 2 to 8. A tie fills downwards.
  if (pressed_ && mouseMode_ == kMouseFillHandle && fillSource_) {
    if (column != hoverColumn_ || row != hoverRow_) {
      hoverColumn_ = column;
      hoverRow_ = row;
      int32_t fc = fillSource_->GetFirstColumn(), fr = fillSource_->GetFirstRow();
      int32_t lc = fillSource_->GetLastColumn(), lr = fillSource_->GetLastRow();
      // Only the way the drag went further counts: a pointer just over a
      // column border while dragging down fills down the source's columns.
      int64_t down = row > lr ? row - lr : row < fr ? fr - row : 0;
      int64_t across = column > lc ? column - lc : column < fc ? fc - column : 0;
      if (down >= across) {
        SetSelection(std::make_unique<AreaRange>(fc, std::min(fr, row), lc, std::max(lr, row), sheet_));
      } else {
        SetSelection(std::make_unique<AreaRange>(std::min(fc, column), fr, std::max(lc, column), lr, sheet_));
      }
      Refresh();
    }
    return;
  }
  if (pressed_ && (mouseMode_ == kMouseFillBrushPainting || mouseMode_ == kMouseTextBrushPainting)) {
    PaintWithBrush(column, row);
    return;
  }
  // Every move reports the block from the pressed cell to the pointer, still with done 0.
  if (pressed_ && pickInProgress_) {
    AreaRange range(pressColumn_, pressRow_, column, row, sheet_);
    pickCallback_(pickData_, &range, 0);
    return;
  }
  // A pointing drag writes the block from the pressed cell to the pointer in place of the
  // reference written before, after pointBase_.
  if (pressed_ && pointing_) {
    if (column != hoverColumn_ || row != hoverRow_) {
      hoverColumn_ = column;
      hoverRow_ = row;
      pointText_ = PointName(pressColumn_, pressRow_, column, row);
      editText_ = pointBase_ + pointText_;
      EditChanged();
    }
    return;
  }
  // A plain drag selects from the pressed cell to the one under the pointer. pressColumn_ is -1
  // unless a cell press was recorded, which keeps header and corner presses out.
  if (pressed_ && !editing_ && pressColumn_ >= 0 && mouseMode_ != kMouseComment) {
    if (column != hoverColumn_ || row != hoverRow_) {
      hoverColumn_ = column;
      hoverRow_ = row;
      dragged_ = true;
      SetSelection(std::make_unique<AreaRange>(pressColumn_, pressRow_, column, row, sheet_));
          Refresh();
    }
    return;
  }
  // A held button whose press started none of the gestures above changes nothing.
  if (pressed_) return;
  if (x < rowHeaderWidth_ || y < kHeaderHeight) {
    HoverHeaders(x, y);
    return;
  }
  // Leaving the header bands drops a pending resize or unhide, so a later press in the cells
  // doesn't act on it.
  if (pending_ != Pending::None) {
    pending_ = Pending::None;
    pendingEdge_ = -1;
    canvas_->SetPointerShape(PointerShape::Cross);
    Refresh();
  }
  UpdateHover(x, y);
  if (hoverMode_ != previousHover) Refresh();
}

// Brushes and the painter show their own mode. Otherwise, in order: within 3 pixels of the
// selection's bottom-right corner is the fill handle, a hyperlink cell is a link, and within 5
// pixels of a commented cell's top-right corner is the comment marker. The handle only counts when
// its cell is laid out.
void SheetGadget::UpdateHover(int x, int y) {
  if (mouseMode_ >= kMouseFillBrushArmed && mouseMode_ <= kMouseFormatPainter) {
    hoverMode_ = mouseMode_;
    return;
  }
  if (selection_) {
    int32_t lc = selection_->GetLastColumn(), lr = selection_->GetLastRow();
    Rect corner = CellBox(lr, lc);
    if (corner.width > 0 && std::abs(x - corner.Right()) <= 3 && std::abs(y - corner.Bottom()) <= 3) {
      hoverMode_ = kMouseFillHandle;
      return;
    }
  }
  int32_t column = ColumnAtX(x), row = RowAtY(y);
  Row* stored = sheet_->FindRow(row);
  Cell* cell = stored ? stored->FindCell(column) : nullptr;
  if (cell && cell->GetValue()->Kind() == ValueKind::Hyperlink) {
    hoverMode_ = kMouseHyperlink;
    return;
  }
  if (cell && cell->GetComment()) {
    Rect box = CellBox(row, column);
    if (std::abs(x - box.Right()) <= 5 && std::abs(y - (box.y + 1)) <= 5) hoverMode_ = kMouseComment;
  }
}

// Works out the header edge under the pointer from nothing on every move. An unhide zone, within 7
// pixels of the top of a line that follows hidden ones and near the band's outer edge, wins over a
// resize. A resize needs the pointer within 2 pixels of a visible line's far edge.
void SheetGadget::HoverHeaders(int x, int y) {
  Pending before = pending_;
  int edgeBefore = pendingEdge_;
  pending_ = Pending::None;
  pendingEdge_ = -1;
  PointerShape shape = PointerShape::Arrow;
  if (x < rowHeaderWidth_ && y >= kHeaderHeight) {
    // Unhiding wins over resizing at the edge the hidden rows left.
    for (const RowCache& r : rowCache_) {
      int top = kHeaderHeight + r.top;
      if (r.followsHidden && x >= 2 && x <= 11 && y >= top - 7 && y <= top + 7) {
        pending_ = Pending::UnhideRow;
        pendingIndex_ = r.row;
        break;
      }
    }
    for (const RowCache& r : rowCache_) {
      if (pending_ != Pending::None) break;
      int bottom = kHeaderHeight + r.bottom;
      if (r.bottom > r.top && std::abs(y - bottom) <= 2) {
        pending_ = Pending::ResizeRow;
        pendingIndex_ = r.row;
        pendingEdge_ = bottom;
        shape = PointerShape::ResizeUpDown;
      }
      // The scan stops at the first row whose bottom lies more than 2 pixels below the pointer.
      if (bottom > y + 2) break;
    }
  } else if (y < kHeaderHeight && x >= rowHeaderWidth_) {
    for (const ColumnCache& c : columnCache_) {
      int left = rowHeaderWidth_ + c.left;
      if (c.followsHidden && y >= 2 && y <= 11 && x >= left - 7 && x <= left + 7) {
        pending_ = Pending::UnhideColumn;
        pendingIndex_ = c.column;
        break;
      }
    }
    for (const ColumnCache& c : columnCache_) {
      if (pending_ != Pending::None) break;
      int right = rowHeaderWidth_ + c.right;
      if (c.right > c.left && std::abs(x - right) <= 2) {
        pending_ = Pending::ResizeColumn;
        pendingIndex_ = c.column;
        pendingEdge_ = right;
        shape = PointerShape::ResizeLeftRight;
      }
      if (right > x + 2) break;
    }
  }
  canvas_->SetPointerShape(shape);
  // Repaints only when the pending edge changed, as the guide line and the hover marks depend on
  // it.
  if (pending_ != before || pendingEdge_ != edgeBefore) Refresh();
}

// Works with the pointer's move since the last event. A grabbed corner moves while the opposite
// one stays: corner 1 dragged 5 pixels right moves the object right by 5 and makes it 5 narrower,
// so its right edge keeps its place.
void SheetGadget::DragObject(int x, int y) {
  int dx = x - lastX_, dy = y - lastY_;
  lastX_ = x;
  lastY_ = y;
  if (dx == 0 && dy == 0) return;
  ObjectAnchor* a = selectedObject_;
  // A dragged chart part (title, plot or legend) moves inside the chart; the chart's own placement
  // stays.
  if (grabbedCorner_ == 0 && objectHitKind_ == kObjectChartPart) {
    a->DragPart(dx, dy);
    application_.RedrawViewsWithObjects();
    return;
  }
  switch (grabbedCorner_) {
    case 1:
      a->MoveBy(dx, dy);
      a->ResizeBy(-dx, -dy);
      break;
    case 2:
      a->MoveBy(0, dy);
      a->ResizeBy(dx, -dy);
      break;
    case 3:
      a->MoveBy(dx, 0);
      a->ResizeBy(-dx, dy);
      break;
    case 4:
      a->ResizeBy(dx, dy);
      break;
    default:
      a->MoveBy(dx, dy);
      break;
  }
  application_.RedrawViewsWithObjects();
}

// Recomputes every object's position from its anchor cell after row heights or column widths
// changed.
void SheetGadget::ObjectsFollowGrid() {
  sheet_->ResetObjects(1);
  while (SheetAnchor* a = sheet_->NextObject()) a->UpdatePosition();
}

// pressed_ is cleared before anything else. A release swallowed after a panel tool's action skips
// the rest, so that gesture's state is not reset here.
void SheetGadget::OnLeftUp(int x, int y) {
  if (!sheet_) return;
  bool wasPressed = pressed_;
  pressed_ = false;
  if (swallowRelease_) {
    swallowRelease_ = false;
    return;
  }
  if (resizing_) EndResize();
  ForgetRemovedObject();
  if (wasPressed && selectedObject_ && objectHitKind_ == kObjectChartPart) {
    // A dragged title, plot or legend is one undo step.
    if (auto* chart = dynamic_cast<LineChart*>(selectedObject_->GetObject())) chart->CommitInteraction();
  }
  // The action reads the placement after the move now, when it is built, and compares it with the
  // one kept at the press.
  if (wasPressed && movingObject_ && selectedObject_ && !SamePlace(placementAtPress_, selectedObject_->GetPlacement())) {
    application_.AddAction(std::make_unique<ObjectPlacementAction>(sheet_, selectedObject_, placementAtPress_));
  }
  if (brushStroke_) {
    // One drag of the brush is one step of the undo list.
    std::unique_ptr<Action> stroke = std::move(brushStroke_);
    application_.AddAction(std::move(stroke));
  }
  headerDrag_ = 0;
  // The fill handle fills, while a fill-brush stroke goes back to armed for the next stroke. The
  // painter and the comment gesture act only when the press began in this view.
  if (wasPressed && mouseMode_ == kMouseFillHandle && fillSource_) {
    AutoFill();
  } else if (mouseMode_ == kMouseFillBrushPainting) {
    mouseMode_ = kMouseFillBrushArmed;
  } else if (mouseMode_ == kMouseFormatPainter && wasPressed) {
    ApplyFormatPainter();
  } else if (mouseMode_ == kMouseComment && wasPressed) {
    int32_t column = ColumnAtX(x), row = RowAtY(y);
    if (Row* stored = sheet_->FindRow(row)) {
      if (Cell* cell = stored->FindCell(column); cell && cell->GetComment()) ShowComment(sheet_, cell);
    }
    application_.RedrawViewsWithObjects();
  }
  // The callback is cleared before it is called with no range and done 1, so it may start a new
  // pick from inside the call.
  if (pickInProgress_) {
    pickInProgress_ = false;
    RangePickCallback callback = pickCallback_;
    void* data = pickData_;
    pickCallback_ = nullptr;
    pickData_ = nullptr;
    if (callback) callback(data, nullptr, 1);
  }
  // All modes end at the release except the armed brushes and a text-brush stroke, which stay for
  // more strokes.
  if (mouseMode_ != kMouseFillBrushArmed && mouseMode_ != kMouseTextBrushArmed &&
      mouseMode_ != kMouseTextBrushPainting) {
    mouseMode_ = kMouseNone;
  }
  fillSource_.reset();
  pointing_ = false;
  pressColumn_ = pressRow_ = -1;
  movingObject_ = false;
  grabbedCorner_ = 0;
  scrollDrag_ = 0;
  // The guide line of the ended resize is taken off the canvas.
  if (resizing_) {
    resizing_ = false;
    pending_ = Pending::None;
    pendingEdge_ = -1;
    Refresh();
  }
}

// A record whose rows or columns ended as they were is undone rather than added. That takes back
// the user-height mark PressHeader set on a row that was pressed but not dragged.
void SheetGadget::EndResize() {
  if (std::unique_ptr<LineVisibilityAction> record = std::move(resizeRecord_)) {
    record->Done();
    if (record->Changed()) {
      application_.AddAction(std::move(record));
    } else {
      record->Undo();  // a press on the edge without a move leaves the row as it was
    }
  }
  application_.RefreshViews(true);
}

// at is the first shown line after the hidden ones, and the walk goes back through every line of
// size 0, stopping at the first sized line or at row 1 or column 0. With rows 4 to 6 hidden and at
// 7, rows 6, 5 and 4 are shown again. A line of size 0 that is not hidden gets the default size.
void SheetGadget::Unhide(bool rows, int32_t at) {
  auto action = std::make_unique<LineVisibilityAction>();
  // Walk away from the row (column) that follows the hidden ones.
  for (int64_t k = static_cast<int64_t>(at) - 1; k >= (rows ? 1 : 0); --k) {
    int32_t index = static_cast<int32_t>(k);
    if (rows) {
      if (sheet_->GetRowHeight(index) != 0) break;
      Row* row = sheet_->GetRow(index);
      action->AddRow(row);
      if (row->IsHidden()) row->SetHidden(false);
      if (row->GetHeight() == 0) row->SetHeight(kDefaultRowHeight, true);
    } else {
      if (sheet_->GetColumnWidth(index) != 0) break;
      Column* column = sheet_->GetColumn(index);
      action->AddColumn(column);
      if (column->IsHidden()) column->SetHidden(false);
      if (column->GetWidth() == 0) column->SetWidth(kDefaultColumnWidth);
    }
  }
  // When no line before at had size 0, no undo step is added.
  if (!action->Empty()) {
    action->Done();
    application_.AddAction(std::move(action));
  }
  ObjectsFollowGrid();
  application_.RefreshViews(true);
}

// ---------------------------------------------------------------- auto-fill, painter, brushes

void SheetGadget::AutoFill() {
  // fillSource_ is taken over, so a second call finds no source.
  std::unique_ptr<AreaRange> source = std::move(fillSource_);
  if (!source || !selection_) return;
  // Whole rows and columns have no handle to drag from.
  if (source->GetFirstColumn() < 0 || source->GetFirstRow() < 1 || selection_->GetFirstColumn() < 0 ||
      selection_->GetFirstRow() < 1) {
    return;
  }
  // The group goes on the undo list first, and the cell changes are then added to it through
  // record. The listeners hear 0 before the fill and 1 after it.
  auto group = std::make_unique<GroupAction>();
  GroupAction* record = group.get();
  application_.AddAction(std::move(group));
  for (const Listener& l : listeners_) l.callback(l.data, 0);
  const int32_t sc = source->GetFirstColumn(), sr = source->GetFirstRow();
  const int32_t w = source->GetLastColumn() - sc + 1, h = source->GetLastRow() - sr + 1;
  // Only a cell holding a constant number counts; a missing cell, text or a formula result does
  // not.
  auto number = [&](int32_t r, int32_t c, double& out) {
    Row* row = sheet_->FindRow(r);
    Cell* cell = row ? row->FindCell(c) : nullptr;
    if (!cell || !cell->GetValue()->IsNumeric() || cell->HasFormula()) return false;
    out = cell->GetValue()->Number();
    return true;
  };
  // Each column of the source is a series downwards when its cells are numbers
  // with one difference between neighbours, each row likewise to the right.
  auto series = [&](bool vertical, int32_t line, double& step) {
    int32_t length = vertical ? h : w;
    if (length < 2) return false;
    double previous = 0;
    for (int32_t k = 0; k < length; ++k) {
      double v;
      if (!(vertical ? number(sr + k, line, v) : number(line, sc + k, v))) return false;
      if (k == 1) step = v - previous;
      if (k > 1 && v - previous != step) return false;
      previous = v;
    }
    return true;
  };
  std::vector<double> stepY(static_cast<size_t>(w)), stepX(static_cast<size_t>(h));
  std::vector<char> downwards(static_cast<size_t>(w)), across(static_cast<size_t>(h));
  for (int32_t c = 0; c < w; ++c) downwards[static_cast<size_t>(c)] = series(true, sc + c, stepY[static_cast<size_t>(c)]);
  for (int32_t r = 0; r < h; ++r) across[static_cast<size_t>(r)] = series(false, sr + r, stepX[static_cast<size_t>(r)]);
  const int32_t tc = selection_->GetFirstColumn(), tr = selection_->GetFirstRow();
  const int32_t tlc = selection_->GetLastColumn(), tlr = selection_->GetLastRow();
  for (int32_t r = tr; r <= tlr; ++r) {
    for (int32_t c = tc; c <= tlc; ++c) {
      // The source's own cells are left as they are.
      if (r >= sr && r < sr + h && c >= sc && c < sc + w) continue;
      int64_t rowOffset = r - sr, columnOffset = c - sc;
      // blockRow rounds the offset down to a multiple of the source's height, telling which
      // repeated copy of the source the target lies in, above the source too. With h 2 and a
      // target 3 rows above the source, the offset is -3, FloorMod gives 1, blockRow is -4, and
      // the target copies source row sr + 1.
      int32_t blockRow = static_cast<int32_t>(rowOffset - FloorMod(rowOffset, h));
      int32_t blockColumn = static_cast<int32_t>(columnOffset - FloorMod(columnOffset, w));
      Cell* from = sheet_->GetCellDirect(r - blockRow, c - blockColumn);
      Cell* target = sheet_->GetCellDirect(r, c);
      const StyleRecord* styleBefore = target->GetStyle();
      auto sourceColumn = static_cast<size_t>(c - blockColumn - sc), sourceRow = static_cast<size_t>(r - blockRow - sr);
      bool vertical = downwards[sourceColumn], horizontal = across[sourceRow];
      // A series continues in the source's own columns, downwards or upwards, or in its own rows
      // to the side, or anywhere when both hold. For a column 1, 3 (step 2), the target three rows
      // below the first cell has blockRow 2 and copies the 3, giving 3 + 2 × 2 = 7.
      if ((vertical && horizontal) || (vertical && blockColumn == 0) || (horizontal && blockRow == 0)) {
        const Value* v = from->GetValue();
        double n = v->Number() + (vertical ? blockRow * stepY[sourceColumn] : 0) +
                   (horizontal ? blockColumn * stepX[sourceRow] : 0);
        // The input becomes the general form of n. The value is built from the source's record
        // with kind Number, number n and no text.
        std::u16string text = GeneralForm16(n);
        // The input action is made before the cell changes and finished after, as on the other
        // branch.
        auto action = std::make_unique<CellInputAction>(target, text);
        target->SetInput(text);
        ValueRecord value = CopyValue(v);
        value.kind = ValueKind::Number;
        value.number = n;
        value.text.clear();
        target->SetValue(Intern(value));
        action->Finish();
        record->AddAction(std::move(action));
      } else {
        // A constant number repeats with its input and value. Anything else is copied by CopyFrom,
        // which is given how many rows and columns the copy lies from the source.
        auto action = std::make_unique<CellInputAction>(target, EditableInput(from));
        if (!from->HasFormula() && from->GetValue()->IsNumeric()) {
          // A number repeats as the number with its format.
          target->SetInput(EditableInput(from));
          target->SetValue(from->GetValue());
        } else {
          target->CopyFrom(from, blockColumn, blockRow);
        }
        action->Finish();
        record->AddAction(std::move(action));
      }
      // The source's style goes over too, with an undo record only when the style changed.
      if (target->SetStyle(*from->GetStyle()) || target->GetStyle() != styleBefore) {
        record->AddAction(std::make_unique<StyleAction>(target, styleBefore));
      }
    }
  }
  for (const Listener& l : listeners_) l.callback(l.data, 1);
  application_.RefreshViews(true);
}

// A -1 bound of a whole-row or whole-column selection becomes the first row or column, and its
// missing end becomes that same line. Every painted cell gets an undo record, and the painter is
// used once.
void SheetGadget::ApplyFormatPainter() {
  if (!painterStyle_ || !selection_) return;
  auto group = std::make_unique<GroupAction>();
  GroupAction* record = group.get();
  application_.AddAction(std::move(group));
  int32_t fc = std::max(selection_->GetFirstColumn(), 0), fr = std::max(selection_->GetFirstRow(), 1);
  int32_t lc = selection_->GetLastColumn() < 0 ? fc : selection_->GetLastColumn();
  int32_t lr = selection_->GetLastRow() < 0 ? fr : selection_->GetLastRow();
  for (int32_t r = fr; r <= lr; ++r) {
    for (int32_t c = fc; c <= lc; ++c) {
      Cell* cell = sheet_->GetCellDirect(r, c);
      const StyleRecord* before = cell->GetStyle();
      cell->SetStyle(*painterStyle_);
      record->AddAction(std::make_unique<StyleAction>(cell, before));
    }
  }
  painterStyle_ = nullptr;
  application_.RefreshViews(true);
}

// Only the fill or text colour of each cell changes. An undo record is added only when the style
// really changed, and the stroke's group is made at its first real change and added to the undo
// list at the release.
void SheetGadget::PaintWithBrush(int32_t column, int32_t row) {
  auto paint = [&](int32_t c, int32_t r) {
    Cell* cell = sheet_->GetCellDirect(r, c);
    const StyleRecord* before = cell->GetStyle();
    StyleRecord style = cell->CopyStyle();
    if (mouseMode_ == kMouseFillBrushPainting) {
      style.fillColor = brushColour_;
    } else {
      style.textColor = brushColour_;
    }
    cell->SetStyle(style);
    if (cell->GetStyle() == before) return;
    if (!brushStroke_) brushStroke_ = std::make_unique<GroupAction>();
    brushStroke_->AddAction(std::make_unique<StyleAction>(cell, before));
  };
  // Between two fast moves, every cell on the line from the last painted one is painted, one cell
  // per step along the longer axis. From (2, 2) to (5, 3) that paints (3, 2), (4, 3) and (5, 3).
  // The last painted cell is not painted again.
  if (lastBrushColumn_ < 0) {
    paint(column, row);
  } else {
    // Every cell on the line from the last painted one, one step along the longer axis.
    int32_t dx = column - lastBrushColumn_, dy = row - lastBrushRow_;
    int32_t steps = std::max(std::abs(dx), std::abs(dy));
    for (int32_t k = 1; k <= steps; ++k) {
      int32_t c = lastBrushColumn_ + static_cast<int32_t>(std::lround(static_cast<double>(dx) * k / steps));
      int32_t r = lastBrushRow_ + static_cast<int32_t>(std::lround(static_cast<double>(dy) * k / steps));
      paint(c, r);
    }
  }
  lastBrushColumn_ = column;
  lastBrushRow_ = row;
  application_.RefreshViews(false);
}

// ---------------------------------------------------------------- menus and drops

namespace {

// A header menu's change, made by its undo record.
void ChangeLines(SheetGadget& view, Application& application, LineAction::Kind kind, intptr_t at) {
  // The action makes the change itself before it goes on the undo list.
  auto action = std::make_unique<LineAction>(view.GetSheet(), kind, static_cast<int32_t>(at));
  action->Do();
  application.AddAction(std::move(action));
  application.RefreshViews(true);
}

// Deleting from a header menu takes every selected whole row (column) when
// the clicked one is among them, as one undo step; else the clicked one.
void DeleteLines(SheetGadget& view, Application& application, bool rows, intptr_t clicked) {
  auto at = static_cast<int32_t>(clicked);
  LineAction::Kind kind = rows ? LineAction::kDeleteRow : LineAction::kDeleteColumn;
  const AreaRange* s = view.GetSelection();
  int32_t first = at, last = at;
  if (s && rows && s->GetFirstColumn() < 0 && s->GetFirstRow() >= 1 && at >= s->GetFirstRow() &&
      at <= s->GetLastRow()) {
    first = s->GetFirstRow();
    last = s->GetLastRow();
  } else if (s && !rows && s->GetFirstRow() < 0 && s->GetFirstColumn() >= 0 && at >= s->GetFirstColumn() &&
             at <= s->GetLastColumn()) {
    first = s->GetFirstColumn();
    last = s->GetLastColumn();
  }
  if (first == last) {
    ChangeLines(view, application, kind, at);
    return;
  }
  auto group = std::make_unique<GroupAction>();
  // The last line first, so that those still to go keep their numbers.
  for (int32_t line = last; line >= first; --line) {
    auto action = std::make_unique<LineAction>(view.GetSheet(), kind, line);
    action->Do();
    group->AddAction(std::move(action));
  }
  application.AddAction(std::move(group));
  application.RefreshViews(true);
}

}  // namespace

// The menu hands over the view and the header's line number under the right click.
void SheetGadget::InsertRowAt(void* view, intptr_t row) {
  auto* v = static_cast<SheetGadget*>(view);
  ChangeLines(*v, v->application_, LineAction::kInsertRow, row);
}

void SheetGadget::DeleteRowAt(void* view, intptr_t row) {
  auto* v = static_cast<SheetGadget*>(view);
  DeleteLines(*v, v->application_, true, row);
}

// Objects follow the grid; a selection of just the hidden line moves off it.
void SheetGadget::AfterHiding(bool selectionHidden, int32_t dx, int32_t dy) {
  ObjectsFollowGrid();
  if (selectionHidden) MoveActiveCell(dx, dy);
  application_.RefreshViews(true);
}

// Hides the row under the menu with one undo step. The selection counts as hidden when it is that
// one row, whatever its columns.
void SheetGadget::HideRowAt(void* view, intptr_t row) {
  auto* v = static_cast<SheetGadget*>(view);
  auto r = static_cast<int32_t>(row);
  auto action = std::make_unique<LineVisibilityAction>();
  action->AddRow(v->sheet_->GetRow(r));
  v->sheet_->GetRow(r)->SetHidden(true);
  action->Done();
  v->application_.AddAction(std::move(action));
  const AreaRange* s = v->selection_.get();
  v->AfterHiding(s && s->GetFirstRow() == r && s->GetLastRow() == r, 0, 1);
}

void SheetGadget::InsertColumnAt(void* view, intptr_t column) {
  auto* v = static_cast<SheetGadget*>(view);
  ChangeLines(*v, v->application_, LineAction::kInsertColumn, column);
}

void SheetGadget::DeleteColumnAt(void* view, intptr_t column) {
  auto* v = static_cast<SheetGadget*>(view);
  DeleteLines(*v, v->application_, false, column);
}

void SheetGadget::HideColumnAt(void* view, intptr_t column) {
  auto* v = static_cast<SheetGadget*>(view);
  auto c = static_cast<int32_t>(column);
  auto action = std::make_unique<LineVisibilityAction>();
  action->AddColumn(v->sheet_->GetColumn(c));
  v->sheet_->GetColumn(c)->SetHidden(true);
  action->Done();
  v->application_.AddAction(std::move(action));
  const AreaRange* s = v->selection_.get();
  v->AfterHiding(s && s->GetFirstColumn() == c && s->GetLastColumn() == c, 1, 0);
}

namespace {
ChartEditorOpener gChartEditor = nullptr;
}  // namespace

void SetChartEditorOpener(ChartEditorOpener opener) { gChartEditor = opener; }

// The menu's argument carries the chart's object pointer from OnRightClick. Line charts go to the
// opener set by SetChartEditorOpener, other charts to the grid popups.
void SheetGadget::EditChartOf(void* view, intptr_t chart) {
  auto* object = reinterpret_cast<Object*>(chart);
  auto* v = static_cast<SheetGadget*>(view);
  if (auto* lineChart = dynamic_cast<LineChart*>(object); lineChart && gChartEditor) {
    gChartEditor(*v, lineChart);
  } else if (GridPopups* popups = GetGridPopups()) {
    popups->EditChart(*v, object);
  }
}

// Menus open at the screen point of the click. The header corner, and the band between the header
// line and the cell layer, open no menu.
void SheetGadget::OnRightClick(int x, int y) {
  if (!sheet_) return;
  Rect screen = canvas_->ScreenRect();
  Point at{screen.x + x, screen.y + y};
  const Window& window = application_.GetWindow();
  if (x < rowHeaderWidth_ && y >= kHeaderHeight) {
    static const std::vector<MenuEntry> rowMenu = {{Text("popup:row:addLineAbove"), &SheetGadget::InsertRowAt},
                                                   {Text("popup:row:deleteLine"), &SheetGadget::DeleteRowAt},
                                                   {Text("popup:row:hideLine"), &SheetGadget::HideRowAt}};
    ShowPopupMenu(window, rowMenu, this, RowAtY(y), at);
  } else if (y < kHeaderHeight && x >= rowHeaderWidth_) {
    static const std::vector<MenuEntry> columnMenu = {
        {Text("popup:column:addColumnLeft"), &SheetGadget::InsertColumnAt},
        {Text("popup:column:deleteColumn"), &SheetGadget::DeleteColumnAt},
        {Text("popup:column:hideColumn"), &SheetGadget::HideColumnAt}};
    ShowPopupMenu(window, columnMenu, this, ColumnAtX(x), at);
  } else if (x >= rowHeaderWidth_ && y >= kCellTop) {
    int32_t column = ColumnAtX(x), row = RowAtY(y);
    const ColumnCache* c = FindColumnCache(column);
    const RowCache* r = FindRowCache(row);
    if (!c || !r) return;
    int32_t ox = x - (rowHeaderWidth_ + 1 + c->left), oy = y - (kCellTop + r->top);
    // A chart under the pointer takes the click before the cell does.
    sheet_->ResetObjects(1);
    while (SheetAnchor* a = sheet_->NextObject()) {
      auto* placed = dynamic_cast<ObjectAnchor*>(a);
      if (placed && placed->GetKind() == kObjectChart && placed->HitTest(column, row, ox, oy)) {
        static const std::vector<MenuEntry> chartMenu = {{Text("popup:diagram:edit"), &SheetGadget::EditChartOf}};
        ShowPopupMenu(window, chartMenu, this, reinterpret_cast<intptr_t>(placed->GetObject()), at);
        return;
      }
    }
    // A cell: the menu acts on the selection, which moves to the cell unless it holds it.
    if (selectedObject_) {
      selectedObject_->Deselect();
      selectedObject_ = nullptr;
      objectHitKind_ = 0;
    }
    // The edit is ended and then committed with its text, so the menu's commands find no edit
    // under way.
    if (editing_) {
      std::u16string text = std::move(editText_);
      editText_.clear();
      editing_ = false;
      CommitEdit(text);
    }
    container_.SetActiveView(this);
    const AreaRange* s = selection_.get();
    // A -1 bound is a whole row or column and holds every position on that axis.
    bool inside = s && (s->GetFirstColumn() < 0 || (column >= s->GetFirstColumn() && column <= s->GetLastColumn())) &&
                  (s->GetFirstRow() < 0 || (row >= s->GetFirstRow() && row <= s->GetLastRow()));
    if (!inside) {
      anchorColumn_ = column;
      anchorRow_ = row;
      SelectCell(column, row);
      ShowFormulaBarText();
    }
    Refresh();
    static const std::vector<MenuEntry> cellMenu = {
        {Text("popup:cell:cut"), &SheetGadget::CutCells},
        {Text("popup:cell:copy"), &SheetGadget::CopyCells},
        {Text("popup:cell:paste"), &SheetGadget::PasteCells},
        {Text("popup:cell:deleteContents"), &SheetGadget::DeleteContents},
        {Text("popup:cell:insertComment"), &SheetGadget::InsertCommentHere},
        {Text("popup:cell:hyperlink"), &SheetGadget::InsertHyperlinkHere}};
    ShowPopupMenu(window, cellMenu, this, 0, at);
  }
}

namespace {

CellMenuCommand gInsertComment = nullptr;
CellMenuCommand gInsertHyperlink = nullptr;

}  // namespace

// Either may be null, and then its menu entry does nothing.
void SetCellMenuCommands(CellMenuCommand insertComment, CellMenuCommand insertHyperlink) {
  gInsertComment = insertComment;
  gInsertHyperlink = insertHyperlink;
}

// The menu has closed: the grid takes the keyboard back, where the clipboard commands look for it.
void SheetGadget::CutCells(void* view, intptr_t) {
  // The clipboard commands act on the view that has the keyboard, so the canvas takes it back
  // before the command runs.
  auto* v = static_cast<SheetGadget*>(view);
  v->GetCanvas().Focus();
  v->container_.Cut();
}

void SheetGadget::CopyCells(void* view, intptr_t) {
  auto* v = static_cast<SheetGadget*>(view);
  v->GetCanvas().Focus();
  v->container_.Copy();
}

void SheetGadget::PasteCells(void* view, intptr_t) {
  auto* v = static_cast<SheetGadget*>(view);
  v->GetCanvas().Focus();
  v->container_.Paste();
}

void SheetGadget::DeleteContents(void* view, intptr_t) {
  auto* v = static_cast<SheetGadget*>(view);
  v->GetCanvas().Focus();
  v->application_.Delete();
}

void SheetGadget::InsertCommentHere(void* view, intptr_t) {
  if (gInsertComment) gInsertComment(*static_cast<SheetGadget*>(view));
}

void SheetGadget::InsertHyperlinkHere(void* view, intptr_t) {
  if (gInsertHyperlink) gInsertHyperlink(*static_cast<SheetGadget*>(view));
}

// Every picture of the drop is anchored at the same cell and offset under the drop point, with
// offsets below 0 taken as 0. Each loaded image is given the cell area's width and height. Files
// that don't load as pictures are skipped, and with none loaded nothing goes on the undo list.
void SheetGadget::DropFiles(const std::vector<std::u16string>& paths, Point point) {
  if (!sheet_ || rowCache_.empty() || columnCache_.empty()) return;
  int32_t column = ColumnAtX(point.x), row = RowAtY(point.y);
  const ColumnCache* c = FindColumnCache(column);
  const RowCache* r = FindRowCache(row);
  int32_t dx = c ? std::max(point.x - (rowHeaderWidth_ + 1 + c->left), 0) : 0;
  int32_t dy = r ? std::max(point.y - (kCellTop + r->top), 0) : 0;
  // Every picture of one drop is one undo step.
  auto group = std::make_unique<GroupAction>();
  for (const std::u16string& path : paths) {
    std::unique_ptr<Image> image =
        LoadImageFile(Utf16ToUtf8(path), canvasWidth_ - rowHeaderWidth_, canvasHeight_ - kHeaderHeight);
    if (!image) continue;  // not a picture
    Cell* cell = sheet_->GetCellDirect(row, column);
    auto anchor = std::make_unique<ObjectAnchor>(sheet_, cell, std::move(image), dx, dy);
    SheetAnchor* placed = anchor.get();
    sheet_->AddObject(std::move(anchor));
    group->AddAction(std::make_unique<AddObjectAction>(sheet_, placed));
  }
  if (group->Size() == 0) return;
  application_.AddAction(std::move(group));
  application_.RedrawViewsWithObjects();
}

}  // namespace quadrell
