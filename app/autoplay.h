#pragma once
// The autoplay bot of headless runs: it plays the bundled game the way a player would, through
// the menu's buttons, the movement keys and the windows' buttons (closing the ads that come up
// over them), until every level it can reach has been played to its end. It looks at the screen and the level (what a person
// sees) but acts only through the input module, with the commands of an input script
// (`click` by path, `press`, `release`), so a bot session can be written out and replayed.
// Each step is one log line starting "autoplay: ".

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "platform/core/world.h"

namespace recess {

class GUIHandler;
class RaceHandler;
class SceneObject;

struct AutoplayOptions {
  double levelBudget = 150;   ///< seconds of unscaled game time per level before giving it up
  double totalBudget = 1800;  ///< seconds of unscaled game time for the whole run
  int retries = 0;            ///< extra tries of a failed level
  /// Meets the rewarded path: on its first try of each timed level the bot lets the time run
  /// out, accepts the video offer and watches the video to its end (no Close), then declines
  /// the offer and plays the level again from its start (not counted in `retries`).
  bool acceptVideos = false;
};

class Autoplay final : public Subsystem {
 public:
  // The bot's pauses come from its own numbers: the game's draws stay what they would be
  // without it, so a replay of its commands plays the same game.
  explicit Autoplay(World& world) : world_(world), pace_(world.options().seed ^ 0x5bd1e995u) {}

  void Configure(const AutoplayOptions& o) { options_ = o; }
  void Start();
  bool running() const { return started_ && !finished_; }
  bool finished() const { return finished_; }

  /// Levels that reached their level-up window, in the order they were won.
  const std::vector<int>& levelsWon() const { return won_; }
  /// Levels left by a failure or by running out of time.
  const std::vector<int>& levelsLeft() const { return left_; }
  /// Every step the bot wrote to the log.
  const std::vector<std::string>& steps() const { return steps_; }
  /// What the bot bought ("Cap for 150 cash"), in order.
  const std::vector<std::string>& purchases() const { return purchases_; }
  /// Full-screen ads the bot closed with their Close button.
  int adsClosed() const { return adsClosed_; }
  /// Video offers the bot accepted (acceptVideos).
  int videosAccepted() const { return videosAccepted_; }
  /// Every command the bot gave, in input-script form ("120 press up"), one per line.
  const std::string& script() const { return script_; }

  void FrameEnd() override;

 private:
  void Step(const std::string& what);
  void Finish(const std::string& why);
  bool Ready();
  void Wait(double seconds);
  bool ClickIfShown(SceneObject* button, const std::string& what);
  void Send(InputCommand command);
  void Press(const std::string& key);
  void Release(const std::string& key);

  void OnMenu(GUIHandler& gui);
  /// Plans one purchase when the cash covers something worth wearing; false when there is
  /// nothing to buy.
  bool PlanPurchase(GUIHandler& gui);
  /// Clicks the next button of the purchase plan; false once the plan is done or given up.
  bool Shop();
  void OnLevel(GUIHandler& gui);
  void LeaveLevel(GUIHandler& gui, const std::string& why);
  void Drive();
  void Race(SceneObject& player, RaceHandler& finish);
  bool Recovering(SceneObject& player);
  void Steer(float dx, float dz);
  void ReleaseKeys();
  void FollowConversation();
  /// acceptVideos: true while the bot stands still for the time to run out.
  bool WaitingForTheOffer();

  World& world_;
  Random pace_;
  AutoplayOptions options_;
  bool started_ = false, finished_ = false;
  double startTime_ = 0;
  double nextAction_ = 0;

  int playing_ = 0;           ///< level being played, 0 in the menus
  double levelStart_ = 0;
  bool leaving_ = false;      ///< on the way back to the menu after giving up
  int tries_ = 0;
  std::set<int> done_;        ///< won or given up
  std::vector<int> won_, left_;
  std::vector<std::string> steps_;
  std::vector<std::string> shopPlan_;  ///< paths still to click for the purchase under way
  double shopWaitSince_ = -1;
  bool bought_ = false;
  std::vector<std::string> purchases_;
  std::string script_;

  std::set<uint64_t> reached_;  ///< goals stood on that did nothing more
  uint64_t goal_ = 0;
  double goalSince_ = 0;
  unsigned held_ = 0;  ///< the arrow keys down, one bit each (kArrows)
  bool attackHeld_ = false;
  bool actionHeld_ = false;
  bool sprintHeld_ = false;
  bool recovering_ = false;  ///< keeping away from opponents until the health is back
  double adSince_ = -1;  ///< when the ad on screen was first seen; -1: none
  int adsClosed_ = 0;
  std::set<int> offerMet_;    ///< levels whose video offer the bot has met (acceptVideos)
  bool videoTry_ = false;     ///< this try of the level waits for the offer
  bool videoAsked_ = false;   ///< Watch was pressed for the offer on screen
  double offerSince_ = -1;    ///< when the offer on screen was first seen
  int videosAccepted_ = 0;
  std::string lastLine_;
  double instructionsSince_ = -1;
};

/// Starts the bot in `world` (once; later calls change nothing).
void EnableAutoplay(World& world, const AutoplayOptions& options = {});
/// Whether the bot has been started and has played everything it can.
bool AutoplayFinished(World& world);

}  // namespace recess
