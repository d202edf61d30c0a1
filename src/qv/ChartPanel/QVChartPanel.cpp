/*
 * Registers the panel class, lists its published properties for the property system and forwards
 * the part events. It holds no state: values go through the inherited getters and setters, and
 * each event handler lives in the part it belongs to. The order of the list matters, because Look
 * changes settings that are listed after it.
 */
#include "qv/ChartPanel/QVChartPanel.h"

#include <utility>

#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartLayer.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/rtl/Object.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVChartPanel, TQVCustomChartPanel, (MakeInstance<TQVChartPanel, TComponent>),
                &TQVChartPanel::Published, 0)

static const TClassRegistration ChartPanelRegistration(TQVChartPanel::StaticClass());

void TQVChartPanel::Published(TPropertyList& L) {
  using P = TQVChartPanel;
  // First, so that a form sets it before the settings it would otherwise override.
  L.Add("Look", &P::GetLook, &P::SetLook).Default(clStandard);
  // A default given in this list must equal the value a new panel starts with. Otherwise a
  // property could be left out of a saved form and come back with another value.
  L.Add("ChartColorScheme", &P::GetChartColorScheme, &P::SetChartColorScheme).Default(csDefault);
  // The parts are listed with a getter alone: the panel's own part object is edited in place and
  // cannot be replaced through the list.
  L.AddObject("ChartShadow", &P::GetChartShadow);
  L.AddObject("Background", &P::GetBackground);
  L.AddObject("ChartBackground", &P::GetChartBackground);
  L.AddObject("Foreground", &P::GetForeground);
  L.AddObject("BottomAxis", &P::GetBottomAxis);
  L.AddObject("TopAxis", &P::GetTopAxis);
  L.AddObject("LeftAxis", &P::GetLeftAxis);
  L.AddObject("RightAxis", &P::GetRightAxis);
  L.AddObject("Gradient", &P::GetGradient);
  L.AddObject("Footer", &P::GetFooter);
  L.AddObject("Header", &P::GetHeader);
  L.AddObject("Legend", &P::GetLegend);
  L.AddObject("Margins", &P::GetMargins).Stored(&P::IsMarginsStored);
  // The declared default (10) is not the initial light grey, so the colour is always written.
  L.AddColor("SelectionColor", &P::GetSelectionColor, &P::SetSelectionColor).Default(10);
  L.Add("UserActions", &P::GetUserActions, &P::SetUserActions).Default(DefaultChartUserActions);
  L.Add("UserZoom", &P::GetUserZoom, &P::SetUserZoom).Default(TShiftState{ssLeft});
  L.Add("UserPan", &P::GetUserPan, &P::SetUserPan).Default(TShiftState{ssAlt, ssLeft});
  L.Add("UserProportional", &P::GetUserProportional, &P::SetUserProportional).Default(TShiftState{ssShift});
  L.Add("UserSelect", &P::GetUserSelect, &P::SetUserSelect).Default(TShiftState{ssCtrl, ssLeft});
  // After Look, which switches it on: a form may still ask for the standard set.
  L.Add("Interaction", &P::GetInteraction, &P::SetInteraction).Default(ciStandard);
}

// Each pair reads and writes the part's own OnDrawing and OnDraw.
#define QV_PART_EVENTS(Part, Getter)                                                                               \
  const TQVChartDrawingEvent& TQVChartPanel::GetOnDrawing##Part() const { return Getter()->GetOnDrawing(); }       \
  void TQVChartPanel::SetOnDrawing##Part(TQVChartDrawingEvent Value) { Getter()->SetOnDrawing(std::move(Value)); } \
  const TQVChartDrawEvent& TQVChartPanel::GetOnDraw##Part() const { return Getter()->GetOnDraw(); }                \
  void TQVChartPanel::SetOnDraw##Part(TQVChartDrawEvent Value) { Getter()->SetOnDraw(std::move(Value)); }

// Each line expands to four methods, so Footer yields GetOnDrawingFooter, SetOnDrawingFooter,
// GetOnDrawFooter and SetOnDrawFooter, which must match the declarations in the class. The
// getter's result is used without a null test, so the part has to exist before a handler is read
// or set. A new part needs a line here, its declarations and the include of its type.
QV_PART_EVENTS(ChartShadow, GetChartShadow)
QV_PART_EVENTS(Background, GetBackground)
QV_PART_EVENTS(ChartBackground, GetChartBackground)
QV_PART_EVENTS(Foreground, GetForeground)
QV_PART_EVENTS(BottomAxis, GetBottomAxis)
QV_PART_EVENTS(TopAxis, GetTopAxis)
QV_PART_EVENTS(LeftAxis, GetLeftAxis)
QV_PART_EVENTS(RightAxis, GetRightAxis)
QV_PART_EVENTS(Gradient, GetGradient)
QV_PART_EVENTS(Footer, GetFooter)
QV_PART_EVENTS(Header, GetHeader)
QV_PART_EVENTS(Legend, GetLegend)

#undef QV_PART_EVENTS

}  // namespace qv
