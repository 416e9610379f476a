// Copies of a single instance that already lives: its keeper refuses them as they wake, and
// the world builds only what wakes. Each case runs twice, with a keeper that says it refuses
// copies and with the same keeper that does not say so (the copy built whole); the callbacks,
// what they saw and the world left after the frame must be the same.

#include <gtest/gtest.h>

#include <cctype>

#include "probe.h"

namespace recess::test {
namespace {

Journal* journal = nullptr;

void Note(const Component& c, const std::string& what) {
  if (journal) journal->Add(c.gameObject().name() + ":" + what);
}

/// No callbacks of its own; a number and a reference, copied with the object.
class Plain : public ComponentOf<Plain> {
 public:
  static constexpr std::string_view kTypeName = "CopiesPlain";
  int n = 0;
  Ref<SceneObject> target;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "n", n);
    Field(v, "target", target);
  }
};

/// Says what it sees of its object whenever it is called.
class Looker : public ComponentOf<Looker> {
 public:
  static constexpr std::string_view kTypeName = "CopiesLooker";
  void Awake() override { Note(*this, "looker awake, " + Sight()); }
  void OnEnable() override { Note(*this, "looker enable"); }
  void OnDisable() override { Note(*this, "looker disable"); }
  void OnDestroy() override { Note(*this, "looker destroy"); }

 private:
  std::string Sight() const {
    return std::to_string(gameObject().children().size()) + " children, " +
           std::to_string(gameObject().components().size()) + " parts";
  }
};

template <class Self>
class FirstWinsBase : public ComponentOf<Self> {
 public:
  static inline ClassWide<Ref<Self>> ins{};
  void Awake() override {
    if (ins.get()) {
      Note(*this, "keeper refuses");
      this->gameObject().SetActive(false);
      this->world().Destroy(&this->gameObject());
      return;
    }
    Note(*this, "keeper keeps");
    ins = Ref<Self>(static_cast<Self*>(this));
    this->world().MarkPersistent(this->gameObject());
  }
  void OnDestroy() override { Note(*this, "keeper destroy"); }
};

class FirstWins : public FirstWinsBase<FirstWins> {
 public:
  static constexpr std::string_view kTypeName = "CopiesFirstWins";
  static bool RefusesCopies() { return ins.get() != nullptr; }
};

/// The same keeper, without saying so: its copies are built whole.
class FirstWinsBuiltWhole : public FirstWinsBase<FirstWinsBuiltWhole> {
 public:
  static constexpr std::string_view kTypeName = "CopiesFirstWinsBuiltWhole";
};

// What stands on the template's root before the keeper.
enum class Before { Nothing, Plain, PlainPointingAtItself, PlainPointingIntoTheCopy, Looker };
// How the second copy is made.
enum class Second { Plain, UnderActiveParent, UnderInactiveParent, InsideBatch, AfterTheFirstWentAway };

struct Case {
  const char* name;
  Before before;
  Second second;
  bool builtShort;  ///< only what wakes is built
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Outcome {
  std::vector<std::string> journal;
  std::vector<std::string> world;  ///< after the frame: every object, active state and parts
  size_t builtBySecond = 0;        ///< objects the second copy made
  std::string secondTarget;        ///< what the second copy's Plain points at, right after the copy
};

void Describe(const SceneObject& o, int depth, std::vector<std::string>& out) {
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += o.name() + (o.activeSelf() ? "" : " (off)") + (o.world().IsPersistent(o) ? " (kept)" : "");
  for (auto& c : o.components()) {
    // Both keepers read alike: the two runs differ in nothing else.
    const bool keeper = c->Type().name.starts_with("CopiesFirstWins");
    line += " " + (keeper ? std::string("Keeper") : c->Type().name) + (c->enabled() ? "" : "(off)");
  }
  if (auto* p = const_cast<SceneObject&>(o).GetComponent<Plain>())
    line += " n=" + std::to_string(p->n) + " ->" + (p->target ? p->target->name() : "none");
  out.push_back(line);
  for (const SceneObject* ch : o.children()) Describe(*ch, depth + 1, out);
}

// `fromRecord`: the second copy is built from a record of the template taken before the first.
template <class Keeper>
Outcome Play(const Case& c, bool fromRecord = false) {
  Journal j;
  journal = &j;
  Outcome out;
  {
    World w;
    SceneObject& t = w.CreateTemplate("UI");
    SceneObject& panel = w.CreateTemplate("Panel", &t);
    panel.AddComponent<Looker>();
    w.CreateTemplate("Button", &panel).AddComponent<Looker>();
    auto plain = [&] {
      auto* p = t.AddComponent<Plain>();
      p->n = 7;
      return p;
    };
    switch (c.before) {
      case Before::Nothing: break;
      case Before::Plain: plain(); break;
      case Before::PlainPointingAtItself: plain()->target = Ref<SceneObject>(&t); break;
      case Before::PlainPointingIntoTheCopy: plain()->target = Ref<SceneObject>(&panel); break;
      case Before::Looker: t.AddComponent<Looker>(); break;
    }
    t.AddComponent<Keeper>();
    t.AddComponent<Looker>();

    const SceneObject* roots[] = {&t};
    const Blueprint recorded = w.Record(roots);
    auto copy = [&](SceneObject* parent) -> SceneObject& {
      return fromRecord ? w.Instantiate(t, recorded, parent) : w.Instantiate(t, parent);
    };
    SceneObject& first = w.Instantiate(t);
    w.Frame();
    if (c.second == Second::AfterTheFirstWentAway) {
      w.Destroy(&first);
      w.Frame();
    }
    j.Add("-- second copy");
    SceneObject& holder = w.CreateObject("Holder");
    if (c.second == Second::UnderInactiveParent) holder.SetActive(false);
    const size_t before = w.ObjectCount();
    SceneObject* second = nullptr;
    switch (c.second) {
      case Second::Plain:
      case Second::AfterTheFirstWentAway: second = &copy(nullptr); break;
      case Second::UnderActiveParent:
      case Second::UnderInactiveParent: second = &copy(&holder); break;
      case Second::InsideBatch:
        w.BeginBatch();
        second = &copy(nullptr);
        j.Add("-- batch ends");
        w.EndBatch();
        break;
    }
    out.builtBySecond = w.ObjectCount() - before;
    if (auto* p = second->GetComponent<Plain>()) out.secondTarget = p->target ? p->target->name() : "none";
    second->SetName("Renamed");
    j.Add("-- frame");
    w.RunFrames(2);
    for (const SceneObject* root : w.Roots()) Describe(*root, 0, out.world);
    out.world.push_back("objects: " + std::to_string(w.ObjectCount()) +
                        ", lookers (inactive too): " + std::to_string(w.FindComponents<Looker>(true).size()) +
                        ", live lookers: " + std::to_string(w.Live<Looker>().size()));
    j.Add("-- world ends");
  }
  journal = nullptr;
  out.journal = j.lines;
  return out;
}

const Case kCases[] = {
    {"keeper first on the root", Before::Nothing, Second::Plain, true},
    {"after a part without callbacks", Before::Plain, Second::Plain, true},
    {"after a part pointing at the root", Before::PlainPointingAtItself, Second::Plain, true},
    {"under an active parent", Before::Plain, Second::UnderActiveParent, true},
    {"after a part pointing into the copy", Before::PlainPointingIntoTheCopy, Second::Plain, false},
    {"after a part with callbacks", Before::Looker, Second::Plain, false},
    {"under an inactive parent: it stays, asleep", Before::Plain, Second::UnderInactiveParent, false},
    {"inside a batch: it wakes at the batch's end", Before::Plain, Second::InsideBatch, false},
    {"once the first is gone: the copy is the new first", Before::Plain, Second::AfterTheFirstWentAway, false},
};

class RefusedCopies : public ::testing::TestWithParam<Case> {};

TEST_P(RefusedCopies, RunTheCallbacksAndLeaveTheWorldOfAWholeCopy) {
  const Case& c = GetParam();
  const Outcome whole = Play<FirstWinsBuiltWhole>(c);
  const Outcome ours = Play<FirstWins>(c);
  EXPECT_EQ(ours.journal, whole.journal);
  EXPECT_EQ(ours.world, whole.world);
  EXPECT_EQ(ours.secondTarget, whole.secondTarget);
  constexpr size_t kWholeCopy = 3;  // root, panel and button
  EXPECT_EQ(whole.builtBySecond, kWholeCopy);
  EXPECT_EQ(ours.builtBySecond, c.builtShort ? 1u : kWholeCopy) << "the root alone, or the whole copy";
}

// A record taken once and built from again (many copies of one template) makes the copy that
// Instantiate makes, refused or whole.
TEST_P(RefusedCopies, AreTheSameFromARecordTakenOnce) {
  const Case& c = GetParam();
  auto same = [](const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.journal, b.journal);
    EXPECT_EQ(a.world, b.world);
    EXPECT_EQ(a.secondTarget, b.secondTarget);
    EXPECT_EQ(a.builtBySecond, b.builtBySecond);
  };
  {
    SCOPED_TRACE("keeper that refuses copies");
    same(Play<FirstWins>(c, true), Play<FirstWins>(c));
  }
  {
    SCOPED_TRACE("keeper built whole");
    same(Play<FirstWinsBuiltWhole>(c, true), Play<FirstWinsBuiltWhole>(c));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCopies, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

// The fixture itself tells a refused copy from a kept one: the runs above compare something.
TEST(RefusedCopies, TheJournalShowsTheRefusal) {
  const Outcome o = Play<FirstWins>(kCases[1]);
  const auto second = std::find(o.journal.begin(), o.journal.end(), "-- second copy");
  ASSERT_NE(second, o.journal.end());
  const std::vector<std::string> after(second + 1, std::find(second, o.journal.end(), "-- frame"));
  EXPECT_EQ(after, (std::vector<std::string>{"UI:keeper refuses"}));
  EXPECT_NE(std::find(o.journal.begin(), o.journal.end(), "Renamed:keeper destroy"), o.journal.end());
  EXPECT_NE(std::find(o.journal.begin(), second, "Panel:looker awake, 1 children, 1 parts"), second);
  EXPECT_EQ(std::count(o.world.begin(), o.world.end(), "UI (kept) CopiesPlain Keeper CopiesLooker n=7 ->none"), 1);
}

}  // namespace
}  // namespace recess::test
