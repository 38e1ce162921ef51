#pragma once
// Which connections of a graph lie on the player's path: for every ordered pair (source, target)
// of journey entries, an entry with itself included, the first connection in list order whose
// port 0 has the source's id and whose port 1 the target's. The index answers in one pass over
// the list; the scan is the pair-by-pair search it replaces, kept to check it against.
#include <memory>
#include <string>
#include <vector>

namespace Halfday::Graph {
class Connection;
}

namespace Halfday {

using ConnectionList = std::vector<std::shared_ptr<Graph::Connection>>;

// Each found connection once, in list order.
std::vector<Graph::Connection*> FindJourneyConnections(const ConnectionList& connections,
                                                       const std::vector<std::string>& journey);
std::vector<Graph::Connection*> FindJourneyConnectionsByScan(const ConnectionList& connections,
                                                             const std::vector<std::string>& journey);

// The journey text split on "|" (an empty text gives one empty entry).
std::vector<std::string> SplitJourney(const std::string& journey);

}  // namespace Halfday
