// TDrevik's share groups: controls joined through ShareWith, directly or through others, form
// one group, and a new context shares its objects (textures, buffers, display lists) with the
// first existing context of its group, so the order in which the controls first paint does not
// matter. The process's list of live controls (control/process.h) lets a control going away
// clear every ShareWith that names it.
#include "control/control.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<TDrevik*>& LiveControls() { return ControlProcess().LiveControls; }

bool Holds(const std::vector<const TDrevik*>& list, const TDrevik* control) {
  return std::find(list.begin(), list.end(), control) != list.end();
}

}  // namespace

void TDrevik::JoinControls() { LiveControls().push_back(this); }

void TDrevik::LeaveControls() {
  std::vector<TDrevik*>& controls = LiveControls();
  controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
  for (TDrevik* other : controls)
    if (other->FShareWith == this) other->FShareWith = nullptr;
}

HGLRC TDrevik::ShareGroupContext() const {
  if (!FShareWith && std::none_of(LiveControls().begin(), LiveControls().end(),
                                  [this](TDrevik* c) { return c->FShareWith == this; }))
    return 0;
  // The group: every control reached through ShareWith, in either direction.
  std::vector<const TDrevik*> group{this};
  for (size_t i = 0; i < group.size(); ++i)
    for (const TDrevik* other : LiveControls())
      if ((other->FShareWith == group[i] || group[i]->FShareWith == other) && !Holds(group, other))
        group.push_back(other);
  for (const TDrevik* other : LiveControls())
    if (other != this && other->FRC && Holds(group, other)) return other->FRC;
  return 0;
}

void TDrevik::SetShareWith(TDrevik* Value) {
  if (Value == this) throw EInvalidOperation("ShareWith: " + Name() + " cannot share with itself");
  // Takes effect when the context is next created.
  FShareWith = Value;
}
