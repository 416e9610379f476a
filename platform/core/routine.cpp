/*
 * Passes control into a nested routine and back to its parent by returning the frame to resume
 * next, without going through the scheduler.
 */
#include "platform/core/routine.h"

namespace recess {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    p.state->leaf = p.continuation;
    return p.continuation;
  }
  p.state->wait = detail::WaitKind::Done;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = h_.promise();
  // Sharing the parent's state lets a wait inside the child park the whole chain.
  child.state = parent.promise().state;
  child.continuation = parent;
  child.state->leaf = h_;
  return h_;
}

}  // namespace recess
