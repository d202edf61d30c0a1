/*
 * Keeps a list box in step with a chart panel: a row mirrors one series or one value, and a check
 * or selection made in the row is written back to it. Changes come in through the setters, Notice,
 * Notification and Loaded, which raise FNeedsUpdate; Invalidate or the next paint then has
 * BuildItems bring the rows up to date. The flag also serves as a lock: while it is up, Notice and
 * DoChange return early, so the list box does not react to its own writes. Rows hold their object
 * as a bare address, so ChartOfItem and ValueOfItem compare it with the live collection before it
 * is used. A row's colour travels in its Tag, from BuildItems to the style handler.
 */
#include "qv/ChartLegends/LegendListBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "qv/ChartLegends/LegendBinding.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"
#include "qv/ui/Properties.h"
#include "qv/ui/StdControls.h"

namespace qv {

namespace {

constexpr const char* ColorItemStyle = "colorlistboxitemstyle";

// Null and objects of another class both give null, so callers need a single test before they use
// the row.
TListBoxItem* AsItem(TObject* O) {
  return O != nullptr && O->InheritsFrom(TListBoxItem::StaticClass()) ? static_cast<TListBoxItem*>(O) : nullptr;
}

// A control the list box makes for a row's look: not written to forms, not hit by the mouse.
void MakeStylePart(TControl& Part, TControl& Parent) {
  Part.SetHitTest(false);
  Part.SetStored(false);
  Part.SetLocked(true);
  Part.SetParent(&Parent);
  Part.SetAlign(alClient);
}

const char* GlyphPathOf(TQVChartType Type) {
  // A type outside the table falls back to the ctCustom path. A negative one is covered too, since
  // it wraps to a huge size_t and fails the same comparison.
  const auto index = static_cast<size_t>(Type);
  return DefaultChartGlyphPaths[index < ChartTypeCount ? index : static_cast<size_t>(ctCustom)];
}

}  // namespace

QV_DEFINE_CLASS(TQVLegendListBox, TListBox, (MakeInstance<TQVLegendListBox, TComponent>), &TQVLegendListBox::Published,
                0)

static const TClassRegistration LegendListBoxRegistration(TQVLegendListBox::StaticClass());

void TQVLegendListBox::Published(TPropertyList& L) {
  using C = TQVLegendListBox;
  L.Add("Options", &C::GetOptions, &C::SetOptions).Default(TQVLegendOptions{});
  L.Add("EnableSelection", &C::GetEnableSelection, &C::SetEnableSelection).Default(false);
  L.Add("LegendStyle", &C::GetLegendStyle, &C::SetLegendStyle).Default(lsAutomatic);
  L.Add("LegendTextStyle", &C::GetLegendTextStyle, &C::SetLegendTextStyle).Default(ltsCaption);
  L.AddReference("Panel", &C::GetPanel, &C::SetPanel);
  L.AddReference("Chart", &C::GetChart, &C::SetChart);
  // The list box' own, with this control's defaults.
  L.Add("MultiSelect", &TListBox::GetMultiSelect, &TListBox::SetMultiSelect).Default(true);
  L.Add("ShowCheckBoxes", &TListBox::GetShowCheckBoxes, &TListBox::SetShowCheckBoxes).Default(true);
  L.Add("ShowScrollBars", &TListBox::GetShowScrollBars, &TListBox::SetShowScrollBars).Default(false);
}

TQVLegendListBox::TQVLegendListBox(TComponent* AOwner)
    : TListBox(AOwner), FBinding(std::make_unique<TLegendBinding>(*this, *this, true)) {
  // These three must agree with the defaults in Published. A form stores a property when it
  // differs from its default, so a mismatch would come back wrong after loading.
  SetMultiSelect(true);
  SetShowCheckBoxes(true);
  SetShowScrollBars(false);
}

// Unbinding happens while this object is still whole, so that no notification can reach a listener
// that is partly destroyed.
TQVLegendListBox::~TQVLegendListBox() { FBinding->Unbind(); }

// ---- binding and settings

TQVCustomChartPanel* TQVLegendListBox::GetPanel() const noexcept { return FBinding->Panel(); }

void TQVLegendListBox::SetPanel(TQVCustomChartPanel* Value) {
  if (FBinding->SetPanel(Value)) MarkForRebuild();
}

TQVCustomChart* TQVLegendListBox::GetChart() const noexcept { return FBinding->Chart(); }

void TQVLegendListBox::SetChart(TQVCustomChart* Value) {
  if (FBinding->SetChart(Value)) MarkForRebuild();
}

void TQVLegendListBox::SetLegendStyle(TQVLegendStyle Value) {
  if (Value == FLegendStyle) return;
  FLegendStyle = Value;
  MarkForRebuild();
}

void TQVLegendListBox::SetLegendTextStyle(TQVLegendTextStyle Value) {
  if (Value == FLegendTextStyle) return;
  FLegendTextStyle = Value;
  MarkForRebuild();
}

void TQVLegendListBox::SetEnableSelection(bool Value) {
  if (Value == FEnableSelection) return;
  FEnableSelection = Value;
  // The rows show the same with and without selection, so nothing is marked for a rebuild. The
  // flag takes effect in DoChange.
  Invalidate();
}

void TQVLegendListBox::SetOptions(TQVLegendOptions Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  // A row that keeps its object and colour would also keep its look, so an option change has to
  // force the restyling in BuildItems.
  FRestyle = true;
  MarkForRebuild();
}

bool TQVLegendListBox::IsListingCharts() const { return FBinding->ListsCharts(FLegendStyle); }

// ---- rows

bool TQVLegendListBox::Settled() const noexcept {
  const TComponentState state = ComponentState();
  return !state.Contains(csLoading) && !state.Contains(csDestroying);
}

void TQVLegendListBox::MarkForRebuild() {
  // The flag must be up before Invalidate, which rebuilds pending rows and nothing else. While the
  // list box loads, the flag stays up and the work waits.
  FNeedsUpdate = true;
  Invalidate();
}

void TQVLegendListBox::Invalidate() {
  if (FNeedsUpdate) RebuildLegend();
  Repaint();
}

TQVCustomChart* TQVLegendListBox::ChartOfItem(int32_t Index) const {
  // FListingCharts tells what the rows were built as, which may differ from what the binding would
  // list by now. It decides how a row's data may be read.
  if (!FListingCharts || Index < 0 || Index >= Count() || FBinding->Panel() == nullptr) return nullptr;
  TObject* data = GetListItems(Index)->GetData();
  const TQVChartList* charts = FBinding->Panel()->GetCharts();
  // By address only: the row may name a series that is gone.
  for (TQVCustomChart* chart : *charts)
    if (chart == data) return chart;
  return nullptr;
}

TQVChartValue* TQVLegendListBox::ValueOfItem(int32_t Index) const {
  if (FListingCharts || Index < 0 || Index >= Count()) return nullptr;
  TQVCustomChart* chart = FBinding->ValuesChart();
  // The bound series may have changed since the rows were built. Without this test, row 3 of the
  // old series would be taken for value 3 of the new one.
  if (chart == nullptr || chart != FListedValuesOf) return nullptr;
  // Row i stands for value i; by address only, as the row may name a value that is gone.
  const TQVChartValues* values = chart->GetValues();
  if (Index >= values->Count()) return nullptr;
  TQVChartValue* value = values->GetItem(Index);
  // Catches shifted rows: after an insertion at index 0, row 0 still holds the old first value
  // while the collection has the new one there, so the row counts as stale.
  return value == GetListItems(Index)->GetData() ? value : nullptr;
}

void TQVLegendListBox::RestoreCurrent(int32_t Index) {
  // After a rebuild with fewer rows the old index may lie past the end; the list is then left as
  // it is.
  if (Index < 0 || Index >= Count() || Index == GetItemIndex()) return;
  SetItemIndex(Index);
  // Making a row current selects it; a value row shows its value's selection.
  if (TQVChartValue* value = ValueOfItem(Index)) GetListItems(Index)->SetIsSelected(value->GetSelected());
}

namespace {

struct TRow {
  std::string Text;
  TObject* Data;
  bool Checked;
  bool Selected;
  TAlphaColor Color;
};

}  // namespace

// The rows are brought to what they must show: rows that stay are updated in place (a row keeps its look
// unless it now stands for another object, has another colour or the look changed), the others are added or
// deleted. A change of one value thus costs no new controls.
void TQVLegendListBox::BuildItems() {
  // The mode and the listed series are recorded together with the rows, because ChartOfItem and
  // ValueOfItem judge the rows by them until the next build.
  FListingCharts = FBinding->ListsCharts(FLegendStyle);
  TQVCustomChart* valuesOf = FListingCharts ? nullptr : FBinding->ValuesChart();
  FListedValuesOf = valuesOf;
  FBinding->Built(FListingCharts, valuesOf);
  // The wanted rows are gathered before an item is touched, so an exception while a text is made
  // leaves the old items in place.
  std::vector<TRow> rows;
  if (FListingCharts) {
    for (TQVCustomChart* chart : *FBinding->Panel()->GetCharts())
      if (chart->GetOptions().Contains(coLegend))
        rows.push_back({TLegendBinding::SeriesText(*chart, FLegendStyle, FLegendTextStyle), chart, chart->GetVisible(),
                        false, chart->GetColor()});
  } else if (valuesOf != nullptr) {
    rows.reserve(static_cast<size_t>(valuesOf->GetValues()->Count()));
    for (TQVChartValue* value : *valuesOf->GetValues())
      rows.push_back({TLegendBinding::ValueText(*valuesOf, *value, FLegendTextStyle), value, value->GetVisible(),
                      value->GetSelected(), valuesOf->GetColor(value)});
  }
  while (Count() > static_cast<int32_t>(rows.size())) delete GetListItems(Count() - 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const TRow& row = rows[i];
    const auto tag = static_cast<intptr_t>(row.Color);
    if (static_cast<int32_t>(i) < Count()) {
      TListBoxItem* item = GetListItems(static_cast<int32_t>(i));
      // Has to be worked out before the item is overwritten below; afterwards data and tag would
      // agree with the row in any case.
      const bool restyle = FRestyle || item->GetData() != row.Data || item->GetTag() != tag;
      item->SetText(row.Text);
      item->SetData(row.Data);
      item->SetTag(tag);
      item->SetIsChecked(row.Checked);
      item->SetIsSelected(row.Selected);
      if (restyle) {
        // Taking the style name away and giving it back makes the item apply its style afresh, now
        // with the new data and tag.
        item->SetStyleLookup({});
        item->SetStyleLookup(ColorItemStyle);
      }
      continue;
    }
    auto* item = new TListBoxItem(this);
    item->SetText(row.Text);
    item->SetData(row.Data);
    item->SetStored(false);
    item->SetLocked(true);
    item->SetIsChecked(row.Checked);
    item->SetIsSelected(row.Selected);
    item->SetTag(tag);
    // The parent comes last. Joining the list leads to DoAddObject, which sets the style, and the
    // style handler reads the data and the tag.
    item->SetParent(this);
  }
  // Lowered after all rows are done. If building raises, the flag stays up and the next build
  // restyles the rows.
  FRestyle = false;
}

void TQVLegendListBox::RebuildLegend() {
  // A list box that is loading or being destroyed keeps the flag up, so the rebuild is put off
  // rather than lost.
  if (!FNeedsUpdate || !Settled()) return;
  // The current row and the scroll position survive; the bracket closes also when building raises.
  const TRestore bracket([this, index = GetItemIndex(), scroll = GetScrollOffset()] {
    // The flag stays up during BuildItems, so Notice and DoChange ignore what the building sets
    // off. It is lowered after a failure too, so that a failing build is not tried again at each
    // paint.
    FNeedsUpdate = false;
    RestoreCurrent(index);
    // The scroll position follows the current row, since making a row current may scroll the list.
    SetScrollOffset(scroll);
    EndUpdate();
  });
  BeginUpdate();
  BuildItems();
}

void TQVLegendListBox::DoPrepareForPaint(TCanvas& ACanvas) {
  if (FNeedsUpdate) RebuildLegend();
  TListBox::DoPrepareForPaint(ACanvas);
}

// ---- row look

void TQVLegendListBox::DoAddObject(TControl* AObject) {
  TListBox::DoAddObject(AObject);
  TListBoxItem* item = AsItem(AObject);
  if (item == nullptr) return;
  item->SetStyleLookup(ColorItemStyle);
  item->SetOnApplyStyleLookup([this](TObject* Sender) { DoApplyItemStyleLookup(Sender); });
}

void TQVLegendListBox::DoApplyItemStyleLookup(TObject* Sender) {
  TListBoxItem* item = AsItem(Sender);
  if (item == nullptr) return;
  TControl* part = item->FindStyleResource("color");
  // A style may lack the part or use another kind of control for it; the row then goes without a
  // colour box.
  if (part != nullptr && part->InheritsFrom(TShape::StaticClass())) {
    auto* shape = static_cast<TShape*>(part);
    if (const TQVCustomChartPanel* panel = FBinding->Panel()) {
      const auto box = static_cast<float>(panel->GetLegend()->GetBoxSize());
      const bool square = FOptions.Contains(loSquareGlyphs);
      // Example with a part of 10 x 8, a box size of 30 and 17 pixels of room: with square glyphs
      // both sides grow to 30 and are cut to 17; without them the height stays 8 and the width
      // becomes 30.
      float w = shape->GetWidth(), h = shape->GetHeight();
      if (square) h = std::max({h, w, box});
      w = std::max({h, w, box});
      // Never taller than the row.
      const float room = std::max(1.0f, GetItemHeight() - 2);
      h = std::min(h, room);
      if (square) w = std::min(w, room);
      shape->SetBounds(shape->GetPosition()->GetX(), shape->GetPosition()->GetY(), w, h);
    }
    const int32_t index = item->GetIndex();
    const auto color = static_cast<TAlphaColor>(item->GetTag());
    TQVCustomChart* chart = ChartOfItem(index);
    TQVChartValue* value = chart == nullptr ? ValueOfItem(index) : nullptr;
    // A row whose object is gone still gets a plain box, because its colour comes from the tag and
    // not from the object.
    if (!FOptions.Contains(loChartGlyphs) || (chart == nullptr && value == nullptr)) {
      shape->GetFill()->SetColor(color);
    } else if (chart != nullptr) {
      shape->GetFill()->SetKind(bkNone);
      auto* path = new TPath(shape);
      path->GetData()->SetPathString(GlyphPathOf(chart->GetChartType()));
      path->SetFill(chart->GetBrush());
      // The brush brings its own colour along, so the series' colour has to be set after it.
      path->GetFill()->SetColor(chart->GetColor());
      path->GetStroke()->SetKind(bkNone);
      MakeStylePart(*path, *shape);
    } else {
      shape->GetFill()->SetKind(bkNone);
      auto* glyph = new TPaintBox(shape);
      // Kept as an address to compare with. DoPaintChartValue draws the value it looks up anew and
      // uses the tag just to see that both are the same.
      glyph->SetTagObject(value);
      glyph->SetOnPaint([this](TObject* S, TCanvas& C, const TRectF& R) { DoPaintChartValue(S, C, R); });
      MakeStylePart(*glyph, *shape);
    }
  }
  item->FindStyleResource("text");
}

void TQVLegendListBox::DoPaintChartValue(TObject* Sender, TCanvas& Canvas, const TRectF& ARect) {
  if (Sender == nullptr || !Sender->InheritsFrom(TControl::StaticClass())) return;
  const auto* glyph = static_cast<const TControl*>(Sender);
  // The paint box lies in the colour part of its row; the row must still stand for the value.
  const TControl* shape = glyph->GetParent();
  // The glyph's parent is the colour part and that one's parent is the row. With a style that
  // nests the part deeper, no row is found and nothing is drawn.
  const TListBoxItem* item = shape != nullptr ? AsItem(shape->GetParent()) : nullptr;
  if (item == nullptr || item->ListBox() != this) return;
  TQVChartValue* value = ValueOfItem(item->GetIndex());
  if (value == nullptr || value != glyph->GetTagObject()) return;
  if (TQVCustomChart* chart = value->GetCollection()->GetOwnerChart()) chart->DrawGlyph(Canvas, value, ARect);
}

// ---- the rows' own changes

// Notifications caused by Change return at once; the rows are rebuilt once afterwards.
template <class F>
void TQVLegendListBox::ApplyOwnChange(F&& Change) {
  FNeedsUpdate = true;
  try {
    Change();
  } catch (...) {
    // Part of the change may have gone through before the exception, so the rows are brought up to
    // date before it is passed on.
    Invalidate();
    throw;
  }
  Invalidate();
}

void TQVLegendListBox::DoChangeCheck(TListBoxItem* Item) {
  // What the row stands for is taken before the handler runs: it may change the rows.
  const int32_t index = Item->GetIndex();
  const bool checked = Item->GetIsChecked();
  TQVCustomChart* chart = ChartOfItem(index);
  TQVChartValue* value = chart == nullptr ? ValueOfItem(index) : nullptr;
  TListBox::DoChangeCheck(Item);
  // The row is looked up again after the handler. If it stands for something else by now, the
  // check is dropped rather than applied to the wrong object.
  if (chart != nullptr && ChartOfItem(index) == chart)
    ApplyOwnChange([&] { chart->SetVisible(checked); });
  else if (value != nullptr && ValueOfItem(index) == value)
    ApplyOwnChange([&] { value->SetVisible(checked); });
}

void TQVLegendListBox::DoChange() {
  TListBox::DoChange();
  // With FNeedsUpdate up, the selection is being set by BuildItems or is about to be replaced.
  // Series rows have no selection to hand on.
  if (!FEnableSelection || FNeedsUpdate || FListingCharts) return;
  ApplyOwnChange([this] {
    // Each row is looked up again: a selection handler may change the values.
    for (int32_t i = 0; i < Count(); ++i)
      if (TQVChartValue* value = ValueOfItem(i)) value->SetSelected(GetListItems(i)->GetIsSelected());
  });
}

// ---- listening

void TQVLegendListBox::Notice(TLegendNotice Kind, const TObject* Subject) {
  // A pending rebuild reads everything anew, so a further notice adds nothing.
  if (FNeedsUpdate) return;
  if (FBinding->Affects(Kind, Subject, FLegendStyle, true)) MarkForRebuild();
}

void TQVLegendListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TListBox::Notification(AComponent, Operation);
  if (Operation == opRemove && FBinding != nullptr && FBinding->Forget(AComponent)) {
    // Cleared because ValueOfItem compares addresses: a later series at the same address could
    // otherwise pass for the listed one.
    if (AComponent == FListedValuesOf) FListedValuesOf = nullptr;
    MarkForRebuild();
  }
}

void TQVLegendListBox::Loaded() {
  // The inherited step goes first, as it ends the loading state; until then RebuildLegend would
  // refuse to build.
  TListBox::Loaded();
  FBinding->BindActiveChart();
  MarkForRebuild();
}

}  // namespace qv
