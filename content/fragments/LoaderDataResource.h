#pragma once
// Loader data kept in the built-in resources, under the folder "LoaderData/".
#include "content/loader/AssetLoaderData.h"
#include "engine/kernel/Task.h"

#include <optional>
#include <string>
#include <string_view>

namespace Halfday {

inline constexpr std::string_view LoaderDataFolder = "LoaderData/";

// Reads the loader data of that name on the next frame; nullopt (logged as an error naming
// it) when it is missing or is no loader data.
Engine::Task<std::optional<AssetLoaderData>> ReadLoaderData(std::string name);
// Lets go of the resource read above; the asset loader keeps its own copy.
void UnloadLoaderData(const std::string& name);

// Thrown by the steps that cannot go on without a loader data; the message names it.
class MissingLoaderData : public std::runtime_error {
 public:
  explicit MissingLoaderData(const std::string& name)
      : std::runtime_error("the loader data '" + name + "' is missing") {}
};

}  // namespace Halfday
