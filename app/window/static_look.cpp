/*
 * Turns the "places" list of a JSON file into rules and finds, each frame, which objects those
 * rules draw as models. StaticMap::Load checks the whole list and gives up at the first mistake;
 * Match tries the rules in file order. StaticMatcher remembers the answer per object, and Gather
 * climbs from each live shape to the nearest matched object, filling the instances to draw and the
 * shapes they replace. The matcher holds the map by reference and stores rule indices, so the map
 * must outlive it and its rules must keep their order.
 */
#include "app/window/static_look.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/render/render.h"

namespace recess::window {

namespace {

// Compares byte by byte, ignoring case, so "door" is found in "Front Door".
bool HasPart(const std::string& text, const std::string& part) {
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

// Index in the upper half, generation in the lower: index 3 with generation 2 gives
// 0x0000000300000002. An object that takes over an index under a new generation gets a key of its
// own, not the old object's remembered rule.
uint64_t KeyOf(const SceneObject& o) { return (uint64_t{o.id().index} << 32) | o.id().generation; }

}  // namespace

std::optional<StaticMap> StaticMap::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, broken JSON comes back as a discarded value, which the check below turns
  // into an error text.
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return std::nullopt;
  };
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  StaticMap map;
  // Without "places" the map stays empty, which is a success; "scenery" is not looked at then.
  if (!doc.contains("places")) return map;
  if (!doc.contains("scenery") || !doc["scenery"].is_array() || doc["scenery"].empty())
    return fail("\"scenery\": a list of model files expected with \"places\"");
  for (const auto& f : doc["scenery"]) {
    if (!f.is_string() || f.get<std::string>().empty()) return fail("\"scenery\": file names expected");
    map.models.push_back(f.get<std::string>());
  }
  if (!doc["places"].is_array()) return fail("\"places\": a list expected");
  size_t i = 0;
  for (const auto& r : doc["places"]) {
    const std::string at = "places[" + std::to_string(i++) + "]";
    if (!r.is_object()) return fail(at + ": an object expected");
    StaticRule rule;
    for (const auto& [key, value] : r.items()) {
      // A misspelt key, "namehas" say, stops the load here; otherwise the rule would silently
      // match more than it was meant to.
      static const char* const kKnown[] = {"name", "nameHas", "tag", "under", "mesh", "with", "motion", "glow", "fit"};
      if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown))
        return fail(at + ": \"" + key + "\" is not a key of a place (name, nameHas, tag, under, mesh, with, motion, glow, fit)");
      (void)value;
    }
    // An absent key counts as fine and leaves the field empty, which Match reads as "no
    // condition". Only a value that is not a text gives false.
    auto text = [&](const char* key, std::string& out) {
      if (!r.contains(key)) return true;
      if (!r[key].is_string()) return false;
      out = r[key].get<std::string>();
      return true;
    };
    if (!text("name", rule.name) || !text("nameHas", rule.nameHas) || !text("tag", rule.tag) ||
        !text("under", rule.under))
      return fail(at + ": name, nameHas, tag and under are texts");
    // "under" alone is not enough: it would take in everything below that ancestor.
    if (rule.name.empty() && rule.nameHas.empty() && rule.tag.empty())
      return fail(at + ": matches nothing (no name, nameHas or tag)");
    if (!r.contains("mesh") || !r["mesh"].is_string()) return fail(at + ": \"mesh\": a mesh name expected (\"\": none)");
    rule.mesh = r["mesh"].get<std::string>();
    if (r.contains("with")) {
      if (!r["with"].is_array()) return fail(at + ": \"with\": a list of mesh names expected");
      for (const auto& m : r["with"]) {
        if (!m.is_string() || m.get<std::string>().empty()) return fail(at + ": \"with\": mesh names expected");
        rule.with.push_back(m.get<std::string>());
      }
    }
    if (r.contains("motion")) {
      // A value that is not a text becomes "", which matches no known motion and so ends in the
      // error below.
      const std::string m = r["motion"].is_string() ? r["motion"].get<std::string>() : "";
      if (m == "bob") rule.motion = StaticRule::Bob;
      else if (m == "spin") rule.motion = StaticRule::Spin;
      else if (m == "face") rule.motion = StaticRule::Face;
      else if (m != "still") return fail(at + ": \"motion\" is \"still\", \"bob\", \"spin\" or \"face\"");
    }
    if (r.contains("glow")) {
      const auto& g = r["glow"];
      if (!g.is_array() || g.size() != 3 || !std::all_of(g.begin(), g.end(), [](const auto& v) { return v.is_number(); }))
        return fail(at + ": \"glow\": a colour [r, g, b] expected");
      rule.glow = true;
      rule.glowColour = {g[0].get<float>(), g[1].get<float>(), g[2].get<float>(), 1};
    }
    if (r.contains("fit")) {
      if (!r["fit"].is_boolean()) return fail(at + ": \"fit\": true or false");
      rule.fit = r["fit"].get<bool>();
    }
    map.rules.push_back(std::move(rule));
  }
  return map;
}

// All conditions a rule sets must hold, and the first such rule wins, so narrow rules belong
// before broad ones: with nameHas "door" at 0 and name "Front Door" at 1, the object "Front Door"
// gets 0. Name, tag and under compare exactly, and under may be an ancestor at any height.
int StaticMap::Match(const std::string& name, const std::string& tag, const std::vector<std::string>& ancestors) const {
  for (size_t i = 0; i < rules.size(); ++i) {
    const StaticRule& r = rules[i];
    if (!r.name.empty() && name != r.name) continue;
    if (!r.nameHas.empty() && !HasPart(name, r.nameHas)) continue;
    if (!r.tag.empty() && tag != r.tag) continue;
    if (!r.under.empty() && std::find(ancestors.begin(), ancestors.end(), r.under) == ancestors.end()) continue;
    return int(i);
  }
  return -1;
}

int StaticMap::Match(const SceneObject& o) const {
  std::vector<std::string> ancestors;
  // Starts at the parent, so an object does not satisfy its own "under".
  for (const SceneObject* a = o.parent(); a; a = a->parent()) ancestors.push_back(a->name());
  return Match(o.name(), o.tag(), ancestors);
}

int StaticMatcher::RuleOf(const SceneObject& o) {
  // The -1 is only a placeholder until Match has run. Misses are kept too, so an unmapped object
  // costs one climb through its ancestors and from then on a lookup.
  auto [it, fresh] = rules_.try_emplace(KeyOf(o), -1);
  if (fresh) it->second = map_.Match(o);
  return it->second;
}

void StaticMatcher::Gather(const std::vector<Renderer*>& live, const std::function<bool(const SceneObject&)>& isCharacter,
                           StaticFrame& out) {
  // Cleared before the early return, so a map without rules leaves nothing over from the last
  // frame.
  out.instances.clear();
  out.covered.clear();
  if (map_.rules.empty()) return;
  std::unordered_set<const SceneObject*> placed;
  for (Renderer* r : live) {
    // The nearest mapped object above the shape, unless a character comes first.
    for (const SceneObject* o = &r->gameObject(); o; o = o->parent()) {
      // Asked before the rules, so a character stops the climb even if a rule would match it or
      // something above it, and its shape stays uncovered.
      if (isCharacter(*o)) break;
      const int rule = RuleOf(*o);
      if (rule < 0) continue;
      // Covered whatever the rule's mesh is, so an empty mesh hides the shape.
      out.covered.insert(r);
      // Several shapes can lead to one object: a mapped table with a top and four legs covers five
      // shapes but adds one instance.
      if (placed.insert(o).second) {
        StaticInstance s;
        s.object = o;
        s.rule = rule;
        s.shape = o->GetComponent<Renderer>();
        // A disabled shape is not offered as the size to fit; the instance is still added.
        if (s.shape && !s.shape->enabled()) s.shape = nullptr;
        out.instances.push_back(s);
      }
      break;
    }
  }
}

}  // namespace recess::window
