/*
 * Simulates ad networks, each with a thread that moves its ads between idle, loading, loaded and
 * showing by unscaled game time. Each frame, FrameStart finds the networks with something due,
 * posts them a Tick, waits for it, and then runs the callbacks they queued on the frame loop,
 * where panels are built and removed. An ad's state is guarded by its network's lock, but
 * callbacks run with no lock held, so they may load, show or drop ads. Behaviours come from
 * SdkConfig, which LoadSdkConfig fills from JSON.
 */
#include "platform/adsdk/host.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace recess::adsdk {

const char* NetworkName(NetworkId n) {
  switch (n) {
    case NetworkId::AdMob: return "AdMob";
    case NetworkId::UnityAds: return "UnityAds";
    case NetworkId::AppLovin: return "AppLovin";
    case NetworkId::StartApp: return "StartApp";
  }
  return "?";
}

// A kind without an entry gets the default behaviour, so a configuration may be partial.
AdBehaviour SdkConfig::Get(NetworkId n, const std::string& kind) const {
  const auto& m = kinds[static_cast<int>(n)];
  auto it = m.find(kind);
  return it == m.end() ? AdBehaviour{} : it->second;
}

// Merges the file into out and returns an empty string, or returns a message and leaves out
// untouched. Networks, kinds and fields that the file does not mention keep the values out already
// had.
std::string LoadSdkConfig(const std::filesystem::path& file, SdkConfig& out) {
  // A few networks' behaviours: a regular file of a few kilobytes, never a device, a FIFO or
  // a document deep or vast enough to exhaust memory once parsed.
  constexpr uintmax_t kLimit = uintmax_t{1} << 20;
  constexpr int kMaxDepth = 8;
  constexpr size_t kMaxValues = 4096;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return "cannot read " + file.string() + ": not a regular file";
  if (const auto size = std::filesystem::file_size(file, ec); ec || size > kLimit)
    return "cannot read " + file.string() + ": more than the limit of " + std::to_string(kLimit) + " bytes";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read " + file.string();
  std::string text;
  // Asks for one byte more than the limit, so a file that grew after the size check is noticed and
  // refused instead of being cut short.
  text.resize(static_cast<size_t>(kLimit) + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kLimit) return "cannot read " + file.string() + ": grew past the limit";
  struct TooBig {};
  size_t values = 0;
  nlohmann::json doc;
  try {
    // Stopped while parsing, before a deep or vast tree is built.
    doc = nlohmann::json::parse(
        text,
        [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          // Every parser callback counts, including keys and the start and end of containers:
          // {"a": 1} uses four. The throw leaves the parser at once and is caught below.
          if (depth > kMaxDepth || ++values > kMaxValues) throw TooBig{};
          return true;
        },
        false);
  } catch (const TooBig&) {
    return file.string() + " is nested deeper than " + std::to_string(kMaxDepth) + " levels or holds more than " +
           std::to_string(kMaxValues) + " values";
  }
  // With exceptions turned off in the parse call, malformed text gives a discarded value, which is
  // reported here.
  if (doc.is_discarded() || !doc.is_object()) return file.string() + " is not a JSON object";
  // Changes gather in a copy, so an error in a later entry cannot leave out half updated.
  SdkConfig next = out;
  for (int n = 0; n < kNetworkCount; ++n) {
    auto net = doc.find(NetworkName(static_cast<NetworkId>(n)));
    if (net == doc.end()) continue;
    if (!net->is_object()) return file.string() + ": \"" + net.key() + "\" is not an object";
    for (auto& [kind, b] : net->items()) {
      if (!b.is_object()) return file.string() + ": " + net.key() + "." + kind + " is not an object";
      AdBehaviour& a = next.kinds[n][kind];
      if (auto r = b.find("readyAfter"); r != b.end()) {
        // Null means never ready: -1 fails the readyAfter >= 0 test in Due, so the ad stays
        // loading unless it is set to fail.
        if (r->is_null()) a.readyAfter = -1;
        else if (r->is_number()) a.readyAfter = r->get<double>();
        else return file.string() + ": " + net.key() + "." + kind + ".readyAfter is not a number or null";
      }
      // From here on a value of the wrong type is ignored, whereas a wrong readyAfter is an error.
      // An outcome string must still be one of the three known words.
      if (auto r = b.find("failMessage"); r != b.end() && r->is_string()) a.failMessage = r->get<std::string>();
      if (auto r = b.find("showSeconds"); r != b.end() && r->is_number()) a.showSeconds = r->get<double>();
      if (auto r = b.find("outcome"); r != b.end() && r->is_string()) {
        a.outcome = r->get<std::string>();
        if (a.outcome != "finished" && a.outcome != "skipped" && a.outcome != "failed")
          return file.string() + ": " + net.key() + "." + kind + ".outcome must be finished, skipped or failed";
      }
      if (auto r = b.find("images"); r != b.end() && r->is_boolean()) a.images = r->get<bool>();
    }
  }
  out = std::move(next);
  return "";
}

// One network: its thread, the jobs for it, its ads and the callbacks it produced.
struct AdNetworks::Net {
  NetworkId id;
  std::thread thread;
  // Covers the queue, its two counters and stop. The ads have a separate lock, so posting a job
  // does not wait for a running Tick.
  std::mutex jobsLock;
  std::condition_variable jobsCv, doneCv;
  std::deque<std::function<void()>> jobs;
  // The network is idle when the two are equal. Finished rises only after a job has run, so one
  // taken off the queue but still running counts as pending.
  uint64_t posted = 0, finished = 0;
  bool stop = false;

  std::mutex lock;  ///< the ads' state and the outbox
  std::vector<std::weak_ptr<AdUnit>> units;
  std::vector<std::function<void()>> outbox;

  void Post(std::function<void()> job) {
    std::lock_guard g(jobsLock);
    jobs.push_back(std::move(job));
    ++posted;
    jobsCv.notify_one();
  }
  void WaitIdle() {
    std::unique_lock g(jobsLock);
    doneCv.wait(g, [this] { return finished == posted; });
  }
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock g(jobsLock);
        jobsCv.wait(g, [this] { return stop || !jobs.empty(); });
        // An empty queue here means stop was set, so jobs still waiting at shutdown are run before
        // the thread ends.
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs without jobsLock, so the frame loop can post meanwhile.
      job();
      std::lock_guard g(jobsLock);
      ++finished;
      doneCv.notify_all();
    }
  }
};

AdNetworks::AdNetworks(World& world) : world_(world) {
  for (int n = 0; n < kNetworkCount; ++n) {
    nets_[n] = std::make_unique<Net>();
    nets_[n]->id = static_cast<NetworkId>(n);
  }
}

AdNetworks::~AdNetworks() {
  for (auto& net : nets_) {
    {
      std::lock_guard g(net->jobsLock);
      net->stop = true;
      net->jobsCv.notify_one();
    }
    // The loop works on this Net by reference, so the thread must end before the Net is freed.
    if (net->thread.joinable()) net->thread.join();
  }
}

std::thread::id AdNetworks::ThreadOf(NetworkId n) const {
  const Net& net = *nets_[static_cast<int>(n)];
  return net.thread.joinable() ? net.thread.get_id() : std::thread::id();
}

void AdNetworks::StartThread(Net& net) {
  // Does nothing when the thread already exists. NewUnit calls this too, so without Start a
  // network gets its thread with its first ad.
  if (!net.thread.joinable()) net.thread = std::thread([&net] { net.Loop(); });
}

void AdNetworks::Start() {
  for (auto& net : nets_) StartThread(*net);
}

std::shared_ptr<AdUnit> AdNetworks::NewUnit(NetworkId network, std::string kind, std::string adUnitId) {
  auto u = std::make_shared<AdUnit>();
  u->network = network;
  // The behaviour is copied, so later configuration changes affect new ads only. The lookup must
  // come before kind is moved from.
  u->behaviour = config_.Get(network, kind);
  u->kind = std::move(kind);
  u->adUnitId = std::move(adUnitId);
  Net& net = NetOf(network);
  StartThread(net);
  std::lock_guard g(net.lock);
  // Held weakly: the ad object that asked for the unit owns it, and FrameStart prunes expired
  // entries.
  net.units.push_back(u);
  return u;
}

void AdNetworks::Load(AdUnit& u) {
  if (u.dropped) return;
  std::lock_guard g(NetOf(u.network).lock);
  switch (u.state) {
    // Remembered, and acted on when Tick closes the show.
    case AdState::Showing: u.loadAfterClose = true; return;
    case AdState::Loading:
    case AdState::Loaded: return;  // asking again would only restart the wait
    case AdState::Idle: break;
  }
  u.state = AdState::Loading;
  u.since = world_.time().unscaledTime();
}

bool AdNetworks::IsLoaded(const AdUnit& u) const {
  std::lock_guard g(nets_[static_cast<int>(u.network)]->lock);
  return u.state == AdState::Loaded;
}

bool AdNetworks::IsShowing(const AdUnit& u) const {
  std::lock_guard g(nets_[static_cast<int>(u.network)]->lock);
  return u.state == AdState::Showing;
}

bool AdNetworks::Show(AdUnit& u) {
  std::lock_guard g(NetOf(u.network).lock);
  if (u.state != AdState::Loaded) return false;
  u.state = AdState::Showing;
  // From here since measures the show instead of the load. The flags are reset because one unit
  // can be shown many times.
  u.since = world_.time().unscaledTime();
  u.closeRequested = false;
  u.openReported = false;
  return true;
}

void AdNetworks::Close(AdUnit& u) {
  std::lock_guard g(NetOf(u.network).lock);
  // Only a request: the next Tick does the closing, so the button and the timer end a show by the
  // same path.
  if (u.state == AdState::Showing) u.closeRequested = true;
}

void AdNetworks::Drop(AdUnit& u) {
  RemovePanel(u);
  // Queued callbacks check this flag just before running, so those already in the outbox are
  // discarded as well.
  u.dropped = true;  // the handlers stay: one of them may be running now
  std::lock_guard g(NetOf(u.network).lock);
  u.state = AdState::Idle;
}

namespace {

// Whether the timed part of an ad's life has something to do at `now`. The frame loop asks it
// to decide whether to wake the network, and the network's thread to decide what to do, so
// both always agree. Under the network's lock.
bool Due(const AdUnit& u, double now) {
  // A load that will fail is due at once; otherwise it waits out readyAfter. Started at 10 with
  // readyAfter 2, it is due from 12 on.
  if (u.state == AdState::Loading)
    return u.adUnitId.empty() || !u.behaviour.failMessage.empty() ||
           (u.behaviour.readyAfter >= 0 && now - u.since >= u.behaviour.readyAfter);
  // A new show is due straight away to report its opening, then again on a close request or after
  // showSeconds.
  if (u.state == AdState::Showing)
    return !u.openReported || u.closeRequested || now - u.since >= u.behaviour.showSeconds;
  return false;
}

}  // namespace

// On the network's thread: the timed part of every ad's life.
void AdNetworks::Tick(Net& net, double now) {
  std::lock_guard g(net.lock);
  for (auto& weak : net.units) {
    auto u = weak.lock();
    if (!u || !Due(*u, now)) continue;
    // Queues a callback for the frame loop. It looks the unit up again when it runs, because an
    // earlier callback of the same frame may have dropped or released it.
    auto deliver = [&net, weak](std::function<void(const std::shared_ptr<AdUnit>&)> f) {
      net.outbox.push_back([weak, f = std::move(f)] {
        if (auto alive = weak.lock(); alive && !alive->dropped) f(alive);
      });
    };
    if (u->state == AdState::Loading) {
      // An empty identifier takes precedence over the configured message. Either one fails the
      // load without waiting for readyAfter.
      std::string why = u->adUnitId.empty() ? "ad unit id is empty" : u->behaviour.failMessage;
      if (!why.empty()) {
        u->state = AdState::Idle;
        deliver([why](const std::shared_ptr<AdUnit>& a) {
          if (a->onFailed) a->onFailed(why);
        });
      } else if (u->behaviour.readyAfter >= 0 && now - u->since >= u->behaviour.readyAfter) {
        u->state = AdState::Loaded;
        deliver([](const std::shared_ptr<AdUnit>& a) {
          if (a->onLoaded) a->onLoaded();
        });
      }
    } else if (u->state == AdState::Showing) {
      // Opening and closing can fall in one Tick, for example with showSeconds 0. Opening is
      // queued first, so the panel exists by the time Closed removes it.
      if (!u->openReported) {
        u->openReported = true;
        deliver([this](const std::shared_ptr<AdUnit>& a) { Opened(a); });
      }
      if (u->closeRequested || now - u->since >= u->behaviour.showSeconds) {
        ShowOutcome o = u->behaviour.outcome == "skipped"  ? ShowOutcome::Skipped
                        : u->behaviour.outcome == "failed" ? ShowOutcome::Failed
                                                           : ShowOutcome::Finished;
        // Closing by request forfeits the reward, even when the time ran out in the same Tick. A
        // configured failure stays a failure.
        if (u->closeRequested && o == ShowOutcome::Finished) o = ShowOutcome::Skipped;
        // A load asked for during the show starts now, and its wait is counted from this moment.
        u->state = u->loadAfterClose ? AdState::Loading : AdState::Idle;
        u->since = now;
        u->loadAfterClose = false;
        deliver([this, o](const std::shared_ptr<AdUnit>& a) { Closed(*a, o); });
      }
    }
  }
}

void AdNetworks::FrameStart() {
  // One clock reading serves both the check here and the posted Tick, so a woken network finds the
  // same ads due.
  const double now = world_.time().unscaledTime();
  bool woken[kNetworkCount] = {};
  for (int n = 0; n < kNetworkCount; ++n) {
    Net& net = *nets_[n];
    if (!net.thread.joinable()) continue;
    {
      std::lock_guard g(net.lock);
      std::erase_if(net.units, [](const std::weak_ptr<AdUnit>& w) { return w.expired(); });
      woken[n] = std::any_of(net.units.begin(), net.units.end(), [now](const std::weak_ptr<AdUnit>& w) {
        auto u = w.lock();
        return u && Due(*u, now);
      });
    }
    if (!woken[n]) continue;
    ++wakes_;
    net.Post([this, &net, now] { Tick(net, now); });
  }
  // Waiting starts only after all jobs are posted, so the woken networks work side by side.
  for (int n = 0; n < kNetworkCount; ++n)
    if (woken[n]) nets_[n]->WaitIdle();
  // Hand the callbacks to the frame loop, network by network, in the order they were made.
  for (auto& net : nets_) {
    std::vector<std::function<void()>> calls;
    {
      std::lock_guard g(net->lock);
      // Taken out under the lock but called after its release: handlers may call Load or Show,
      // which take the same lock and would otherwise deadlock.
      calls.swap(net->outbox);
    }
    for (auto& call : calls) {
      ++delivered_;
      call();
    }
  }
}

void AdNetworks::Opened(const std::shared_ptr<AdUnit>& shared) {
  AdUnit& u = *shared;
  const std::string label = std::string(NetworkName(u.network)) + " " + u.kind;
  // The full-screen panel: a canvas above every other, naming the network, with a close button.
  SceneObject& root = world_.CreateObject("Ad panel: " + label);
  world_.MarkPersistent(root);
  root.AddComponent<Canvas>()->sortingOrder = 1000;
  SceneObject& back = world_.CreateObject("Background", &root);
  auto* rect = back.AddComponent<RectTransform>();
  rect->anchorMin = {0, 0, 0};
  rect->anchorMax = {1, 1, 0};
  rect->sizeDelta = {0, 0, 0};
  back.AddComponent<Image>()->color = {0.08f, 0.08f, 0.12f, 1};
  SceneObject& name = world_.CreateObject("Network", &root);
  auto* nameRect = name.AddComponent<RectTransform>();
  nameRect->sizeDelta = {1400, 300, 0};
  auto* text = name.AddComponent<Text>();
  text->text = "Ad by " + std::string(NetworkName(u.network)) + " (" + u.kind + ")";
  text->color = Color::White();
  text->fontSize = 72;
  text->alignment = TextAnchor::MiddleCenter;
  SceneObject& close = world_.CreateObject("Close", &root);
  auto* closeRect = close.AddComponent<RectTransform>();
  closeRect->anchorMin = closeRect->anchorMax = {1, 1, 0};
  closeRect->pivot = {1, 1, 0};
  closeRect->anchoredPosition = {-40, -40, 0};
  closeRect->sizeDelta = {260, 110, 0};
  close.AddComponent<Image>()->color = {0.92f, 0.92f, 0.96f, 1};  // a light key the player can find
  auto* button = close.AddComponent<Button>();
  SceneObject& label2 = world_.CreateObject("Text", &close);
  auto* closeText = label2.AddComponent<Text>();
  closeText->text = "Close";
  closeText->color = {0.08f, 0.08f, 0.12f, 1};
  closeText->fontSize = 48;
  closeText->alignment = TextAnchor::MiddleCenter;
  // Weak, so the panel does not keep the unit alive; a press after its release does nothing.
  std::weak_ptr<AdUnit> weak = shared;
  button->AddListener([this, weak] {
    if (auto a = weak.lock()) Close(*a);
  });
  // Stored before the event and the handler, so a handler that drops the ad also removes this
  // panel.
  u.panel = root.id();
  world_.Emit({EventKind::AdShown, label});
  if (u.onOpened) u.onOpened();
}

void AdNetworks::RemovePanel(AdUnit& u) {
  RemovePanel(u.panel);
  u.panel = {};
}

void AdNetworks::RemovePanel(ObjectId panel) {
  // Panels are kept as ids and looked up at each use; one that is not found needs no removal.
  if (SceneObject* p = world_.Get(panel)) world_.Destroy(p);
}

// Returns the panel's id without storing it in the unit, so the caller has to remove it; Drop does
// not.
ObjectId AdNetworks::ShowBannerPanel(const AdUnit& u, bool top, float x, float y, float w, float h) {
  SceneObject& root = world_.CreateObject(std::string("Ad banner: ") + NetworkName(u.network));
  world_.MarkPersistent(root);
  auto* canvas = root.AddComponent<Canvas>();
  canvas->sortingOrder = 900;
  canvas->referenceResolution = kUiReference;  // the game's own UI units, so a banner keeps clear of its buttons
  SceneObject& strip = world_.CreateObject("Banner", &root);
  auto* rect = strip.AddComponent<RectTransform>();
  if (top) {
    // A top banner ignores x, y, w and h: it spans the full width with a height of 50.
    rect->anchorMin = {0, 1, 0};
    rect->anchorMax = {1, 1, 0};
    rect->pivot = {0.5f, 1, 0};
    rect->sizeDelta = {0, 50, 0};
  } else {
    rect->anchorMin = rect->anchorMax = {0, 1, 0};
    rect->pivot = {0, 1, 0};
    // The caller's y counts downwards from the top-left corner, the layout's upwards, hence the
    // sign: (20, 30) is placed at (20, -30).
    rect->anchoredPosition = {x, -y, 0};
    rect->sizeDelta = {w, h, 0};
  }
  strip.AddComponent<Image>()->color = {0.95f, 0.85f, 0.2f, 1};
  SceneObject& label = world_.CreateObject("Network", &strip);
  auto* lr = label.AddComponent<RectTransform>();
  lr->anchorMin = {0, 0, 0};
  lr->anchorMax = {1, 1, 0};
  lr->sizeDelta = {0, 0, 0};
  auto* t = label.AddComponent<Text>();
  t->text = std::string("Banner ad by ") + NetworkName(u.network);
  t->fontSize = 18;
  t->alignment = TextAnchor::MiddleCenter;
  world_.Emit({EventKind::AdShown, std::string(NetworkName(u.network)) + " " + u.kind});
  return root.id();
}

void AdNetworks::Closed(AdUnit& u, ShowOutcome outcome) {
  const std::string label = std::string(NetworkName(u.network)) + " " + u.kind;
  RemovePanel(u);
  const char* how = outcome == ShowOutcome::Finished ? "finished" : outcome == ShowOutcome::Skipped ? "skipped" : "failed";
  world_.Emit({EventKind::AdClosed, label + " " + how});
  // Only these two kinds pay out, and only when the video finished; the reward event comes after
  // AdClosed but before the onClosed handler.
  if (outcome == ShowOutcome::Finished && (u.kind == "rewarded" || u.kind == "rewardedVideo"))
    world_.Emit({EventKind::AdRewarded, label});
  if (u.onClosed) u.onClosed(outcome);
}

}  // namespace recess::adsdk
