#pragma once
// The base name of a level or template: the characters between the last path separator
// before the last dot and that dot. A name without a dot is kept whole.
#include <string>

std::string StripPathAndExtension(const std::string& name);
