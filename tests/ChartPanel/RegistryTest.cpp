/*
 * Checks that chart classes can be registered, found again by chart type or by class name, and
 * refused without leaving traces. Registration feeds two places that the tests read back side by
 * side: the chart list behind GetRegisteredCharts and GetChartClass, and the class registry behind
 * GetClass. What one test registers stays there for the later ones, so each test keeps to type
 * values of its own, and none may count on an empty list. The last test registers and looks up
 * from four threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qv/ChartPanel/ChartLayer.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ui/ClassRegistry.h"

using namespace qv;

namespace {

// Series classes of chart types that no real series kind uses, so that the registry's own classes never
// answer for them. Each test works with its own types: the registry lives as long as the process.
constexpr TQVChartType TestType(int Offset) { return static_cast<TQVChartType>(200 + Offset); }

// The class definitions below build objects with MakeInstance<Name, TComponent>, so this
// constructor must accept an owner pointer.
#define QV_TEST_CHART(Name)                                       \
  class Name : public TQVCustomChart {                            \
    QV_CLASS(Name)                                                \
   public:                                                        \
    explicit Name(TComponent* AOwner) : TQVCustomChart(AOwner) {} \
  };

QV_TEST_CHART(TRegistryTestChartA)
QV_TEST_CHART(TRegistryTestChartB)
QV_TEST_CHART(TRegistryTestChartC)
QV_TEST_CHART(TRegistryTestChartD)
QV_TEST_CHART(TRegistryTestChartE)
QV_TEST_CHART(TRegistryTestThread0)
QV_TEST_CHART(TRegistryTestThread1)
QV_TEST_CHART(TRegistryTestThread2)
QV_TEST_CHART(TRegistryTestThread3)

QV_DEFINE_CLASS(TRegistryTestChartA, TQVCustomChart, (&MakeInstance<TRegistryTestChartA, TComponent>), nullptr,
                TestType(0))
QV_DEFINE_CLASS(TRegistryTestChartB, TQVCustomChart, (&MakeInstance<TRegistryTestChartB, TComponent>), nullptr,
                TestType(1))
QV_DEFINE_CLASS(TRegistryTestChartC, TQVCustomChart, (&MakeInstance<TRegistryTestChartC, TComponent>), nullptr,
                TestType(1))
QV_DEFINE_CLASS(TRegistryTestChartD, TQVCustomChart, (&MakeInstance<TRegistryTestChartD, TComponent>), nullptr,
                TestType(2))
QV_DEFINE_CLASS(TRegistryTestChartE, TQVCustomChart, (&MakeInstance<TRegistryTestChartE, TComponent>), nullptr,
                TestType(3))
QV_DEFINE_CLASS(TRegistryTestThread0, TQVCustomChart, (&MakeInstance<TRegistryTestThread0, TComponent>), nullptr,
                TestType(10))
QV_DEFINE_CLASS(TRegistryTestThread1, TQVCustomChart, (&MakeInstance<TRegistryTestThread1, TComponent>), nullptr,
                TestType(11))
QV_DEFINE_CLASS(TRegistryTestThread2, TQVCustomChart, (&MakeInstance<TRegistryTestThread2, TComponent>), nullptr,
                TestType(12))
QV_DEFINE_CLASS(TRegistryTestThread3, TQVCustomChart, (&MakeInstance<TRegistryTestThread3, TComponent>), nullptr,
                TestType(13))

size_t Occurrences(TClass C) {
  // The list is held in a local because begin() and end() must come from one and the same vector.
  const std::vector<TClass> list = GetRegisteredCharts();
  return static_cast<size_t>(std::count(list.begin(), list.end(), C));
}

}  // namespace

TEST(ChartRegistry, RegisteringTwiceKeepsOneEntryAndRegistersTheClassByName) {
  const TClass a = TRegistryTestChartA::StaticClass();
  RegisterChart(a);
  RegisterChart(a);
  EXPECT_EQ(1u, Occurrences(a));
  EXPECT_EQ(a, GetClass("TRegistryTestChartA"));
  // Registering again puts a class back into the class registry after it was taken out.
  UnRegisterClass(a);
  RegisterChart(a);
  EXPECT_EQ(a, GetClass("TRegistryTestChartA"));
  // Three registrations, one of them after the name was taken out, still leave a single list
  // entry.
  EXPECT_EQ(1u, Occurrences(a));
  EXPECT_EQ(a, GetChartClass(TestType(0)));
}

TEST(ChartRegistry, LookupAnswersTheFirstRegisteredClassOfAType) {
  // Both classes carry TestType(1), which is 201, so the order inside the braces decides: B goes
  // in before C and wins the lookup.
  const TChartRegistration registration({TRegistryTestChartB::StaticClass(), TRegistryTestChartC::StaticClass()});
  EXPECT_EQ(TRegistryTestChartB::StaticClass(), GetChartClass(TestType(1)));
  const std::vector<TClass> list = GetRegisteredCharts();
  const auto b = std::find(list.begin(), list.end(), TRegistryTestChartB::StaticClass());
  const auto c = std::find(list.begin(), list.end(), TRegistryTestChartC::StaticClass());
  // Checking c is enough. A missing b would equal end(), which is not less than c, so the next
  // line would fail.
  ASSERT_NE(list.end(), c);
  EXPECT_LT(b, c);
}

TEST(ChartRegistry, UnknownTypeAnswersNone) {
  EXPECT_EQ(nullptr, GetChartClass(TestType(50)));
  EXPECT_EQ(nullptr, GetChartClass(static_cast<TQVChartType>(255)));
}

TEST(ChartRegistry, TheBasicSeriesAnswersForTheCustomType) {
  // Looked up by name rather than through StaticClass, so the test still links where that class is
  // absent.
  const TClass chart = GetClass("TQVChart");
  if (chart == nullptr) GTEST_SKIP() << "the standard series are not part of this build";
  EXPECT_EQ(chart, GetChartClass(ctCustom));
}

TEST(ChartRegistry, ChartTypeOfSeriesAndOfNoSeries) {
  EXPECT_EQ(ctCustom, GetChartType(nullptr));
  RegisterChart(TRegistryTestChartD::StaticClass());
  const TClass made = GetChartClass(TestType(2));
  ASSERT_EQ(TRegistryTestChartD::StaticClass(), made);
  // No owner is passed, so the unique_ptr is what frees the object.
  std::unique_ptr<TObject> series(made->Factory(nullptr));
  const auto* chart = As<TQVCustomChart>(series.get());
  EXPECT_EQ(TestType(2), GetChartType(chart));
  EXPECT_EQ(made, chart->ClassType());
}

TEST(ChartRegistry, RefusedClassesLeaveNothingBehind) {
  EXPECT_THROW(RegisterChart(nullptr), EInvalidArgument);
  EXPECT_THROW(RegisterChart(TQVChartLayer::StaticClass()), EInvalidArgument);
  // Another class under a name the class registry already knows.
  RegisterChart(TRegistryTestChartE::StaticClass());
  // Static, because the registry outlives this test and a local would dangle if it were taken in
  // by mistake. Its name equals that of the real class; its address and its type value 204 differ.
  static const TClassInfo impostor = {"TRegistryTestChartE", TQVCustomChart::StaticClass(), nullptr, nullptr,
                                      TestType(4)};
  EXPECT_THROW(RegisterChart(&impostor), Exception);
  EXPECT_EQ(0u, Occurrences(&impostor));
  EXPECT_EQ(nullptr, GetChartClass(TestType(4)));
  EXPECT_EQ(TRegistryTestChartE::StaticClass(), GetClass("TRegistryTestChartE"));
  // EXPECT_THROW does not look at the message, so the same refusal is repeated by hand to see that
  // the text names the refused class.
  try {
    RegisterChart(TQVChartLayer::StaticClass());
    ADD_FAILURE() << "a class that is no series was registered";
  } catch (const EInvalidArgument& e) {
    EXPECT_NE(std::string(e.what()).find("TQVChartLayer"), std::string::npos) << e.what();
  }
}

TEST(ChartRegistry, ConcurrentRegistrationAndLookup) {
  const TClass classes[] = {TRegistryTestThread0::StaticClass(), TRegistryTestThread1::StaticClass(),
                            TRegistryTestThread2::StaticClass(), TRegistryTestThread3::StaticClass()};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&classes, &wrong, t] {
      for (int round = 0; round < 200; ++round) {
        // Thread t starts at class t and steps on by one, so thread 3 registers 3, 0, 1, 2 and so
        // on. First and repeated registrations thus mix with the lookups of the other threads.
        RegisterChart(classes[(t + round) % 4]);
        for (int k = 0; k < 4; ++k) {
          const TClass found = GetChartClass(TestType(10 + k));
          // Null is a fair answer until the class has been registered for the first time; a class
          // of another type is not.
          if (found != nullptr && found != classes[k]) ++wrong;
        }
      }
    });
  // The lambdas hold references to classes and wrong, so the threads must end before the counter
  // is read and the locals go.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(0, wrong.load());
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(1u, Occurrences(classes[k])) << k;
    EXPECT_EQ(classes[k], GetChartClass(TestType(10 + k))) << k;
  }
}
