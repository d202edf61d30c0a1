/*
 * Tests components that own one another, carry names and tell each other when one is inserted or
 * destroyed. A probe class logs its destruction to a list shared by the tests and keeps raw
 * pointers that it drops when it hears opRemove, so both the order of deletion and the clearing of
 * references can be checked. Tests that read the shared list must clear it first, since
 * destructors in any test add to it. The probes' own lists are cleared after set-up for the same
 * reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qv/ui.h"

using namespace qv;

namespace {

// A static inside the function is built on first use and shared by all probes, so a name logged by
// an earlier test stays until the list is cleared.
std::vector<std::string>& Log() {
  static std::vector<std::string> L;
  return L;
}

// Keeps raw references to other components, cleared by notification, and records what it hears.
class TProbe : public TComponent {
  QV_CLASS(TProbe)
 public:
  // The base constructor joins the owner before the name is set, so insertion notices carry an
  // empty name.
  TProbe(TComponent* AOwner, const std::string& AName) : TComponent(AOwner) { SetName(AName); }
  // Runs before the base destructor, which deletes the owned components. An owner is therefore
  // logged ahead of what it owns.
  ~TProbe() override { Log().push_back("~" + GetName()); }

  // Storing the pointer and asking for the notice belong together: without the request, a
  // component outside this one's owner would go away unheard and leave the pointer dangling.
  void Refer(TComponent* C) {
    Refs.push_back(C);
    C->FreeNotification(this);
  }
  // The inherited call comes first and passes the notice on to owned components. The name and
  // class are read from C here, so it must still be alive when the notice arrives.
  void Notification(TComponent* C, TOperation Op) override {
    TComponent::Notification(C, Op);
    Heard.push_back(EnumName(Op) + " " + C->GetName() + " " + C->ClassName() +
                    (C->ComponentState().Contains(csDestroying) ? " destroying" : ""));
    // Erases all entries for C, so referring to the same component twice is cleared by one notice.
    if (Op == opRemove) Refs.erase(std::remove(Refs.begin(), Refs.end(), C), Refs.end());
  }
  using TComponent::SetLoading;

  std::vector<TComponent*> Refs;
  std::vector<std::string> Heard;
};
QV_DEFINE_CLASS(TProbe, TComponent, nullptr, nullptr, 0)

class TFailing : public TComponent {
  QV_CLASS(TFailing)
 public:
  // Throws once the TComponent part has joined the owner, so the base destructor has to take it
  // out again.
  explicit TFailing(TComponent* AOwner) : TComponent(AOwner) { throw EInvalidArgument("cannot make one"); }
};
QV_DEFINE_CLASS(TFailing, TComponent, nullptr, nullptr, 0)

bool Destroyed(const std::string& Name) { return std::find(Log().begin(), Log().end(), "~" + Name) != Log().end(); }

}  // namespace

TEST(TComponent, OwnerDeletesOwnedNewestFirst) {
  Log().clear();
  {
    TComponent root(nullptr);
    auto* a = new TProbe(&root, "A");
    new TProbe(&root, "B");
    new TProbe(a, "A1");
    EXPECT_EQ(root.ComponentCount(), 2);
    EXPECT_EQ(root.GetComponent(1)->GetName(), "B");
    EXPECT_EQ(a->GetOwner(), &root);
    EXPECT_EQ(a->GetComponentIndex(), 0);
    EXPECT_THROW(root.GetComponent(2), EListError);
  }
  // B is newer than A and goes first. A logs itself before its base destructor deletes A1.
  EXPECT_EQ(Log(), (std::vector<std::string>{"~B", "~A", "~A1"}));
}

TEST(TComponent, InsertAndRemoveMoveOwnership) {
  TComponent a(nullptr), b(nullptr);
  auto* c = new TProbe(&a, "C");
  // Insertion into b also takes the component away from a, with no separate removal.
  b.InsertComponent(c);
  EXPECT_EQ(a.ComponentCount(), 0);
  EXPECT_EQ(c->GetOwner(), &b);
  EXPECT_EQ(b.FindComponent("c"), c);
  // No ownership cycles.
  auto* d = new TProbe(c, "D");
  // C owns D, so putting C under D would close a loop, as would owning itself.
  EXPECT_THROW(d->InsertComponent(c), EComponentError);
  EXPECT_THROW(c->InsertComponent(c), EComponentError);
  // A name taken in the new owner.
  auto* other = new TProbe(&a, "D");
  EXPECT_THROW(a.InsertComponent(d), EComponentError);
  EXPECT_EQ(d->GetOwner(), c);
  b.RemoveComponent(c);
  EXPECT_EQ(c->GetOwner(), nullptr);
  EXPECT_EQ(b.ComponentCount(), 0);
  // Also deletes D, which C still owns. The other D belongs to a and must still be found there.
  delete c;  // now its holder's
  EXPECT_EQ(a.FindComponent("D"), other);
}

TEST(TComponent, NameRules) {
  struct Case {
    const char* Name;
    bool Valid;
  };
  const Case cases[] = {{"Panel1", true}, {"_x", true},   {"a_1_B", true}, {"", true},
                        {"1abc", false},  {"a b", false}, {"a-b", false},  {"Grüße", false}};
  TComponent owner(nullptr);
  for (const Case& c : cases) {
    TComponent comp(nullptr);
    if (c.Valid) {
      EXPECT_NO_THROW(comp.SetName(c.Name)) << c.Name;
      EXPECT_EQ(comp.GetName(), c.Name);
    } else {
      try {
        comp.SetName(c.Name);
        ADD_FAILURE() << c.Name << " accepted";
      } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), std::string("'") + c.Name + "' is not a valid component name");
      }
    }
  }
  auto* p = new TProbe(&owner, "Panel1");
  auto* q = new TProbe(&owner, "");
  new TProbe(&owner, "");  // empty names never clash
  try {
    q->SetName("PANEL1");
    ADD_FAILURE();
  } catch (const EComponentError& e) {
    // The message gives the name as requested, not as the existing component spells it, and the
    // refused component keeps its old name.
    EXPECT_EQ(e.Message(), "A component named PANEL1 already exists");
  }
  EXPECT_EQ(q->GetName(), "");
  p->SetName("panel1");  // its own name in another case
  EXPECT_EQ(owner.FindComponent("PANEL1"), p);
  // Two unnamed components exist here, but an empty name finds neither.
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(p->GetNamePath(), "panel1");
  EXPECT_EQ(q->GetNamePath(), "TProbe");
}

// Three components referring to each other, in three ownership layouts, deleted in every order: the
// survivors' references are cleared every time (ASan reports any use of a dangling one).
TEST(TComponent, FreeNotificationInEveryDeletionOrder) {
  enum Layout { Unowned, Siblings, Chain };
  for (Layout layout : {Unowned, Siblings, Chain}) {
    // Must start in ascending order: next_permutation then goes through all six orders and returns
    // false after the last. With three layouts this makes 18 runs.
    std::vector<int> order = {0, 1, 2};
    do {
      Log().clear();
      auto root = std::make_unique<TProbe>(nullptr, "Root");
      TProbe* p[3];
      for (int i = 0; i < 3; ++i) {
        // Unowned gives no owner and Siblings puts all three under the root. Chain puts A under
        // the root, B under A and C under B.
        TComponent* owner = layout == Unowned ? nullptr : layout == Siblings || i == 0 ? root.get() : p[i - 1];
        p[i] = new TProbe(owner, std::string(1, static_cast<char>('A' + i)));
      }
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if (i != j) p[i]->Refer(p[j]);
      for (int victim : order) {
        std::string name(1, static_cast<char>('A' + victim));
        // An owner takes its components with it: in the chain, deleting A also deletes B and C, so
        // their turns are skipped.
        if (!Destroyed(name)) delete p[victim];
        for (int k = 0; k < 3; ++k) {
          std::string alive(1, static_cast<char>('A' + k));
          if (Destroyed(alive)) continue;
          for (TComponent* r : p[k]->Refs)
            EXPECT_FALSE(Destroyed(r->GetName())) << alive << " still refers to " << r->GetName();
        }
      }
      root.reset();
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(TComponent, DyingComponentIsWholeAndNotifiedOnce) {
  TProbe form(nullptr, "Form");
  auto* a = new TProbe(&form, "A");
  auto* b = new TProbe(&form, "B");
  TProbe outsider(nullptr, "Outsider");
  b->Refer(a);        // siblings: B hears through the owner
  outsider.Refer(a);  // outside the form: through the link
  a->Heard.clear();
  b->Heard.clear();
  form.Heard.clear();
  delete a;
  const std::string notice = "opRemove A TProbe destroying";
  // B could be told by two routes, through the shared owner and through the link made by Refer,
  // but must hear of it once.
  EXPECT_EQ(b->Heard, std::vector<std::string>{notice});
  EXPECT_EQ(outsider.Heard, std::vector<std::string>{notice});
  EXPECT_EQ(form.Heard, std::vector<std::string>{notice});
  EXPECT_TRUE(b->Refs.empty());
  EXPECT_TRUE(outsider.Refs.empty());

  // The link goes on either side's destruction; removing it ends the notices.
  auto* c = new TProbe(nullptr, "C");
  outsider.Refer(c);
  // With the link gone no notice arrives, so the pointer in Refs is not erased and must not be
  // used after the deletion.
  c->RemoveFreeNotification(&outsider);
  outsider.Heard.clear();
  delete c;
  EXPECT_TRUE(outsider.Heard.empty());
}

TEST(TComponent, InsertionIsBroadcastToTheOwnersComponents) {
  TProbe form(nullptr, "Form");
  auto* a = new TProbe(&form, "A");
  auto* a1 = new TProbe(a, "A1");
  form.Heard.clear();
  a->Heard.clear();
  a1->Heard.clear();
  auto* b = new TComponent(&form);
  b->SetName("B");
  EXPECT_EQ(form.Heard.size(), 1u);
  EXPECT_EQ(a->Heard.size(), 1u);
  EXPECT_EQ(a1->Heard.size(), 1u);  // passed down by A's inherited Notification
  EXPECT_EQ(a->Heard[0].rfind("opInsert", 0), 0u);
}

TEST(TComponent, FailedConstructorLeavesTheOwner) {
  TProbe form(nullptr, "Form");
  form.Heard.clear();
  EXPECT_THROW(new TFailing(&form), EInvalidArgument);
  EXPECT_EQ(form.ComponentCount(), 0);
  // The name is empty, hence the two spaces. The class reads TComponent both times because only
  // the base part exists at insertion and again at removal.
  EXPECT_EQ(form.Heard, (std::vector<std::string>{"opInsert  TComponent", "opRemove  TComponent destroying"}));
}

TEST(TComponent, StackComponentStillClearsReferences) {
  TProbe holder(nullptr, "Holder");
  {
    TProbe local(nullptr, "Local");
    // No owner and no delete are involved here, so the notice has to come from the destructor
    // alone.
    holder.Refer(&local);
  }
  EXPECT_TRUE(holder.Refs.empty());
}

TEST(TComponent, DesigningLoadingAndTag) {
  TProbe form(nullptr, "Form");
  auto* a = new TProbe(&form, "A");
  form.SetDesigning(true);
  EXPECT_TRUE(a->ComponentState().Contains(csDesigning));
  auto* b = new TProbe(&form, "B");  // joins a designing owner
  EXPECT_TRUE(b->ComponentState().Contains(csDesigning));
  // The second argument keeps the change to the form itself, so A stays in design mode.
  form.SetDesigning(false, false);
  EXPECT_FALSE(form.ComponentState().Contains(csDesigning));
  EXPECT_TRUE(a->ComponentState().Contains(csDesigning));

  a->SetLoading(true);
  EXPECT_TRUE(a->ComponentState().Contains(csLoading));
  a->Loaded();
  // Loaded removes csLoading and leaves the other state alone.
  EXPECT_EQ(a->ComponentState(), TComponentState{csDesigning});

  EXPECT_EQ(a->GetTag(), 0);
  a->SetTag(-7);
  EXPECT_EQ(a->GetTag(), -7);
  EXPECT_EQ(EnumName(csDestroying), "csDestroying");
  const TPropInfo* name = PublishedProperties(TComponent::StaticClass()).Find("Name");
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->IsStored(*a));  // the form writer stores it beside the properties
}
