// Subscriptions to events: order, ending them, re-entrant listeners, owners, several worlds.

#include <gtest/gtest.h>

#include "probe.h"
#include "tests/support/param_name.h"

namespace recess::test {
namespace {

// The number tells one emission from another in the journal, which matters once Bells are emitted
// inside Bells.
struct Bell {
  int n = 0;
};
struct Whistle {
  std::string tune;
};

/// A component that hears Bell while its object lasts, writing "label:n".
class Ear : public ComponentOf<Ear> {
 public:
  static constexpr std::string_view kTypeName = "Ear";
  Journal* journal = nullptr;
  std::string label = "ear";
  Subscription sub;
  /// Also emits this Bell from its OnDestroy (0: none).
  int bellAtDestroy = 0;
  Subscription subscribedAtDestroy{};

  // The component is passed as the owner, so the world ends the subscription with the object and
  // nothing here has to unsubscribe. The lambda reads journal and label when a Bell arrives, not
  // when it subscribes.
  void Listen() {
    sub = world().Subscribe<Bell>(*this, [this](const Bell& b) { journal->Add(label + ":" + std::to_string(b.n)); });
  }
  // Emits before trying to subscribe again. Were that late subscription accepted, it would show in
  // the world's count and as a ":late" line at the next Bell.
  void OnDestroy() override {
    if (bellAtDestroy) world().Emit(Bell{bellAtDestroy});
    subscribedAtDestroy = world().Subscribe<Bell>(*this, [this](const Bell&) { journal->Add(label + ":late"); });
  }
};

// Listen comes after AddComponent because a component on no object cannot own a subscription. The
// label names the object first and is moved from only afterwards.
Ear* AddEar(World& w, Journal& j, std::string label, SceneObject* parent = nullptr) {
  auto* e = w.CreateObject(label, parent).AddComponent<Ear>();
  e->journal = &j;
  e->label = std::move(label);
  e->Listen();
  return e;
}

TEST(EventOrder, ListenersHearInSubscriptionOrderEachOnlyItsType) {
  World w;
  Journal j;
  w.Subscribe<Bell>([&](const Bell& b) { j.Add("a:" + std::to_string(b.n)); });
  // Hears engine events of every kind but none of the game's own types, so Bell and Whistle leave
  // no "all:" line.
  w.AddEventListener([&](const EngineEvent& e) { j.Add(std::string("all:") + ToString(e.kind)); });
  w.Subscribe(EventKind::Log, [&](const EngineEvent& e) { j.Add("logs:" + e.text); });
  w.Subscribe<Whistle>([&](const Whistle& wh) { j.Add("whistle:" + wh.tune); });
  w.Subscribe<Bell>([&](const Bell& b) { j.Add("b:" + std::to_string(b.n)); });

  w.Emit(Bell{1});
  w.log().Write("x");
  w.OpenURL("https://example.invalid/");
  w.Emit(Whistle{"la"});
  // A named, non-const object is the case where a template overload of Emit could match better
  // than one taking a const EngineEvent&. The "all:quit" line shows that it still reached the
  // engine's listeners.
  EngineEvent quit{EventKind::Quit, ""};
  w.Emit(quit);  // an engine event given by name goes the engine's way
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a:1", "b:1", "all:log", "logs:x", "all:open_url", "whistle:la",
                                               "all:quit"}));
}

// What the second of three Bell listeners (L0, L1, L2) does as it hears the first Bell; then a
// second Bell shows who is still subscribed.
struct ReentryCase {
  const char* name;
  // Runs once, from inside L1's callback, while the first Bell is still on its way to L2.
  std::function<void(World&, std::vector<Subscription>&, Journal&)> act;
  std::vector<std::string> first;   ///< heard while the first Bell is told
  std::vector<std::string> second;  ///< heard at the second Bell
};

void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }

class Reentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(Reentry, OneDispatch) {
  const ReentryCase& c = GetParam();
  World w;
  Journal j;
  std::vector<Subscription> subs;
  bool acted = false;
  for (int i = 0; i < 3; ++i)
    subs.push_back(w.Subscribe<Bell>([&, i](const Bell& b) {
      // Written before act runs, so L1:1 is in the journal even when L1 then ends its own
      // subscription.
      j.Add("L" + std::to_string(i) + ":" + std::to_string(b.n));
      if (i == 1 && !acted) {
        // Set before act is called, because act may emit a Bell that enters L1 again; set
        // afterwards, the emitting cases would recurse without end.
        acted = true;
        c.act(w, subs, j);
      }
    }));
  w.Emit(Bell{1});
  EXPECT_EQ(j.lines, c.first);
  j.lines.clear();
  w.Emit(Bell{9});
  EXPECT_EQ(j.lines, c.second);
}

// Captures only the journal, which outlives the dispatch; the listener itself lives on after this
// function returns.
void AddNewcomer(World& w, std::vector<Subscription>& subs, Journal& j) {
  subs.push_back(w.Subscribe<Bell>([&j](const Bell& b) { j.Add("N:" + std::to_string(b.n)); }));
}

// A Bell emitted inside another is told to everyone before the outer one goes on. So EmitsInside
// gives L0:1, L1:1, then all three with 2, and only then L2:1. A listener removed before its turn
// is skipped, and one added during a Bell does not hear that Bell.
const ReentryCase kReentry[] = {
    {"Nothing", [](World&, auto&, Journal&) {}, {"L0:1", "L1:1", "L2:1"}, {"L0:9", "L1:9", "L2:9"}},
    {"UnsubscribesItself",
     [](World& w, auto& subs, Journal&) {
       EXPECT_TRUE(w.Unsubscribe(subs[1]));
       EXPECT_FALSE(w.Unsubscribe(subs[1])) << "a second time ends nothing";
     },
     {"L0:1", "L1:1", "L2:1"},
     {"L0:9", "L2:9"}},
    {"UnsubscribesTheNext", [](World& w, auto& subs, Journal&) { EXPECT_TRUE(w.Unsubscribe(subs[2])); },
     {"L0:1", "L1:1"},
     {"L0:9", "L1:9"}},
    {"UnsubscribesThePrevious", [](World& w, auto& subs, Journal&) { EXPECT_TRUE(w.Unsubscribe(subs[0])); },
     {"L0:1", "L1:1", "L2:1"},
     {"L1:9", "L2:9"}},
    {"SubscribesANewcomerWhoWaitsForTheNextEvent", AddNewcomer,
     {"L0:1", "L1:1", "L2:1"},
     {"L0:9", "L1:9", "L2:9", "N:9"}},
    {"EmitsInside", [](World& w, auto&, Journal&) { w.Emit(Bell{2}); },
     {"L0:1", "L1:1", "L0:2", "L1:2", "L2:2", "L2:1"},
     {"L0:9", "L1:9", "L2:9"}},
    {"SubscribesThenEmitsInside",
     [](World& w, auto& subs, Journal& j) {
       // The newcomer hears Bell 2, which starts after it subscribed, but not Bell 1, although
       // that one is still being told.
       AddNewcomer(w, subs, j);
       w.Emit(Bell{2});
     },
     {"L0:1", "L1:1", "L0:2", "L1:2", "L2:2", "N:2", "L2:1"},
     {"L0:9", "L1:9", "L2:9", "N:9"}},
    {"UnsubscribesItselfThenEmitsInside",
     [](World& w, auto& subs, Journal&) {
       // L1's callback is still running here, yet the nested Bell must already pass it by.
       w.Unsubscribe(subs[1]);
       w.Emit(Bell{2});
     },
     {"L0:1", "L1:1", "L0:2", "L2:2", "L2:1"},
     {"L0:9", "L2:9"}},
    {"EmitsInsideThenUnsubscribesTheNext",
     [](World& w, auto& subs, Journal&) {
       w.Emit(Bell{2});
       // L2 has heard Bell 2 by now but not Bell 1, so the outer dispatch must leave it out when
       // it resumes: there is no L2:1.
       w.Unsubscribe(subs[2]);
     },
     {"L0:1", "L1:1", "L0:2", "L1:2", "L2:2"},
     {"L0:9", "L1:9"}},
    {"UnsubscribesEveryone",
     [](World& w, auto& subs, Journal&) {
       for (Subscription s : subs) EXPECT_TRUE(w.Unsubscribe(s));
       // The count drops at once, even though the dispatch that called this listener has not
       // finished.
       EXPECT_EQ(w.subscriptionCount(), 0u);
     },
     {"L0:1", "L1:1"},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Events, Reentry, ::testing::ValuesIn(kReentry),
                         [](const auto& info) { return test_names::ParamName(info.param.name); });

TEST(EventOwners, ASubscriptionEndsWithItsOwnersObjectAndNotBefore) {
  World w;
  Journal j;
  Ear* keeper = AddEar(w, j, "keeper");
  Ear* leaver = AddEar(w, j, "leaver");
  // A child of leaver, to show that destroying a parent ends its children's subscriptions too.
  Ear* child = AddEar(w, j, "child", &leaver->gameObject());
  Ear* hidden = AddEar(w, j, "hidden");
  EXPECT_EQ(w.subscriptionCount(), 4u);
  hidden->gameObject().SetActive(false);
  keeper->SetEnabled(false);

  // What a listener holds is let go of as its owner goes, before any later event.
  auto held = std::make_shared<int>(0);
  // A second subscription for the same owner, of another type. It brings the world's count to
  // five, and all of child's must end together.
  w.Subscribe<Whistle>(*child, [held](const Whistle&) {});
  EXPECT_EQ(held.use_count(), 2);

  w.Emit(Bell{1});
  w.Destroy(&leaver->gameObject());
  w.Emit(Bell{2});  // destruction waits for the frame's end: still heard
  EXPECT_EQ(w.subscriptionCount(), 5u);
  // The objects go at the end of this frame and take three subscriptions with them: leaver's Bell,
  // and child's Bell and Whistle. Those of keeper and hidden remain.
  w.Frame();
  EXPECT_EQ(w.subscriptionCount(), 2u) << "the gone owners' subscriptions end with them";
  EXPECT_EQ(held.use_count(), 1) << "and free what they hold";
  w.Emit(Bell{3});
  EXPECT_EQ(j.lines, (std::vector<std::string>{"keeper:1", "leaver:1", "child:1", "hidden:1", "keeper:2", "leaver:2",
                                               "child:2", "hidden:2", "keeper:3", "hidden:3"}))
      << "switched off or disabled still hears; destroyed (with its parent too) does not";
  EXPECT_EQ(w.subscriptionCount(), 2u);
}

TEST(EventOwners, UnsubscribeEndsAtOnceAndLetsGoOfWhatTheListenerHolds) {
  World w;
  EXPECT_FALSE(w.Unsubscribe(Subscription{})) << "the empty subscription names none, even in a world with none";
  auto held = std::make_shared<int>(0);
  int heard = 0;
  // The listener holds a copy of the shared pointer, so the use count shows whether the world has
  // really freed it.
  const Subscription s = w.Subscribe<Bell>([held, &heard](const Bell&) { ++heard; });
  w.Emit(Bell{1});
  EXPECT_TRUE(w.Unsubscribe(s));
  EXPECT_EQ(held.use_count(), 1) << "outside a dispatch the listener goes at once";
  EXPECT_FALSE(w.Unsubscribe(s));
  w.Emit(Bell{2});
  EXPECT_EQ(heard, 1);
}

TEST(EventOwners, AnOwnerOfOneTypeAmongTypesNobodyHearsGoesCleanly) {
  struct Unheard {};
  struct Heard {};
  Journal j;
  World w;
  w.Emit(Unheard{});  // numbered as a type, with no listener in this world
  // The ear subscribes to Bell, and to Heard below, but never to Unheard. Its end has to cope with
  // a type that has no listeners here.
  auto* ear = AddEar(w, j, "ear");
  int heard = 0;
  w.Subscribe<Heard>(*ear, [&heard](const Heard&) { ++heard; });
  w.Emit(Heard{});
  w.Destroy(&ear->gameObject());
  w.Frame();
  w.Emit(Heard{});
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(w.subscriptionCount(), 0u);
}

TEST(EventOwners, AnOwnerGoingHearsNothingFromItsOwnEndAndCannotSubscribeAgain) {
  World w;
  Journal j;
  Ear* other = AddEar(w, j, "other");
  Ear* going = AddEar(w, j, "going");
  going->bellAtDestroy = 5;
  // Copied out because the component is destroyed in the frame below, while its subscription is
  // asked about afterwards.
  const Subscription goingSub = going->sub;
  w.Destroy(&going->gameObject());
  w.Frame();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"other:5"})) << "its own OnDestroy's Bell reaches the others only";
  EXPECT_FALSE(w.Unsubscribe(goingSub)) << "it ended with its owner";
  EXPECT_EQ(w.subscriptionCount(), 1u) << "a subscription made from OnDestroy is none";
  // If the subscription made in OnDestroy had been kept, this Bell would add "going:late".
  w.Emit(Bell{6});
  EXPECT_EQ(j.lines, (std::vector<std::string>{"other:5", "other:6"}));
  EXPECT_TRUE(w.Unsubscribe(other->sub));
  EXPECT_EQ(w.subscriptionCount(), 0u);
}

TEST(EventOwners, AnOwnerFreedDuringADispatchIsNotCalled) {
  World w;
  Journal j;
  // The first listener aborts the load that made the second one's owner: freed at once.
  w.Subscribe<Bell>([&](const Bell& b) {
    j.Add("loader:" + std::to_string(b.n));
    // Only for the first Bell: the abort closes the batch, and a second AbortBatch with none open
    // would trip an assert.
    if (b.n == 1) w.AbortBatch();
  });
  w.BeginBatch();
  AddEar(w, j, "loaded");
  // The loader subscribed first, so the ear's object is freed while this Bell is still on its way
  // to it.
  w.Emit(Bell{1});
  w.Emit(Bell{2});
  EXPECT_EQ(j.lines, (std::vector<std::string>{"loader:1", "loader:2"}));
  EXPECT_EQ(w.subscriptionCount(), 1u);
}

TEST(EventOwners, EveryWorldHasItsOwnSubscriptions) {
  Journal j;
  // Held by pointer so that this world can end in the middle of the test while the second lives
  // on.
  auto first = std::make_unique<World>();
  World second;
  AddEar(*first, j, "first");
  const Subscription loose = first->Subscribe<Bell>([&](const Bell& b) { j.Add("first loose:" + std::to_string(b.n)); });
  AddEar(second, j, "second");
  first->Emit(Bell{1});
  second.Emit(Bell{2});
  EXPECT_TRUE(first->Unsubscribe(loose));
  first->Emit(Bell{3});
  EXPECT_EQ(second.subscriptionCount(), 1u) << "ending one world's subscription leaves the other's";
  first.reset();
  second.Emit(Bell{4});
  // Made after the first world has ended, so a listener left over from that world would show up as
  // a line for Bell 5.
  World third;
  third.Emit(Bell{5});  // nobody subscribed here
  EXPECT_EQ(j.lines, (std::vector<std::string>{"first:1", "first loose:1", "second:2", "first:3", "second:4"}));
}

TEST(EventOwners, AWorldLetsGoOfItsListenersAfterItsObjectsAreGone) {
  // Declared before the world because the world's end still writes to it through the Bell emitted
  // in OnDestroy.
  Journal j;
  auto captured = std::make_shared<int>(0);
  {
    World w;
    w.Subscribe(EventKind::Log, [&j, captured](const EngineEvent& e) { j.Add(e.text); });
    w.Subscribe<Bell>([&j](const Bell& b) { j.Add("loose:" + std::to_string(b.n)); });
    // The ear's own subscription has ended by the time its OnDestroy emits, so only the ownerless
    // listener writes Bell 7. If the world dropped its listeners before its objects, that line
    // would be missing.
    AddEar(w, j, "ear")->bellAtDestroy = 7;
    w.log().Write("before the end");
    EXPECT_EQ(captured.use_count(), 2);
  }
  EXPECT_EQ(captured.use_count(), 1) << "the world let go of its listeners";
  EXPECT_EQ(j.lines, (std::vector<std::string>{"before the end", "loose:7"}))
      << "a Bell from the last OnDestroy still reaches the world's own listeners";
}

}  // namespace
}  // namespace recess::test
