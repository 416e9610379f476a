#include "platform/register.h"

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/net/reachability.h"
#include "platform/packages/character.h"
#include "platform/packages/dialogue.h"
#include "platform/packages/minimap.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace recess {
namespace {

// The network's answers travel as input: net and input stand side by side, so the road
// between them is laid here, where both are seen.
void NetAnswersDue(World& world, std::vector<InputEvent>& due) {
  if (auto reach = world.Get<net::Network>().TakeDue()) {
    InputEvent e;
    e.kind = InputEvent::Kind::Network;
    e.name = net::ToWord(*reach);
    due.push_back(std::move(e));
  }
  auto* client = world.TryGet<net::HttpClient>();
  if (!client) return;
  for (net::HttpAnswer& a : client->TakeDue(world.time().frameCount())) {
    InputEvent e;
    e.kind = InputEvent::Kind::Answer;
    e.name = std::move(a.url);
    e.status = a.status;
    e.body = std::move(a.body);
    e.error = std::move(a.error);
    e.on = true;  // handed over by the client, not read from a recording
    due.push_back(std::move(e));
  }
}

void ApplyNetAnswer(World& world, const InputEvent& e) {
  if (e.kind == InputEvent::Kind::Network) {
    if (auto reach = net::ReachabilityFromWord(e.name)) world.Get<net::Network>().Apply(*reach);
    return;
  }
  world.Get<net::HttpClient>().Apply({e.name, e.status, e.body, e.error}, e.on);
}

// Whoever asks the network makes sure the input module is there to hand its answers over.
void NeedInput(World& world) { world.Get<Input>(); }

}  // namespace

// Each folder registers its own types; this is the one place that calls them all, so no
// folder of the engine registers another's.
void RegisterPlatformComponents() {
  RegisterPhysicsComponents();
  RegisterUiComponents();
  RegisterLayoutComponents();
  RegisterInputComponents();
  Input::SetOutside(&NetAnswersDue, &ApplyNetAnswer);
  net::HttpClient::SetAnswerPath(&NeedInput);
  RegisterAudioComponents();
  RegisterAnimComponents();
  // The packages: dialogue, minimap, then character, melee, AI and action triggers.
  RegisterDialogueComponents();
  RegisterMinimapComponents();
  RegisterPackageComponents();
  RegisterRenderComponents();
}

}  // namespace recess
