/*
 * Finds the connections that join two scenes of a journey, in two ways that give the same result:
 * one pass over the list with hash sets, and a nested search for each pair. Both skip a connection
 * that is null or lacks a port. The journey arrives as a list of ids, which SplitJourney can cut
 * from one text.
 */
#include "flowchart/story/JourneyHighlight.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/Port.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Halfday {

namespace {

bool HasPorts(const Graph::Connection* c) { return c && c->port0 && c->port1; }

}  // namespace

std::vector<Graph::Connection*> FindJourneyConnections(const ConnectionList& connections,
                                                       const std::vector<std::string>& journey) {
  // Holds views of the caller's strings, not copies; an id repeated in the journey counts once.
  const std::unordered_set<std::string_view> onJourney(journey.begin(), journey.end());
  // The first connection of each (port 0 id, port 1 id) pair whose ends are both on the journey.
  struct PairHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& p) const {
      const std::hash<std::string_view> h;
      return h(p.first) * 31 + h(p.second);
    }
  };
  std::unordered_set<std::pair<std::string_view, std::string_view>, PairHash> seen;
  std::vector<Graph::Connection*> found;
  for (const auto& connection : connections) {
    if (!HasPorts(connection.get())) continue;
    const std::string_view from = connection->port0->ID(), to = connection->port1->ID();
    if (!onJourney.contains(from) || !onJourney.contains(to)) continue;
    // The insert fails for a pair already seen, so a second A to B connection is dropped, while B
    // to A is a pair of its own.
    if (seen.emplace(from, to).second) found.push_back(connection.get());
  }
  return found;
}

std::vector<Graph::Connection*> FindJourneyConnectionsByScan(const ConnectionList& connections,
                                                             const std::vector<std::string>& journey) {
  std::vector<std::size_t> hits;
  for (const auto& source : journey)
    for (const auto& target : journey)
      for (std::size_t i = 0; i < connections.size(); ++i) {
        const Graph::Connection* c = connections[i].get();
        if (HasPorts(c) && c->port0->ID() == source && c->port1->ID() == target) {
          // Positions are kept, not pointers, so that sorting restores list order; a repeated
          // journey entry records the same position twice, which unique then removes.
          hits.push_back(i);
          break;
        }
      }
  std::sort(hits.begin(), hits.end());
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  std::vector<Graph::Connection*> found;
  for (std::size_t i : hits) found.push_back(connections[i].get());
  return found;
}

std::vector<std::string> SplitJourney(const std::string& journey) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = journey.find('|', start);
    entries.push_back(journey.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return entries;
    // For "a|b|" start goes 0, 2, 4; the last equals the length, so substr gives a final empty
    // entry.
    start = bar + 1;
  }
}

}  // namespace Halfday
