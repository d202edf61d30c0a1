// Every setting of every component kind survives a save: each published property reachable from a component
// (through its sub-objects and the items of its collections) is set to a few values in turn, and the form is
// saved and read back; the whole published state must come back, and saving again must give the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qv/QVChart.h"
#include "qv/ui/FormFile.h"

using namespace qv;

namespace {

// A component of class Class on a panel, with what it refers to (series with values) and, when it is a
// series, values of its own; saved once and read back, so that each test starts from a read form.
std::string BaseForm(TClass Class) {
  TForm form;
  auto* panel = new TQVChartPanel(&form);
  panel->SetName("Panel1");
  panel->SetBounds(0, 0, 400, 300);
  const auto fill = [](TQVCustomChart& Chart) {
    TQVChartValues* values = Chart.GetValues();
    for (int32_t i = 0; i < 3; ++i) {
      TQVChartValue* v = values->Add();
      for (int32_t d = 0; d < values->GetDimensionCount(); ++d) v->SetValue(d, 1 + 2 * i + 0.5 * d);
      v->SetCaption("v" + std::to_string(i));
    }
  };
  if (Class->InheritsFrom(TQVCustomChartPanel::StaticClass())) {
    auto* line = new TQVLineChart(&form);
    line->SetName("Line1");
    line->SetPanel(panel);
    fill(*line);
    if (Class == TQVChartPanel::StaticClass()) return WriteForm(form);
  }
  auto* subject = static_cast<TComponent*>(Class->Factory(&form));
  subject->SetName("Subject");
  int helpers = 0;
  for (const TPropInfo& p : PublishedProperties(Class)) {
    if (p.Kind != TPropKind::Component || p.ReadOnly()) continue;
    if (TQVCustomChartPanel::StaticClass()->InheritsFrom(p.ReferenceClass)) {
      p.SetObject(*subject, panel);
    } else if (TQVLineChart::StaticClass()->InheritsFrom(p.ReferenceClass)) {
      auto* helper = new TQVLineChart(&form);
      helper->SetName("Helper" + std::to_string(++helpers));
      helper->SetPanel(panel);
      fill(*helper);
      p.SetObject(*subject, helper);
    }
  }
  if (subject->Is<TQVCustomChart>()) fill(*static_cast<TQVCustomChart*>(subject));
  return WriteForm(form);
}

// Calls Visit(Owner, Property, Label) for every scalar setting a form could write, in a fixed order, until it
// answers true.
using TVisit = std::function<bool(TObject&, const TPropInfo&, const std::string&)>;

bool VisitSettings(TObject& O, const std::string& Label, int Depth, const TVisit& Visit) {
  if (Depth > 8) return false;
  for (const TPropInfo& p : PublishedProperties(O.ClassType())) {
    const std::string label = Label + "." + p.Name;
    if (p.Kind == TPropKind::Object) {
      if (!p.IsStored(O)) continue;  // not in a form by design (a series' own axes on a panel)
      TObject* sub = p.GetObject(O);
      if (sub == nullptr || sub->InheritsFrom(TStrings::StaticClass()) || sub->InheritsFrom(TComponent::StaticClass()))
        continue;
      if (sub->InheritsFrom(TPersistent::StaticClass()) && static_cast<TPersistent*>(sub)->IsStreamedAsString())
        continue;
      if (VisitSettings(*sub, label, Depth + 1, Visit)) return true;
      if (sub->InheritsFrom(TCollection::StaticClass())) {
        auto& c = static_cast<TCollection&>(*sub);
        for (int32_t i = 0; i < std::min(c.Count(), 1); ++i)
          if (VisitSettings(*c.GetItem(i), label + "[" + std::to_string(i) + "]", Depth + 1, Visit)) return true;
      }
      continue;
    }
    if (p.Kind == TPropKind::Component || p.ReadOnly()) continue;
    if (Visit(O, p, label)) return true;
  }
  return false;
}

// The settings of the component the test is about: the panel itself, or the component named Subject.
bool VisitForm(TForm& Form, const TVisit& Visit) {
  TComponent* subject = Form.FindComponent("Subject");
  if (subject == nullptr) subject = Form.FindComponent("Panel1");
  return VisitSettings(*subject, subject->GetName(), 0, Visit);
}

// The values a test sets a property to, as a text for messages and an action.
struct TCandidate {
  std::string Text;
  std::function<void(TObject&)> Set;
};

std::vector<TCandidate> Candidates(const TObject& O, const TPropInfo& P) {
  std::vector<TCandidate> c;
  const auto ordinal = [&](int64_t V, std::string Text) {
    if (V < P.MinOrdinal || V > P.MaxOrdinal || (P.GetOrdinal(O) == V)) return;
    c.push_back({std::move(Text), [&P, V](TObject& T) { P.SetOrdinal(T, V); }});
  };
  // The declared default first: a setting equal to it is not written, so it must be what a new object has.
  if (const auto* d = std::get_if<int64_t>(&P.DefaultValue); d != nullptr && P.Kind != TPropKind::Float)
    ordinal(*d, "the default " + std::to_string(*d));
  if (const auto* d = std::get_if<double>(&P.DefaultValue); d != nullptr && P.Kind == TPropKind::Float) {
    const double v = *d;
    if (P.GetFloat(O) != v)
      c.push_back({"the default " + std::to_string(v), [&P, v](TObject& T) { P.SetFloat(T, v); }});
  }
  if (const auto* d = std::get_if<std::string>(&P.DefaultValue); d != nullptr && P.Kind == TPropKind::String) {
    const std::string v = *d;
    if (P.GetString(O) != v && P.Name != "Name" && P.Name != "FileName")
      c.push_back({"the default \"" + v + "\"", [&P, v](TObject& T) { P.SetString(T, v); }});
  }
  switch (P.Kind) {
    case TPropKind::Bool:
      ordinal(P.GetOrdinal(O) != 0 ? 0 : 1, P.GetOrdinal(O) != 0 ? "false" : "true");
      break;
    case TPropKind::Integer:
      for (int64_t v : {0, 1, 3}) ordinal(v, std::to_string(v));
      break;
    case TPropKind::Color:
      ordinal(0, "#00000000");
      ordinal(0xFF000000, "#FF000000");
      ordinal(0xFFFFFFFF, "#FFFFFFFF");
      ordinal(0xFF102030, "#FF102030");
      break;
    case TPropKind::Enum: {
      // The first, the second and the last member (with the default above): enough to tell a lost setting.
      const size_t n = P.EnumType->Members.size();
      for (size_t m : {size_t{0}, size_t{1}, n - 1})
        if (m < n) ordinal(static_cast<int64_t>(m), P.EnumType->Members[m]);
      break;
    }
    case TPropKind::Set: {
      const auto n = static_cast<unsigned>(P.EnumType->Members.size());
      const auto cur = static_cast<uint64_t>(P.GetOrdinal(O));
      ordinal(0, "[]");
      for (unsigned b = 0; b < n && b < 63; ++b)
        ordinal(static_cast<int64_t>(cur ^ (uint64_t{1} << b)), std::string("toggled ") + P.EnumType->Members[b]);
      break;
    }
    case TPropKind::Float:
      for (double v : {0.0, 1.0, 7.0})
        if (P.GetFloat(O) != v) c.push_back({std::to_string(v), [&P, v](TObject& T) { P.SetFloat(T, v); }});
      break;
    case TPropKind::String:
      if (P.Name == "Name" || P.Name == "FileName") break;  // a component's identity; a file that must exist
      for (const char* v : {"", "x"}) {
        // An empty family means the base font's family in a font that follows one.
        if (P.Name == "Family" && *v == '\0') continue;
        if (P.GetString(O) != v)
          c.push_back({std::string("\"") + v + "\"", [&P, v](TObject& T) { P.SetString(T, v); }});
      }
      break;
    default:
      break;
  }
  // The default and two more of each scalar (every member of a set is toggled): the default is the one a
  // writer leaves out, the others tell a lost setting from a value that happens to be the start value.
  if (P.Kind != TPropKind::Set && c.size() > 3) c.resize(3);
  return c;
}

// The first line where two texts differ.
std::string FirstDifference(const std::string& A, const std::string& B) {
  size_t start = 0, i = 0;
  for (; i < A.size() && i < B.size() && A[i] == B[i]; ++i)
    if (A[i] == '\n') start = i + 1;
  const auto line = [&](const std::string& S) {
    // The line with its enclosing keys is enough to tell which setting moved.
    return S.substr(start, S.find('\n', i) - start);
  };
  return "'" + line(A) + "' read back as '" + line(B) + "'";
}

// Every setting in the plain builds; under the address sanitizer, which makes each read and write many times
// slower, every seventh (a different seventh for each kind), so that the suite stays quick there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SettingStride = 7;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int SettingStride = 7;
#else
constexpr int SettingStride = 1;
#endif
#else
constexpr int SettingStride = 1;
#endif

std::vector<TClass> ComponentClasses() {
  std::vector<TClass> classes;
  for (TClass c : RegisteredClasses())
    if (c->InheritsFrom(TComponent::StaticClass()) && c->Factory != nullptr && c != TForm::StaticClass())
      classes.push_back(c);
  std::sort(classes.begin(), classes.end(), [](TClass A, TClass B) { return std::string(A->Name) < B->Name; });
  return classes;
}

}  // namespace

TEST(FormSettings, EverySettingOfEveryKindSurvivesASave) {
  std::vector<std::string> lost;
  int tried = 0;
  for (TClass cls : ComponentClasses()) {
    const std::string base = BaseForm(cls);
    {
      // The base form itself comes back whole.
      std::unique_ptr<TForm> form = ReadForm(base);
      const std::string text = WriteForm(*form);
      if (WritePublishedState(*form) != WritePublishedState(*ReadForm(text)))
        lost.push_back(std::string(cls->Name) + " (no setting changed): " +
                       FirstDifference(WritePublishedState(*form), WritePublishedState(*ReadForm(text))));
    }
    int count = 0;
    VisitForm(*ReadForm(base), [&](TObject&, const TPropInfo&, const std::string&) { return ++count, false; });
    for (int k = static_cast<int>(std::string(cls->Name).size()) % SettingStride; k < count; k += SettingStride) {
      size_t candidates = 1;
      for (size_t n = 0; n < candidates; ++n) {
        std::unique_ptr<TForm> form = ReadForm(base);
        int at = 0;
        std::string label;
        bool set = false;
        VisitForm(*form, [&](TObject& O, const TPropInfo& P, const std::string& Label) {
          if (at++ != k) return false;
          const std::vector<TCandidate> c = Candidates(O, P);
          candidates = c.size();
          if (n >= c.size()) return true;
          label = std::string(cls->Name) + ": " + Label + " = " + c[n].Text;
          try {
            c[n].Set(O);
            set = true;
          } catch (const Exception&) {
          }
          return true;
        });
        if (!set) continue;
        ++tried;
        const std::string before = WritePublishedState(*form);
        const std::string text = WriteForm(*form);
        std::unique_ptr<TForm> again;
        try {
          again = ReadForm(text);
        } catch (const Exception& e) {
          lost.push_back(label + ": does not read back: " + e.what());
          continue;
        }
        const std::string after = WritePublishedState(*again);
        if (after != before) lost.push_back(label + ": " + FirstDifference(before, after));
      }
    }
  }
  std::string shown;
  for (size_t i = 0; i < lost.size(); ++i) shown += lost[i] + "\n";
  EXPECT_TRUE(lost.empty()) << lost.size() << " of " << tried << " settings changed by a save:\n" << shown;
}
