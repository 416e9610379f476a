#pragma once
// Conversations: lines shown one at a time, advanced by a tap (pointer press or "space"), by
// Advance(), or after a per-line time. A conversation starts when its object is shown or its
// ConversationTrigger is enabled. When it ends it runs its end actions once, then hides its
// object (`hideWhenDone`, on by default: a finished dialogue box should not linger on screen).
// Hiding a conversation before its end stops it without running the end actions.
//
// While any conversation is in the scene an object named "Dialogue Manager" exists; it tells
// the front-end what to draw.

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/ui_action.h"

namespace recess {

struct DialogueLine {
  std::string speaker;
  std::string text;

  void Fields(FieldVisitor& v) {
    Field(v, "speaker", speaker);
    Field(v, "text", text);
  }
};

class Conversation : public ComponentOf<Conversation> {
 public:
  static constexpr std::string_view kTypeName = "Conversation";
  std::vector<DialogueLine> lines;
  float lineTime = 0;           ///< seconds a line stays before moving on; 0: taps only
  bool useUnscaledTime = false; ///< keep running while the game is paused
  bool startOnShow = true;
  bool advanceOnTap = true;
  bool hideWhenDone = true;
  std::vector<UiAction> onDialogueEnd;

  /// Starts from the first line (showing the object if it is hidden). Ignored while running.
  void Begin();
  /// Moves to the next line, ending after the last. Ignored when not running.
  void Advance();

  bool isRunning() const { return running_; }
  /// Index of the line on screen; equals the line count once past the last.
  int lineIndex() const { return index_; }
  const DialogueLine* currentLine() const;
  std::string speaker() const;
  std::string text() const;
  int timesEnded() const { return ended_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "lines", lines);
    Field(v, "lineTime", lineTime);
    Field(v, "useUnscaledTime", useUnscaledTime);
    Field(v, "startOnShow", startOnShow);
    Field(v, "advanceOnTap", advanceOnTap);
    Field(v, "hideWhenDone", hideWhenDone);
    Field(v, "onDialogueEnd", onDialogueEnd);
  }
  static void DescribeOps(OpTable<Conversation>& t) {
    t.Op("Begin", &Conversation::Begin).Op("Advance", &Conversation::Advance);
  }

 private:
  double Now() const;
  void Finish();

  bool running_ = false;
  int index_ = 0;
  double lineStart_ = 0;
  bool firstUpdate_ = false;
  int ended_ = 0;
};

/// Starts a conversation (its own object's when none is set) whenever it is enabled.
class ConversationTrigger : public ComponentOf<ConversationTrigger> {
 public:
  static constexpr std::string_view kTypeName = "ConversationTrigger";
  Ref<Conversation> conversation;

  void OnEnable() override;
  void VisitFields(FieldVisitor& v) override { Field(v, "conversation", conversation); }
};

class DialogueManager : public ComponentOf<DialogueManager> {
 public:
  static constexpr std::string_view kTypeName = "DialogueManager";
  static constexpr std::string_view kObjectName = "Dialogue Manager";
  static inline ClassWide<Ref<DialogueManager>> ins{};

  /// The manager of `world`: the instance, else the one on an object named "Dialogue
  /// Manager" (added if missing), else a new object of that name.
  static DialogueManager& Ensure(World& world);

  /// The conversation on screen (the latest one begun), or null.
  Conversation* current() const { return current_.get(); }
  std::string speaker() const;
  std::string text() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class Conversation;
  Ref<Conversation> current_;
};

void RegisterDialogueComponents();

}  // namespace recess
