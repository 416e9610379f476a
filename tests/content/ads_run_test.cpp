// The whole bundled game with ads: the sample ad configuration is served on the loopback
// address, so the menu, the level buttons and the outcome windows bring full-screen ads over
// the game, and the bot closes each one with its Close button and plays on to the end.

#include <gmock/gmock.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "app/level_report.h"
#include "ads/ads_sequence.h"
#include "platform/adsdk/admob.h"
#include "platform/ui/widgets.h"
#include "profile/global_handler.h"
#include "ui/gui_handler.h"
#include "platform/net/reachability.h"
#include "tests/support/bundled_game.h"
#include "tests/support/loopback_http.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "platform/settings/game_settings.h"

namespace recess {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool EndsWith(const std::string& s, std::string_view end) { return s.ends_with(end); }

// The ads that cover the whole screen (banners and the native panel leave the game playable).
bool FullScreen(const std::string& label) {
  for (const char* kind : {" interstitial", " video", " rewarded", " rewardedVideo"})
    if (label.find(kind) != std::string::npos) return true;
  return false;
}

TEST(AutoplayWithAds, TheBotClosesEveryFullScreenAdAndWinsEveryLevel) {
  testing::LoopbackHttp server;
  const char* kPath = "/AdsXML/com.recessplayground.recess.xml";
  server.Set(kPath, 200, Slurp(std::filesystem::path(RECESS_CONTENT_DIR) / "ads/AdsXML/com.recessplayground.recess.xml"));

  std::vector<std::string> shown, closed;
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  w.AddEventListener([&](const EngineEvent& e) {
    if (e.kind == EventKind::AdShown && FullScreen(e.text)) shown.push_back(e.text);
    if (e.kind == EventKind::AdClosed && FullScreen(e.text)) closed.push_back(e.text);
  });
  w.Get<net::Network>().Force(net::NetworkReachability::ReachableViaLocalAreaNetwork);
  ASSERT_TRUE(w.Get<GameConfig>().SetAdsConfigUrl(server.Url(kPath)));
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  auto& report = w.Get<LevelReport>();
  AutoplayOptions o;
  o.levelBudget = 140;
  EnableAutoplay(w, o);
  for (int f = 0; f < 60 * 60 * 25 && !AutoplayFinished(w); ++f) w.Frame();
  Autoplay& bot = w.Get<Autoplay>();
  ASSERT_TRUE(AutoplayFinished(w)) << ::testing::PrintToString(bot.steps());

  // The game went on past every ad: every level won, in order.
  std::vector<int> won, all;
  for (auto& r : report.results())
    if (r.won()) won.push_back(r.level);
  for (int i = 1; i <= testing::kBundledLevels; ++i) all.push_back(i);
  EXPECT_EQ(won, all) << ::testing::PrintToString(bot.steps());

  // Ads came up, and each one went early, by the bot's Close (one may be up as the run stops).
  EXPECT_GE(shown.size(), 10u) << "the sample configuration shows interstitials";
  EXPECT_EQ(static_cast<int>(closed.size()), bot.adsClosed());
  EXPECT_LE(shown.size() - closed.size(), 1u);
  for (const std::string& c : closed) EXPECT_TRUE(EndsWith(c, " skipped")) << c << " was not closed early";
  EXPECT_THAT(bot.steps(), ::testing::Contains(HasSubstr(" interstitial\": Close")));
  EXPECT_THAT(bot.script(), HasSubstr(" click Ad panel: ")) << "the Close is an input-script click";
}

// The bot that accepts the video offer: each timed level's first try runs out of time, the
// bot watches the rewarded video offered to its end and plays the level again. Every video
// seen to its end reaches the game's reward handler once, which shows the balance; a video
// pays no cash in this game, so the balance moves only with the levels and the shop.
TEST(AutoplayWithAds, TheBotWatchesTheOfferedVideosAndEachRewardIsTakenOnce) {
  testing::LoopbackHttp server;
  const char* kPath = "/AdsXML/com.recessplayground.recess.xml";
  server.Set(kPath, 200, Slurp(std::filesystem::path(RECESS_CONTENT_DIR) / "ads/AdsXML/com.recessplayground.recess.xml"));

  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  std::vector<uint64_t> rewardedFrames, cashFrames, handlerFrames;
  std::vector<std::string> closed;
  int shownRight = 0;
  w.AddEventListener([&](const EngineEvent& e) {
    if (e.kind == EventKind::AdClosed && FullScreen(e.text)) closed.push_back(e.text);
    if (e.kind == EventKind::AdRewarded) rewardedFrames.push_back(w.time().frameCount());
    if (e.kind == EventKind::CurrencyChange) cashFrames.push_back(w.time().frameCount());
  });
  // After the game's own handler (subscribed first, by the UI): the cash shown is the balance.
  const int token = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] {
    handlerFrames.push_back(w.time().frameCount());
    GUIHandler* gui = GUIHandler::ins.ptr();
    Text* cash = gui ? gui->inventory.txtCash.get() : nullptr;
    if (cash && cash->text == std::to_string(GlobalHandler::SavedCash(w))) ++shownRight;
  });
  struct Unsubscribe {
    int token;
    ~Unsubscribe() { AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(token); }
  } unsubscribe{token};
  w.Get<net::Network>().Force(net::NetworkReachability::ReachableViaLocalAreaNetwork);
  ASSERT_TRUE(w.Get<GameConfig>().SetAdsConfigUrl(server.Url(kPath)));
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  auto& report = w.Get<LevelReport>();
  AutoplayOptions o;
  o.levelBudget = 300;
  o.acceptVideos = true;
  EnableAutoplay(w, o);
  for (int f = 0; f < 60 * 60 * 60 && !AutoplayFinished(w); ++f) w.Frame();
  Autoplay& bot = w.Get<Autoplay>();
  ASSERT_TRUE(AutoplayFinished(w)) << ::testing::PrintToString(bot.steps());

  std::set<int> won;
  for (auto& r : report.results())
    if (r.won()) won.insert(r.level);
  EXPECT_EQ(won.size(), static_cast<size_t>(testing::kBundledLevels)) << ::testing::PrintToString(bot.steps());
  EXPECT_GE(rewardedFrames.size(), 3u) << ::testing::PrintToString(bot.steps());
  EXPECT_EQ(static_cast<int>(rewardedFrames.size()), bot.videosAccepted()) << "each video accepted ran to its end";
  EXPECT_EQ(handlerFrames, rewardedFrames) << "the reward handler ran once for each video, in its frame";
  EXPECT_EQ(shownRight, static_cast<int>(handlerFrames.size()));
  for (uint64_t f : rewardedFrames)
    EXPECT_EQ(std::count(cashFrames.begin(), cashFrames.end(), f), 0) << "frame " << f << ": a video pays no cash";
  EXPECT_THAT(bot.steps(), ::testing::Contains(HasSubstr("failed after the video offer: Try again")));
  // One video an offer: each Watch is followed by the offer's No thanks before the next.
  bool offerOpen = false;
  for (const std::string& step : bot.steps()) {
    if (step.ends_with("time is up: Watch")) {
      EXPECT_FALSE(offerOpen) << "a second video for one offer";
      offerOpen = true;
    }
    if (step.ends_with("time is up: No thanks")) offerOpen = false;
  }
  // The videos ran to their end; every other full-screen ad the bot still closed itself.
  for (const std::string& c : closed) {
    const bool rewarded = c.find(" rewarded") != std::string::npos;
    EXPECT_TRUE(EndsWith(c, rewarded ? " finished" : " skipped")) << c;
  }
}

// The bundled game names no configuration server, so the networks start with the identifiers of
// an earlier fetch, and on a fresh device there are none: every load fails. The game keeps
// asking (a rewarded video every 5 s from the menu) and says once per kind that it has none.
TEST(AdsWithoutAServer, TheGameKeepsAskingAndLogsEachKindOfFailureOnce) {
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  w.Get<net::Network>().Force(net::NetworkReachability::ReachableViaLocalAreaNetwork);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  auto& rewarded = w.Get<adsdk::RewardBasedVideoAd>();
  w.RunSeconds(2);
  const int loads = rewarded.loadCount();
  w.RunSeconds(60);
  EXPECT_GE(rewarded.loadCount() - loads, 11) << "asked every 5 s";
  EXPECT_EQ(w.log().Count("HandlerewardedFailedToLoad event received with message: ad unit id is empty"), 1u);
  std::map<std::string, int> failures;
  for (const std::string& line : w.log().Lines())
    if (line.find("ailed") != std::string::npos || line.rfind("Error ", 0) == 0) ++failures[line];
  EXPECT_FALSE(failures.empty());
  for (auto& [line, n] : failures) EXPECT_EQ(n, 1) << line;
}

}  // namespace
}  // namespace recess
