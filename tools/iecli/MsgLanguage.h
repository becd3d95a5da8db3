// The message languages by the names iecli takes them ("system", "english", ..., "polish", "user").
#pragma once

#include <string>

#include "imagecore/Iewords.h"

namespace iecli {

// False for a name that is no language.
bool ParseMsgLanguage(const std::string& Name, TMsgLanguage& Language);

} // namespace iecli
