#pragma once

#include <functional>
#include <map>
#include <string>

namespace telvanor {

// Named text values that go with a service event ("fb_level" = "floor12"), one per key.
using TextParams = std::map<std::string, std::string, std::less<>>;

}  // namespace telvanor
