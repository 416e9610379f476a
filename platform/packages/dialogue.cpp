/*
 * Plays a conversation line by line and records in a shared manager which one is current. Begin
 * resets the line index and clock and claims the manager's current slot; Update turns a tap or
 * elapsed time into Advance, and stepping past the last line leads to Finish. Disabling the object
 * only clears the running flag, which is why the end actions are skipped then.
 */
#include "platform/packages/dialogue.h"

#include <utility>

#include "platform/input/input.h"

namespace recess {

// --- Conversation --------------------------------------------------------------------------

double Conversation::Now() const {
  const Time& t = world().time();
  // lineStart_ is taken from this same clock, so switching useUnscaledTime in the middle of a line
  // distorts its elapsed time.
  return useUnscaledTime ? t.unscaledTime() : t.time();
}

const DialogueLine* Conversation::currentLine() const {
  if (!running_ || index_ < 0 || static_cast<size_t>(index_) >= lines.size()) return nullptr;
  // Points into lines, so the result must not be kept across a change to that vector.
  return &lines[static_cast<size_t>(index_)];
}

std::string Conversation::speaker() const {
  auto* l = currentLine();
  return l ? l->speaker : std::string();
}

std::string Conversation::text() const {
  auto* l = currentLine();
  return l ? l->text : std::string();
}

void Conversation::Awake() { DialogueManager::Ensure(world()); }

void Conversation::OnEnable() {
  if (startOnShow) Begin();
}

void Conversation::OnDisable() { running_ = false; }

void Conversation::Begin() {
  if (running_) return;
  running_ = true;
  index_ = 0;
  lineStart_ = Now();
  firstUpdate_ = true;
  world().log().Write("dialogue: '" + gameObject().name() + "' begins");
  DialogueManager::Ensure(world()).current_ = Ref<Conversation>(this);
  // Showing the object can call OnEnable and so Begin again; running_ is already set, which makes
  // that inner call return.
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void Conversation::Advance() {
  if (!running_) return;
  ++index_;
  lineStart_ = Now();
  if (static_cast<size_t>(index_) >= lines.size()) Finish();
}

void Conversation::Finish() {
  // Cleared before the end actions so that one of them can call Begin and restart this
  // conversation.
  running_ = false;
  ++ended_;
  world().log().Write("dialogue: '" + gameObject().name() + "' ends");
  // Released before the actions run, and only if still held, so a conversation begun by an action
  // or begun later keeps the slot.
  if (auto* m = DialogueManager::ins.ptr(); m && m->current_.get() == this) m->current_.reset();
  RunActions(world(), onDialogueEnd, {}, "Conversation on '" + gameObject().name() + "'");
  // An end action may have started it again; then it stays up.
  if (hideWhenDone && !running_) gameObject().SetActive(false);
}

void Conversation::Update() {
  if (!running_) return;
  if (static_cast<size_t>(index_) >= lines.size()) {  // nothing to say
    Finish();
    return;
  }
  const Input& in = world().Get<Input>();
  // The tap that opened the conversation (a button press) reaches Input in the frame after
  // it or in the same one; it must not also skip the first line.
  bool fresh = std::exchange(firstUpdate_, false);
  // Only the tap is held back on the first update; a line time that has already run out still
  // advances.
  bool tapped = advanceOnTap && !fresh && (in.freePointerDown() || in.GetKeyDown("space"));
  if (tapped || (lineTime > 0 && Now() - lineStart_ >= lineTime - 1e-9)) Advance();
}

// --- ConversationTrigger -------------------------------------------------------------------

void ConversationTrigger::OnEnable() {
  Conversation* c = conversation.get();
  if (!c) c = GetComponent<Conversation>();
  if (c) c->Begin();
  else world().log().Write("dialogue: trigger on '" + gameObject().name() + "' has no conversation");
}

// --- DialogueManager -----------------------------------------------------------------------

DialogueManager& DialogueManager::Ensure(World& world) {
  if (auto* m = ins.ptr()) return *m;
  if (SceneObject* o = world.Find(kObjectName)) {
    if (auto* m = o->GetComponent<DialogueManager>()) return *m;
    return *o->AddComponent<DialogueManager>();
  }
  return *world.CreateObject(std::string(kObjectName)).AddComponent<DialogueManager>();
}

void DialogueManager::Awake() {
  // The first manager to wake keeps the slot, and OnDestroy gives it up only if this instance
  // holds it.
  if (!ins.get()) ins = Ref<DialogueManager>(this);
}

void DialogueManager::OnDestroy() {
  if (ins.ptr() == this) ins = Ref<DialogueManager>();
}

std::string DialogueManager::speaker() const {
  auto* c = current();
  return c ? c->speaker() : std::string();
}

std::string DialogueManager::text() const {
  auto* c = current();
  return c ? c->text() : std::string();
}

void RegisterDialogueComponents() {
  Components().Register<Conversation>();
  Components().Register<ConversationTrigger>();
  Components().Register<DialogueManager>();
}

}  // namespace recess
