/*
 * Forwards to nine register functions, the platform's first and the ads' last, and keeps no state
 * of its own; the components of a further module join by a call here.
 */
#include "app/register_all.h"

#include "ads/register.h"
#include "behaviours/register.h"
#include "level/register.h"
#include "platform/register.h"
#include "player/register.h"
#include "profile/register.h"
#include "progress/register.h"
#include "ui/register.h"
#include "world/register.h"

namespace recess {

void RegisterAllComponents() {
  RegisterPlatformComponents();
  RegisterProfileComponents();
  RegisterLevelComponents();
  RegisterPlayerComponents();
  RegisterWorldComponents();
  RegisterBehaviourComponents();
  RegisterGameUiComponents();
  RegisterProgressComponents();
  RegisterAdsComponents();
}

}  // namespace recess
